/*
 * Checks the product's definition record: its name, counts, version, enable index, that it is the
 * global plugin definition, its two converters and the values of its six factory presets. It then
 * checks that each converter turns an older product's preset into a ten-value preset for this
 * product. OldPreset builds such a source through PresetCopy, and each test frees both the source
 * and the result with PresetFree.
 */
#include "Ri6Def.h"
#include "Preset.h"
#include "util/LibAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// An older product's preset with values 1, 2, 3, ...
p_tag* OldPreset(const char* plug, int n)
{
    std::vector<float> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = (float)(i + 1);
    // The stack record carries the name "Old Loud", the caller's plug name, 500 and the count n;
    // PresetCopy returns the preset handed back.
    p_tag src{nullptr,      const_cast<char*>("Old Loud"), const_cast<char*>(plug), 500, n,
              values.data()};
    p_tag* p = nullptr;
    PresetCopy(&src, &p);
    return p;
}
} // namespace

TEST(Ri6Def, RecordAndFactoryPresets)
{
    EXPECT_STREQ(gKoRi6Def.name, "Brimline 6");
    EXPECT_EQ(gKoRi6Def.numFactoryPresets, 6);
    EXPECT_EQ(gKoRi6Def.numParams, 10);
    EXPECT_EQ(gKoRi6Def.enableParamIndex, 0);
    // 617 matches the "v6.17" in the processor's start-up log line.
    EXPECT_EQ(gKoRi6Def.productVersion, 617);
    EXPECT_EQ(&gKoPluginDef, &gKoRi6Def);
    ASSERT_EQ(gKoRi6Def.numConverters, 2);
    EXPECT_STREQ(gKoRi6Def.converters[0].plugName, "Brimline");
    EXPECT_STREQ(gKoRi6Def.converters[1].plugName, "Brimline 5");

    const struct
    {
        const char* name;
        float threshold, ditherOn, bits, shape;
    } expected[6] = {
        {"Default", -6, 0, 16, 3},
        {"CD Mastering", -6, 1, 16, 3},
        {"DVD Mastering", -6, 1, 24, 10},
        {"Track Peak Limit Soft", -6, 0, 16, 1},
        {"Track Peak Limit Med", -12, 0, 16, 1},
        {"Track Peak Limit Hard", -24, 0, 16, 1},
    };
    for (int i = 0; i < 6; ++i)
    {
        const KoFactoryPreset& p = gKoRi6Def.factoryPresets[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(p.name, expected[i].name);
        // Columns follow the parameter order: both enables 1, threshold, release 100, output -0.1,
        // dither on, bits, noise shape, mute dither 0 and auto release 1.
        const float row[10] = {1,
                               1,
                               expected[i].threshold,
                               100,
                               -0.1f,
                               expected[i].ditherOn,
                               expected[i].bits,
                               expected[i].shape,
                               0,
                               1};
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(p.values[k], row[k]) << k;
    }
}

TEST(Ri6Def, ConvertersKeepWhatTheOldPresetHolds)
{
    const struct
    {
        const char* plug;
        int oldCount;
        int kept; // leading values copied; the rest are 0
    } cases[] = {
        {"Brimline", 10, 9},    {"Brimline", 5, 5},   {"Brimline 5", 8, 8},
        {"Brimline 5", 12, 10}, {"Brimline 5", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.plug) + " " + std::to_string(c.oldCount));
        p_tag* old = OldPreset(c.plug, c.oldCount);
        ASSERT_NE(old, nullptr);
        const auto convert =
            std::strcmp(c.plug, "Brimline") == 0 ? convertBrimline4Preset : convertBrimline5Preset;
        p_tag* p = convert(old);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->name, "Old Loud");
        EXPECT_STREQ(p->plug, "Brimline 6");
        EXPECT_EQ(p->version, 617);
        ASSERT_EQ(p->numParam, 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(p->values[i], i < c.kept ? (float)(i + 1) : 0.0f) << i;
        // Conversion produces a new record and leaves the source's plug name as it was.
        EXPECT_STREQ(old->plug, c.plug); // the old record is left as it was
        PresetFree(p);
        PresetFree(old);
    }
}
