/*
 * Bypass records: b0 of 1 and all else 0, so y = x.
 */
#include "eq/EqCoeff.h"

const Eq1Coeff gEq1BypassCoeff = {1.0, 0.0, 0.0};
const Eq2Coeff gEq2BypassCoeff = {1.0, 0.0, 0.0, 0.0, 0.0};
