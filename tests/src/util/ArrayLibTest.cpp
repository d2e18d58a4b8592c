/*
 * Tests the numeric helpers: rounding with symmetric limits, the power-of-two search, overlapping
 * copies, cleared allocation, splitting and merging interleaved channels, sample conversion and
 * multichannel array math.
 */
#include "util/ArrayLib.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

TEST(ArrayLib, RoundingHalvesAwayFromZeroAndLimits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        // Halves round away from zero. The limit forms clip to symmetric bounds (±127, ±32767,
        // ±2147483647), so -2^31 gives -2147483647, while plain l_round saturates at INT32_MIN.
        // NaN gives 0.
        long long got, want;
    } cases[] = {
        {"s_round(2.5)", s_round(2.5), 3},
        {"s_round(-2.5)", s_round(-2.5), -3},
        {"s_round(0)", s_round(0.0), 0},
        {"s_round(2.4999)", s_round(2.4999), 2},
        {"l_round(-7.5)", l_round(-7.5), -8},
        {"b_round_limit(300)", b_round_limit(300.0), 127},
        {"b_round_limit(-126.6)", b_round_limit(-126.6), -127},
        {"b_round_limit(-1000)", b_round_limit(-1000.0), -127},
        {"s_round_limit(32766.5)", s_round_limit(32766.5), 32767},
        {"s_round_limitf(-40000)", s_round_limitf(-40000.0f), -32767},
        {"l_round_limitf(3e9)", l_round_limitf(3.0e9f), 2147483647},
        {"l_round_limitf(-2^31)", l_round_limitf(-2147483648.0f), -2147483647},
        {"l_round_limitf(2147483520)", l_round_limitf(2147483520.0f), 2147483520},
        {"l_round_limit(1e300)", l_round_limit(1e300), 2147483647},
        // Out-of-range and NaN inputs give defined results rather than
        // undefined conversions.
        {"s_round(1e9)", s_round(1e9), 32767},
        {"l_round(-1e12)", l_round(-1e12), INT32_MIN},
        {"s_round(NaN)", s_round(nan), 0},
        {"l_round_limit(NaN)", l_round_limit(nan), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

// Returns the smallest power of two not below n, at least 1 and at most 2^30. For example, 5 gives
// 8, 129 gives 256, and any value above 2^30 gives 2^30 instead of overflowing.
TEST(ArrayLib, FindPow2NeverOverflows)
{
    struct Case
    {
        int n, want;
    } cases[] = {{INT_MIN, 1},
                 {0, 1},
                 {1, 1},
                 {2, 2},
                 {5, 8},
                 {8, 8},
                 {129, 256},
                 {1 << 30, 1 << 30},
                 {(1 << 30) + 1, 1 << 30},
                 {INT_MAX, 1 << 30}};
    for (const auto& c : cases)
        EXPECT_EQ(l_find_pow2(c.n), c.want) << c.n;
}

TEST(ArrayLib, OverlappingCopiesShiftEitherWay)
{
    std::vector<float> up = {1, 2, 3, 4, 5};
    // Overlapping copies give memmove results in either direction.
    f_copy(up.data() + 1, up.data(), 4);
    EXPECT_EQ(up, (std::vector<float>{1, 1, 2, 3, 4}));

    std::vector<int16_t> down = {1, 2, 3, 4, 5};
    s_copy(down.data(), down.data() + 1, 4);
    EXPECT_EQ(down, (std::vector<int16_t>{2, 3, 4, 5, 5}));

    // A zero-length copy with null pointers is accepted.
    f_copy(nullptr, nullptr, 0);
}

TEST(ArrayLib, AllocIsClearedAndSplitMergeRoundTrips)
{
    float* inter = f_alloc(6);
    ASSERT_NE(inter, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(inter[i], 0.0f);
    const float src[6] = {10, 20, 11, 21, 12, 22};
    float l[3], r[3];
    float* chans[2] = {l, r};
    // src holds two interleaved channels, so splitting gives l = {10, 11, 12} and r = {20, 21,
    // 22}, and merging rebuilds src.
    f_splitn(src, 3, chans, 2);
    EXPECT_EQ(l[2], 12.0f);
    EXPECT_EQ(r[0], 20.0f);
    f_mergen(inter, 3, chans, 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(inter[i], src[i]) << i;

    float one[3];
    // Takes one channel out of the two-channel data into one; one[1] == 21 shows it took the
    // channel holding 20, 21, 22.
    f_splitn1(src, 3, one, 1, 2);
    EXPECT_EQ(one[1], 21.0f);
    array_free(inter);
}

TEST(ArrayMath, ConversionsAndShuffle)
{
    const int32_t ints[3] = {2147483647, INT32_MIN, 0};
    float f[3];
    // INT32_MAX maps exactly to 1.0 and INT32_MIN to just below -1.
    f_l_copy(f, ints, 3);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_LE(f[1], -1.0f);
    EXPECT_GT(f[1], -1.0001f);
    EXPECT_EQ(f[2], 0.0f);

    float a = 1.0f, b = 1.0f;
    // From a = b = 1 with factor 0.5, a stays 1 and b becomes 0.
    f_shuffle(&a, &b, 1, 0.5f);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 0.0f);

    const float x = 0.25f, y = 0.75f;
    float m;
    // The expected value is the sum 0.25 + 0.75 times 0.707106781.
    f_mono_mix(&m, &x, &y, 1);
    EXPECT_EQ(m, static_cast<float>(1.0 * 0.707106781));
}

TEST(ArrayMath, CheckBufLetsNanPassButNotOverLimit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> ok = {0.5f, -1.0f, nan, 1.0f};
    std::vector<float> over = {0.5f, -1.001f};
    float* chans[2] = {ok.data(), over.data()};
    // NaN passes because it fails every comparison with the limit, -1.001 fails, an empty null
    // buffer passes, and the multichannel form checks only its first N channels.
    EXPECT_EQ(f_check_buf(ok.data(), ok.size(), 1.0f), 1);
    EXPECT_EQ(f_check_buf(over.data(), over.size(), 1.0f), 0);
    EXPECT_EQ(f_check_buf(nullptr, 0, 1.0f), 1);
    EXPECT_EQ(f_check_buf_mc(chans, 1, 2, 1.0f), 1);
    EXPECT_EQ(f_check_buf_mc(chans, 2, 2, 1.0f), 0);
}

TEST(ArrayMath, MultichannelFormsTouchOnlyTheirChannels)
{
    std::vector<float> a(4, 1.0f), b(4, 2.0f), c(4, 3.0f);
    float* dst[2] = {a.data(), b.data()};
    float* src[2] = {c.data(), c.data()};
    // With a count of 1 only a changes; with 0 nothing does.
    f_add_mc(dst, src, 1, 4);
    EXPECT_EQ(a[3], 4.0f);
    EXPECT_EQ(b[3], 2.0f);
    f_mul_scalar_mc(dst, 4, 2, 0.5f);
    EXPECT_EQ(a[0], 2.0f);
    EXPECT_EQ(b[0], 1.0f);
    f_add_mc(dst, src, 0, 4);
    EXPECT_EQ(a[0], 2.0f);

    float* self[1] = {a.data()};
    // Copying a channel onto itself leaves it unchanged; clearing then zeroes both channels.
    f_copy_mc(self, self, 1, 4);
    EXPECT_EQ(a[0], 2.0f);
    f_clear_mc(dst, 2, 4);
    EXPECT_EQ(f_sum(a.data(), 4) + f_sum(b.data(), 4), 0.0);
}
