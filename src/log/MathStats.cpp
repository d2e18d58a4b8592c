/*
 * Keeps the running extremes, the sum, and the deviations from the first value. The average and
 * the population standard deviation are derived from these when asked for.
 */
#include "log/MathStats.h"

#include <cmath>

void MathStats::Reset()
{
    min = 0.0;
    max = 0.0;
    sum = 0.0;
    first = 0.0;
    sumDev = 0.0;
    sumDevSq = 0.0;
    count = 0;
}

void MathStats::Update(double x)
{
    // The first value sets both extremes, so they never stay at their reset zeros.
    if (count == 0)
    {
        first = x;
        min = x;
    }
    else if (x < min)
    {
        min = x;
    }
    if (count == 0 || x > max)
        max = x;
    sum += x;
    const double d = x - first;
    sumDev += d;
    sumDevSq += d * d;
    ++count;
}

double MathStats::GetAvg() const
{
    return count < 1 ? 0.0 : sum / static_cast<double>(count);
}

double MathStats::GetStd() const
{
    if (count < 1)
        return 0.0;
    const double n = static_cast<double>(count);
    // Variance is (Σd² − (Σd)²/n)/n. For 10 and 12, d is 0 and 2, giving (4 − 4/2)/2 = 1 and a
    // deviation of 1.
    const double variance = (sumDevSq - sumDev * sumDev / n) / n;
    // Rounding can leave a constant series a hair below zero.
    return variance > 0.0 ? std::sqrt(variance) : 0.0;
}
