#include "log/KO_denorm.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)

namespace
{
// volatile keeps the arithmetic at run time, under the register in force.
float Product(float a, float b)
{
    volatile float x = a;
    volatile float y = b;
    return x * y;
}

// Puts the test thread's register back whatever a test did to it.
struct KeepMxcsr : testing::Test
{
    long original = getFpStatusRegister();
    void TearDown() override { setFpStatusRegister(original); }
};
} // namespace

TEST_F(KeepMxcsr, DenormalsAreZeroInsideTheScope)
{
    const long noFlags = original & ~getNoDenormFlags();
    setFpStatusRegister(noFlags);
    ASSERT_NE(Product(1e-20f, 1e-20f), 0.0f); // subnormal result without the guard
    ASSERT_NE(Product(1e-40f, 2.0f), 0.0f);
    {
        KoScopedNoDenorms guard;
        EXPECT_EQ(Product(1e-20f, 1e-20f), 0.0f);        // flushed result
        EXPECT_EQ(Product(1e-40f, 2.0f), 0.0f);          // subnormal input read as zero
        EXPECT_FLOAT_EQ(Product(1e-20f, 1e10f), 1e-10f); // normal numbers untouched
    }
    EXPECT_NE(Product(1e-20f, 1e-20f), 0.0f);
}

TEST_F(KeepMxcsr, PreviousRegisterIsBackAfterTheScope)
{
    const long flags = getNoDenormFlags();
    EXPECT_EQ(flags, 0x8040);
    // Without the bits, with them already set, and with another bit (round
    // toward zero) that the guard must leave alone.
    for (long before : {original & ~flags, original | flags, (original & ~flags) | 0x6000})
    {
        setFpStatusRegister(before);
        {
            KoScopedNoDenorms guard;
            EXPECT_EQ(getFpStatusRegister(), before | flags);
            {
                KoScopedNoDenorms nested;
            }
            EXPECT_EQ(getFpStatusRegister(), before | flags);
        }
        EXPECT_EQ(getFpStatusRegister(), before) << std::hex << before;
    }
}

#endif
