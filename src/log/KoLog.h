#pragma once

// Logging and timing: the leveled logger every module writes through, the
// high-resolution block timer with its statistics, and the guard that flushes
// denormals around a processed block.

#include "util/KoAtomic.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

// Leveled, printf-style log lines for all code, the render thread included.
// Callers test the level themselves, so a line that is not wanted costs one
// comparison:
//     if (gKoLogLevel >= 3)
//         KoLog3("KofxC", "Reset()");
// Levels: 0 none, 1 critical, 2 error, 3 information, 4 debugging,
// 5 detailed (per-block timing).

// Where finished lines go; arg is gKoLogFnArg.
using KoLogFn = int (*)(void* arg, int level, const char* line);

// A line has room for this many characters, plus its terminator.
constexpr int kKoLogLineMax = 1024;

// The highest level whose lines are ever flushed and synced, whatever
// gKoLogFlushLevel asks. Levels 4 and 5 are the only ones the render thread
// writes, and it must never wait for the disk; their lines reach the file
// with the next flushed line or when it is closed.
constexpr int kKoLogMaxFlushLevel = 3;

// Decoration bits of gKoLogFlags, in the order their parts appear in a line.
enum : unsigned int
{
    kKoLogLeadingBreak = 0x10,
    kKoLogLeadingBlank = 0x20,
    kKoLogDate = 0x01,
    kKoLogTime = 0x02,
    kKoLogThreadId = 0x40,
    kKoLogThreadMark = 0x80, // "!" when the thread differs from the previous line's
    kKoLogSource = 0x04,
    kKoLogFinalBreak = 0x08, // unless the format already ends in one
    kKoLogNoCR = 0x100,
};

// Read and changed by any thread at any time, so they are relaxed atomics
// that read and assign like plain numbers.
extern KoRelaxedAtomic<int> gKoLogLevel;             // 3 at load
extern KoRelaxedAtomic<unsigned int> gKoLogFlags;    // 14 at load: time, source, final break
extern KoRelaxedAtomic<int> gKoLogFlushLevel;        // 2 at load
extern KoRelaxedAtomic<uint32_t> gKoLogLastThreadID; // thread of the previous line

// The sink. Installed before any other thread logs and cleared once they have
// stopped; while it is null no line is built.
extern KoLogFn gKoLogFn;
extern void* gKoLogFnArg;
extern FILE* gKoLogFp; // the open log file, flushed for lines up to gKoLogFlushLevel (at most 3)

// Builds one line from the decorations and the message and hands it to the
// sink. It does not test the level. No lock, no allocation.
void KoLog(const char* file, int level, const char* format, va_list args);

void KoLog0(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void KoLog1(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void KoLog2(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void KoLog3(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void KoLog4(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void KoLog5(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

int KoLogGetLevel();

// The file sink: writes the line to the FILE* arg with one fputs and returns
// its result. One call per line keeps lines of different threads whole.
int KoLogToFileFn(void* arg, int level, const char* line);
