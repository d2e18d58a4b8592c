/*
 * Checks the replaceable allocation hooks: a custom allocator, an error hook asked for a block
 * when the allocation returns null, and a free hook. The fixture resets all three to nullptr after
 * each test, so later tests run with the defaults.
 */
#include "util/LibAlloc.h"

#include <gtest/gtest.h>

namespace
{
alignas(16) unsigned char gSpare[64];
int gFreed = 0;

void* NoMemory(size_t)
{
    return nullptr;
}
void* Spare(size_t)
{
    return gSpare;
}
void CountFree(void*)
{
    ++gFreed;
}

struct HookReset : testing::Test
{
    void TearDown() override
    {
        SetLibAllocFn(nullptr);
        SetLibAllocErrorFn(nullptr);
        SetLibFreeFn(nullptr);
    }
};
} // namespace

TEST_F(HookReset, ErrorHookSuppliesTheBlockWhenTheAllocatorFails)
{
    SetLibAllocFn(NoMemory);
    // Without an error hook, the failing allocator's null reaches the caller.
    EXPECT_EQ(LibAlloc(16), nullptr);
    SetLibAllocErrorFn(Spare);
    EXPECT_EQ(LibAlloc(16), gSpare);
}

TEST_F(HookReset, ClearAllocZeroFillsAndFreeGoesToTheHook)
{
    // No hook is set here, so the default allocator supplies the block.
    auto* p = static_cast<unsigned char*>(LibAllocClear(32));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(p[i], 0);
    LibFree(p);

    SetLibFreeFn(CountFree);
    gFreed = 0;
    // Freeing null must not reach the free hook.
    LibFree(nullptr);
    EXPECT_EQ(gFreed, 0);
    LibFree(gSpare);
    EXPECT_EQ(gFreed, 1);
}
