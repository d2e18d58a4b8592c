/*
 * Tests PresetCopy, PresetCopyValues and PresetFree on p_tag records built from library-allocated
 * blocks, covering deep copies, copying onto itself, negative counts, null strings, running out of
 * memory and null arguments. Once a test calls Hook, the fixture sends library allocation and
 * freeing through LoggedAlloc and LoggedFree, which share one AllocLog through gLog: it records
 * each requested size and each freed pointer, and can fail one chosen request. Blocks made before
 * Hook are not logged, so each test calls Hook after building its inputs. TearDown clears both
 * hooks and gLog, so no later allocation reaches a destroyed log.
 */
#include "Preset.h"

#include "LogCapture.h"
#include "LogLines.h"
#include "util/LibAlloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace
{
// Allocation hooks that record every block and can be told to fail the k-th
// request, so that the tests see what a copy allocates and frees.
struct AllocLog
{
    std::vector<size_t> sizes;
    std::set<void*> freed;
    int failAt = -1; // index into sizes of the request that fails
};
AllocLog* gLog = nullptr;

void* LoggedAlloc(size_t n)
{
    // A request's index is the number of sizes recorded before it, so failAt = 0 fails the first
    // allocation after Hook; the failing size is still recorded.
    const bool fail = (int)gLog->sizes.size() == gLog->failAt;
    gLog->sizes.push_back(n);
    return fail ? nullptr : std::malloc(n);
}
void LoggedFree(void* p)
{
    // Only the address is kept, so a test can check that one particular block was released; malloc
    // may hand the same address out again later.
    gLog->freed.insert(p);
    std::free(p);
}

char* Text(const char* s)
{
    // Strings get their own LibAlloc block with room for the terminator, as the strings of a
    // copied record would.
    auto* p = static_cast<char*>(LibAlloc(std::strlen(s) + 1));
    std::strcpy(p, s);
    return p;
}

p_tag* MakePreset(const char* name, const char* plug, int32_t version, std::vector<float> values)
{
    // The block is cleared, so link starts null and values stays null when the vector is empty.
    auto* p = static_cast<p_tag*>(LibAllocClear(sizeof(p_tag)));
    p->name = Text(name);
    p->plug = Text(plug);
    p->version = version;
    p->numParam = (int32_t)values.size();
    if (!values.empty())
    {
        p->values = static_cast<float*>(LibAlloc(values.size() * sizeof(float)));
        std::memcpy(p->values, values.data(), values.size() * sizeof(float));
    }
    return p;
}

void ExpectSame(const p_tag* a, const p_tag* b)
{
    EXPECT_STREQ(a->name, b->name);
    EXPECT_STREQ(a->plug, b->plug);
    EXPECT_EQ(a->version, b->version);
    // An ASSERT here ends the comparison before the loop could read past the shorter values array.
    ASSERT_EQ(a->numParam, b->numParam);
    for (int i = 0; i < a->numParam; ++i)
        EXPECT_EQ(a->values[i], b->values[i]) << i;
}

struct Preset : testing::Test
{
    void Hook()
    {
        gLog = &log;
        SetLibAllocFn(LoggedAlloc);
        SetLibFreeFn(LoggedFree);
    }
    void TearDown() override
    {
        SetLibAllocFn(nullptr);
        SetLibFreeFn(nullptr);
        gLog = nullptr;
    }
    AllocLog log;
};
} // namespace

TEST_F(Preset, CopyIsDeepWithoutTheLink)
{
    p_tag* src = MakePreset("Loud", "Brimline 6", 617, {1.0f, -6.0f, 50.0f});
    p_tag other{};
    // The link points to a record on the stack, and the copy must not carry it over.
    src->link = &other;
    p_tag* dst = nullptr;

    ASSERT_TRUE(PresetCopy(src, &dst));
    ExpectSame(src, dst);
    EXPECT_EQ(dst->link, nullptr);
    EXPECT_NE(dst->name, src->name);
    EXPECT_NE(dst->plug, src->plug);
    EXPECT_NE(dst->values, src->values);

    // Changing the source after the copy shows that the name and the values live in separate
    // blocks.
    src->values[0] = 9.0f;
    src->name[0] = 'X';
    EXPECT_EQ(dst->values[0], 1.0f);
    EXPECT_STREQ(dst->name, "Loud");
    PresetFree(src);
    PresetFree(dst);
}

TEST_F(Preset, CopyOntoItselfLeavesAnEqualCopyAndFreesTheOld)
{
    p_tag* rec = MakePreset("A", "Brimline 6", 617, {0.5f, 2.0f});
    p_tag* keep = MakePreset("A", "Brimline 6", 617, {0.5f, 2.0f});
    // The old pointers are saved and Hook comes after both MakePreset calls, so the log holds only
    // what the self-copy frees.
    p_tag* old = rec;
    char* oldName = rec->name;
    Hook();

    ASSERT_TRUE(PresetCopy(rec, &rec));
    ExpectSame(keep, rec);
    EXPECT_EQ(log.freed.count(old), 1u);
    EXPECT_EQ(log.freed.count(oldName), 1u);
    PresetFree(rec);
    PresetFree(keep);
}

TEST_F(Preset, CopyIntoAnEmptyDestinationFreesNothing)
{
    p_tag* src = MakePreset("B", "Brimline 6", 617, {1.0f});
    p_tag* dst = nullptr;
    Hook();
    ASSERT_TRUE(PresetCopy(src, &dst));
    EXPECT_TRUE(log.freed.empty());
    PresetFree(src);
    PresetFree(dst);
}

TEST_F(Preset, NegativeCountCopiesAsEmptyAndAllocatesNoHugeBlock)
{
    p_tag* src = MakePreset("C", "Brimline 6", 617, {});
    // A count of -3 with null values must not become a huge size_t request; every logged size
    // stays under 4096.
    src->numParam = -3;
    p_tag* dst = nullptr;
    Hook();
    ASSERT_TRUE(PresetCopy(src, &dst));
    EXPECT_EQ(dst->numParam, 0);
    EXPECT_EQ(dst->values, nullptr);
    for (size_t n : log.sizes)
        EXPECT_LT(n, 4096u);

    const float values[2] = {7.0f, 8.0f};
    // With a count of 0 and null values, the call has nowhere to write.
    PresetCopyValues(values, dst); // nothing to copy into, nothing written
    PresetFree(src);
    PresetFree(dst);
}

TEST_F(Preset, NullNamesStayNull)
{
    p_tag src{};
    src.version = 100;
    p_tag* dst = nullptr;
    ASSERT_TRUE(PresetCopy(&src, &dst));
    EXPECT_EQ(dst->name, nullptr);
    EXPECT_EQ(dst->plug, nullptr);
    EXPECT_EQ(dst->version, 100);
    PresetFree(dst);
}

// Every allocation of a copy failing in turn: the copy reports it, logs it,
// leaves the destination as it was and leaks nothing (the sanitizer tree
// checks the last part).
TEST_F(Preset, OutOfMemoryLeavesTheDestinationAlone)
{
    p_tag* src = MakePreset("D", "Brimline 6", 617, {1.0f, 2.0f});
    // k = 0 to 3 fails each of the first four requests of a copy in turn, one per iteration.
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        p_tag* dst = MakePreset("Old", "Brimline 6", 600, {3.0f});
        p_tag* before = dst;
        LogCapture capture;
        gKoLogLevel = 2;
        Hook();
        log.failAt = k;
        EXPECT_FALSE(PresetCopy(src, &dst));
        // Unhooking here lets PresetFree and the next MakePreset use plain allocation, and
        // resetting the log at the end makes the next iteration count requests from 0 again.
        TearDown();
        EXPECT_EQ(dst, before);
        EXPECT_STREQ(dst->name, "Old");
        EXPECT_EQ(CountLines(capture.lines, "PresetCopy: no memory"), 1);
        PresetFree(dst);
        log = AllocLog{};
    }
    PresetFree(src);
}

TEST_F(Preset, CopyValuesTakesExactlyTheDestinationsCount)
{
    p_tag* dst = MakePreset("E", "Brimline 6", 617, {0.0f, 0.0f, 0.0f});
    // Room beyond the count, to see that nothing lands there.
    float* room = static_cast<float*>(LibAlloc(5 * sizeof(float)));
    for (int i = 0; i < 5; ++i)
        room[i] = -1.0f;
    // The three-slot values block is swapped for five slots of -1 while numParam stays 3, so any
    // write past the count would show.
    LibFree(dst->values);
    dst->values = room;

    const float values[5] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    PresetCopyValues(values, dst);
    EXPECT_EQ(room[0], 1.0f);
    EXPECT_EQ(room[2], 3.0f);
    EXPECT_EQ(room[3], -1.0f);
    EXPECT_EQ(room[4], -1.0f);
    EXPECT_STREQ(dst->name, "E");
    EXPECT_EQ(dst->numParam, 3);
    PresetFree(dst);
}

TEST_F(Preset, NullArgumentsAreRefused)
{
    p_tag* dst = nullptr;
    LogCapture capture;
    gKoLogLevel = 2;
    EXPECT_FALSE(PresetCopy(nullptr, &dst));
    EXPECT_EQ(dst, nullptr);
    PresetCopyValues(nullptr, dst);
    PresetFree(nullptr);
    // The filter "PresetCopy" also matches PresetCopyValues, so one line means that only the null
    // copy logged.
    EXPECT_EQ(CountLines(capture.lines, "PresetCopy"), 1);
}
