#pragma once

// The clock of the meter holders, in seconds. It is monotonic: a wall clock
// set back by the user or by time synchronisation would otherwise keep a
// reading valid and a peak line held until the clock caught up again. Only
// differences between two readings mean anything. Message thread.
double KoMeterClockNow();

// Tests drive the holders with a clock of their own; null puts the monotonic
// clock back. Returns the clock that was set before (null for the monotonic
// one).
using KoMeterClockFn = double (*)();
KoMeterClockFn KoMeterClockSet(KoMeterClockFn fn);
