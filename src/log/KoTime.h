#pragma once

#include <cstddef>

// Local wall-clock time split into fields, for the date and time of log lines.
struct ParsedTime
{
    int hour;    // 0-23
    int min;     // 0-59
    int sec;     // 0-60
    int msec;    // always 0: the time is read at whole seconds
    int year;    // full year
    int weekday; // 0 = Sunday
    int day;     // 1-31
    int month;   // 1-12
};

// Room enough for any of the texts below.
constexpr size_t kKoTimeTextSize = 32;

// The current local time.
void KoGetParsedLocalTime(ParsedTime* t);

// The texts are written into the caller's buffer (at most size - 1 characters
// and a terminator) and the buffer is returned. Any thread may log at the same
// moment, the render thread included, so there is no shared buffer to race on.

// "MM-DD-YYYY ".
char* KoAsciiDate(const ParsedTime* t, char* dst, size_t size);
// "DD-MM-YYYY ".
char* KoAsciiDateEuro(const ParsedTime* t, char* dst, size_t size);
// "HH:MM:SS.mmm ".
char* KoAsciiTime(const ParsedTime* t, char* dst, size_t size);
