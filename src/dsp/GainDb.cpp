#include "dsp/GainDb.h"

#include <cmath>

double GainToDb(double g)
{
    // Written as g > 0 so that NaN falls to the floor as well.
    return g > 0.0 ? 20.0 * std::log10(g) : kGainDbFloor;
}

double DbToGain(double dB)
{
    return std::pow(10.0, dB / 20.0);
}
