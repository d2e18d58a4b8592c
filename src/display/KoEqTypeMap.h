#pragma once

// The user-facing equaliser types: type number 0..10 -> second-order section
// type and the name shown for it. Lookups clamp the number to the table.

struct KoEqTypeMapEntry
{
    int eq2Type;
    const char* name;
};

constexpr int kKoNumEqTypes = 11;
extern const KoEqTypeMapEntry koQN2EqTypeMapTab[kKoNumEqTypes];

// The row of type number i, i clamped to 0..10.
int KoEqTypeRow(int i);
int KoEqMapParamToEq2Type(int i);
int KoQN2EqType(int i);
const char* KoEqMapParamToEqName(int i);
const char* KoQN2EqName(int i);
