/*
 * Compares two processing contexts by their channel counts and sample rate.
 */
#include "fx/KofxContext.h"

bool KofxContext::IsSameContext(KofxContext* other)
{
    return other != nullptr && numIn == other->numIn && numSc == other->numSc &&
           numOut == other->numOut && sampleRate == other->sampleRate;
}
