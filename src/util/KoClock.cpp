/*
 * Joins gettimeofday's seconds and microseconds into one double; KoClock narrows that to float.
 */
#include "util/KoClock.h"

#include <sys/time.h>

double KoClockDbl()
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

float KoClock()
{
    return static_cast<float>(KoClockDbl());
}
