#include "Preset.h"
#include "LibAlloc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
p_tag* MakePreset(const char* name, int n, float first)
{
    p_tag* p = nullptr;
    p_tag tmp{nullptr, const_cast<char*>(name), const_cast<char*>("Brimline 6"), 617, n, nullptr};
    float values[16] = {};
    for (int i = 0; i < n; ++i)
        values[i] = first + i;
    tmp.values = values;
    PresetCopy(&tmp, &p);
    return p;
}
} // namespace

TEST(Preset, CopyIsDeepAndOntoItselfKeepsAnEqualRecord)
{
    p_tag* a = MakePreset("Loud", 3, 1.0f);
    ASSERT_NE(a, nullptr);
    p_tag* b = nullptr; // an empty destination frees nothing
    PresetCopy(a, &b);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->name, a->name);
    EXPECT_NE(b->values, a->values);
    EXPECT_STREQ(b->name, "Loud");
    EXPECT_STREQ(b->plug, "Brimline 6");
    EXPECT_EQ(b->version, 617);
    EXPECT_EQ(b->link, nullptr);

    PresetCopy(b, &b); // src is *dst: the copy is made before the old record goes
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->name, "Loud");
    ASSERT_EQ(b->numParam, 3);
    EXPECT_EQ(b->values[2], 3.0f);
    PresetFree(a);
    PresetFree(b);
}

TEST(Preset, CopyValuesCopiesExactlyTheDestinationsCount)
{
    p_tag* p = MakePreset("Soft", 2, 0.0f);
    ASSERT_NE(p, nullptr);
    const float src[4] = {7.0f, 8.0f, 9.0f, 10.0f};
    PresetCopyValues(src, p);
    EXPECT_EQ(p->values[0], 7.0f);
    EXPECT_EQ(p->values[1], 8.0f);
    EXPECT_EQ(p->numParam, 2);
    PresetFree(p);
}
