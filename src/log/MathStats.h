#pragma once

#include <cstdint>

// Running statistics of a series of numbers: extremes, average and
// population standard deviation, without keeping the series.
class MathStats
{
public:
    MathStats() { Reset(); }

    // Forgets every value.
    void Reset();
    // Adds one value.
    void Update(double x);

    double GetMin() const { return min; }
    double GetMax() const { return max; }
    int64_t GetCount() const { return count; }
    // 0 while empty.
    double GetAvg() const;
    // Population standard deviation; 0 while empty.
    double GetStd() const;

    double min;
    double max;
    double sum;
    // Deviations are summed from the first value, not from 0, so that a long
    // series of nearly equal values keeps its precision.
    double first;
    double sumDev;
    double sumDevSq;
    // 64 bits: the container counts two series per block on the render
    // thread, and a 32-bit count would overflow within days at small blocks.
    int64_t count;
};
