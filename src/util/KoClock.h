#pragma once

// Wall-clock time of day in seconds, for meter hold and validity times. Safe
// to call from any thread.

double KoClockDbl();
// KoClockDbl rounded to float.
float KoClock();
