/*
 * Maps user-facing equaliser type numbers to section types and names; every lookup clamps the
 * number first.
 */
#include "display/KoEqTypeMap.h"

const KoEqTypeMapEntry koQN2EqTypeMapTab[kKoNumEqTypes] = {
    {3, "P-metric"}, {6, "Lo Shelf"}, {7, "Hi Shelf"}, {8, "Vint LS"},
    {9, "Vint HS"},  {0, "Lopass"},   {2, "Hipass"},   {4, "Notch"},
    {5, "Bandp"},    {10, "Res LS"},  {11, "Res HS"},
};

int KoEqTypeRow(int i)
{
    // Out of range snaps to an end: -1 gives row 0, P-metric; 14 gives row 10, Res HS.
    return i < 0 ? 0 : (i >= kKoNumEqTypes ? kKoNumEqTypes - 1 : i);
}

int KoEqMapParamToEq2Type(int i)
{
    return koQN2EqTypeMapTab[KoEqTypeRow(i)].eq2Type;
}

int KoQN2EqType(int i)
{
    return KoEqMapParamToEq2Type(i);
}

const char* KoEqMapParamToEqName(int i)
{
    return koQN2EqTypeMapTab[KoEqTypeRow(i)].name;
}

const char* KoQN2EqName(int i)
{
    return KoEqMapParamToEqName(i);
}
