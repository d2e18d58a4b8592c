/*
 * Reads the current local time into ParsedTime fields, and formats date or time text into caller
 * buffers with snprintf. A short buffer gets truncated but terminated text.
 */
#include "log/KoTime.h"

#include <cstdio>
#include <ctime>

void KoGetParsedLocalTime(ParsedTime* t)
{
    const time_t now = time(nullptr);
    // localtime_r: the non-reentrant form hands every thread the same record.
    struct tm tm = {};
    // localtime_r fills the caller's tm record.
    localtime_r(&now, &tm);
    t->hour = tm.tm_hour;
    t->min = tm.tm_min;
    t->sec = tm.tm_sec;
    t->msec = 0;
    // tm counts years from 1900 and months from 0, so both are shifted to calendar values.
    t->year = tm.tm_year + 1900;
    t->weekday = tm.tm_wday;
    t->day = tm.tm_mday;
    t->month = tm.tm_mon + 1;
}

char* KoAsciiDate(const ParsedTime* t, char* dst, size_t size)
{
    snprintf(dst, size, "%02d-%02d-%04d ", t->month, t->day, t->year);
    return dst;
}

char* KoAsciiDateEuro(const ParsedTime* t, char* dst, size_t size)
{
    snprintf(dst, size, "%02d-%02d-%04d ", t->day, t->month, t->year);
    return dst;
}

char* KoAsciiTime(const ParsedTime* t, char* dst, size_t size)
{
    snprintf(dst, size, "%02d:%02d:%02d.%03d ", t->hour, t->min, t->sec, t->msec);
    return dst;
}
