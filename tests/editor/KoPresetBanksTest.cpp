#include "KoPresetBanks.h"

#include "KoPresetMgr.h"
#include "LogCapture.h"
#include "LogLines.h"
#include "PresetFile.h"
#include "PresetFileIO.h"
#include "PresetTestFolder.h"
#include "Ri6Def.h"
#include "util/LibAlloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
// Parameter ranges of the product, for a linear control mapping: matching
// compares normalised control values.
const float kMin[10] = {0, 0, -30, 1, -30, 0, 4, 0, 0, 0};
const float kMax[10] = {1, 1, 0, 1000, 0, 1, 24, 10, 1, 1};
const float kDefault[10] = {1, 1, -6, 100, -0.1f, 0, 16, 3, 0, 1};
const float kCd[10] = {1, 1, -6, 100, -0.1f, 1, 16, 3, 0, 1};

// The banks with the processor and editor hooks recorded.
class TestBanks : public KoPresetBanks
{
public:
    TestBanks() : KoPresetBanks(gKoRi6Def) {}
    void PutParam(int index, float value) override { puts.emplace_back(index, value); }
    float MapParamToCtl(int index, float value) const override
    {
        return (value - kMin[index]) / (kMax[index] - kMin[index]);
    }
    void OnPresetLoad(bool mainGroup) override { loads += mainGroup ? 1 : 100; }
    void OnUserPresetsSaved() override { ++saves; }

    std::vector<float> Values() const
    {
        const p_tag* b = GetCurBank();
        return std::vector<float>(b->values, b->values + b->numParam);
    }
    // One change as the processor reports it: its own edit step.
    void Change(int index, float value)
    {
        StartEdit();
        SetEditParam(index, value, true);
        EndEdit();
    }

    std::vector<std::pair<int, float>> puts;
    int loads = 0;
    int saves = 0;
};

std::string Entry(const char* name, const std::vector<float>& values,
                  const char* plug = "Brimline 6")
{
    p_tag p{};
    p.name = const_cast<char*>(name);
    p.plug = const_cast<char*>(plug);
    p.version = 617;
    p.numParam = (int32_t)values.size();
    p.values = const_cast<float*>(values.data());
    std::string text;
    PresetFileAppendEntry(text, &p);
    return text;
}

// A file as this product writes it.
std::string File(const std::vector<std::string>& entries)
{
    return PresetFileJoin(entries);
}

std::vector<float> Values(const float* v)
{
    return std::vector<float>(v, v + 10);
}

struct Banks : testing::Test
{
    Banks()
    {
        banks.AddGroup(&main);
        banks.SetUserPresetPath(path);
    }
    void TearDown() override
    {
        PresetFileSetFaultHook(nullptr);
        SetLibAllocFn(nullptr);
    }
    // A second editor's preset state on the same file.
    struct Other
    {
        explicit Other(const std::string& file)
        {
            banks.AddGroup(&main);
            banks.SetUserPresetPath(file);
            banks.LoadUserPresets();
        }
        KoPresetMgr main{gKoRi6Def};
        TestBanks banks;
    };

    PresetTestFolder folder;
    std::string path = folder.Path("Brimline 6 Presets.txt");
    KoPresetMgr main{gKoRi6Def};
    TestBanks banks;
};

std::vector<std::string> UserNames(KoPresetMgr& g)
{
    std::vector<std::string> names;
    for (const p_tag* p : g.GetUserList())
        names.push_back(p->name);
    return names;
}

int gAllocsLeft = -1;
void* FailingAlloc(size_t n)
{
    if (gAllocsLeft == 0)
        return nullptr;
    if (gAllocsLeft > 0)
        --gAllocsLeft;
    return std::malloc(n);
}
} // namespace

//==============================================================================
// Banks and undo

TEST_F(Banks, StartFromTheFirstFactoryPreset)
{
    for (int b = 0; b < 2; ++b)
    {
        EXPECT_STREQ(banks.GetBank(b)->name, "Default");
        EXPECT_STREQ(banks.GetBank(b)->plug, "Brimline 6");
        EXPECT_EQ(banks.GetBank(b)->version, 617);
        EXPECT_EQ(std::vector<float>(banks.GetBank(b)->values, banks.GetBank(b)->values + 10),
                  Values(kDefault));
        EXPECT_STREQ(banks.GetUndoRecord(b)->name, "Default");
    }
}

TEST_F(Banks, UndoRestoresTheDragAndASecondUndoRedoes)
{
    banks.StartEdit(); // a drag: one step for all its changes
    banks.SetEditParam(2, -10, true);
    banks.SetEditParam(2, -14, true);
    banks.EndEdit();
    auto dragged = Values(kDefault);
    dragged[2] = -14;

    banks.Undo();
    EXPECT_EQ(banks.Values(), Values(kDefault));
    ASSERT_EQ(banks.puts.size(), 10u); // every parameter put back
    EXPECT_EQ(banks.puts[2], std::make_pair(2, -6.0f));
    EXPECT_EQ(banks.loads, 1);

    banks.Undo();
    EXPECT_EQ(banks.Values(), dragged);

    banks.Change(3, 250); // a new edit replaces the undo step
    banks.Undo();
    EXPECT_EQ(banks.Values(), dragged);
}

TEST_F(Banks, EachBankKeepsItsOwnUndoAndSwitchingLoadsTheOtherBank)
{
    banks.Change(2, -12); // on A
    banks.SelectBank(1);
    EXPECT_EQ(banks.Values(), Values(kDefault));
    EXPECT_EQ(banks.puts.size(), 10u);
    banks.Change(4, -3); // on B
    banks.Undo();
    EXPECT_EQ(banks.GetCurBank()->values[4], -0.1f);

    banks.SelectBank(0);
    EXPECT_EQ(banks.GetCurBank()->values[2], -12.0f);
    EXPECT_EQ(banks.GetUndoRecord(0)->values[2], -6.0f); // untouched by B and the switches
    banks.Undo();
    EXPECT_EQ(banks.Values(), Values(kDefault));

    const size_t puts = banks.puts.size();
    const int loads = banks.loads;
    banks.SelectBank(0); // already current: nothing
    banks.SelectBank(7);
    EXPECT_EQ(banks.puts.size(), puts);
    EXPECT_EQ(banks.loads, loads);
}

TEST_F(Banks, CopyGivesTheOtherBankTheValuesAndName)
{
    banks.Change(6, 24);
    banks.SetBankName("Mine*");
    ASSERT_TRUE(banks.CopyBank());
    EXPECT_EQ(banks.GetCurBankIndex(), 0);
    EXPECT_TRUE(banks.puts.empty()); // nothing loaded
    banks.SelectBank(1);
    EXPECT_STREQ(banks.GetCurBank()->name, "Mine*");
    EXPECT_EQ(banks.GetCurBank()->values[6], 24.0f);
    EXPECT_EQ(banks.GetUndoRecord(1)->values[6], 16.0f);
}

TEST_F(Banks, SetEditParamStoresFlagsAndPasses)
{
    main.needsNameUpdate = false;
    banks.SetEditParam(2, -6, false); // equal: no flag, still passed on
    EXPECT_FALSE(main.needsNameUpdate);
    ASSERT_EQ(banks.puts.size(), 1u);
    banks.SetEditParam(2, -7, true); // from the host: not passed back
    EXPECT_TRUE(main.needsNameUpdate);
    EXPECT_EQ(banks.puts.size(), 1u);
    EXPECT_EQ(banks.GetCurBank()->values[2], -7.0f);

    banks.SetEditParam(10, 1, false); // past the count
    banks.SetEditParam(-1, 1, false);
    EXPECT_EQ(banks.puts.size(), 1u);

    main.needsNameUpdate = false;
    banks.SetEditParam(3, NAN, true); // NaN is a change
    EXPECT_TRUE(main.needsNameUpdate);
}

// Without memory the previous state stays and the failure is told, never a
// record that was not made.
TEST_F(Banks, OutOfMemoryKeepsUndoCopyAndPresets)
{
    LogCapture capture;
    gKoLogLevel = 1;
    banks.Change(2, -9); // undo record: Default
    SetLibAllocFn(FailingAlloc);
    gAllocsLeft = 0;
    banks.StartEdit();
    banks.SetEditParam(2, -20, true);
    banks.EndEdit();
    EXPECT_EQ(banks.GetUndoRecord(0)->values[2], -6.0f); // the older step stays
    EXPECT_FALSE(banks.CopyBank());
    EXPECT_EQ(banks.GetBank(1)->values[2], -6.0f);
    const KoPresetResult r = banks.SaveAsNewPreset("New");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.empty());
    SetLibAllocFn(nullptr);
    EXPECT_EQ(main.GetNumUser(), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(CountLines(capture.lines, "StartEdit: no memory"), 1);
    EXPECT_EQ(CountLines(capture.lines, "CopyBank: no memory"), 1);

    banks.Undo();
    EXPECT_EQ(banks.GetCurBank()->values[2], -6.0f);
}

//==============================================================================
// Matching, names and stepping

TEST_F(Banks, MatchingToleratesAThousandthOfTheControlRange)
{
    struct Case
    {
        float threshold; // Threshold spans 30 dB: 0.001 is 0.03 dB
        const char* name;
    };
    const Case cases[] = {
        {-6.0f, "Default"},   {-6.02f, "Default"}, {-5.98f, "Default"},
        {-6.04f, "Default*"}, {-5.9f, "Default*"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.threshold);
        banks.SetBankName("Default");
        main.curPreset = 0;
        banks.SetEditParam(2, c.threshold, true);
        main.needsNameUpdate = true;
        main.UpdatePresetName();
        EXPECT_STREQ(main.name, c.name);
        EXPECT_STREQ(banks.GetCurBank()->name, c.name);
        EXPECT_EQ(main.nameModified, std::strchr(c.name, '*') != nullptr);
    }
}

TEST_F(Banks, StarIsAddedOnceAndNeverToAnEmptyName)
{
    banks.Change(2, -20);
    for (int i = 0; i < 3; ++i)
    {
        main.needsNameUpdate = true;
        main.UpdatePresetName();
    }
    EXPECT_STREQ(main.name, "Default*");

    banks.SetBankName("");
    main.needsNameUpdate = true;
    main.UpdatePresetName();
    EXPECT_STREQ(banks.GetCurBank()->name, "");

    // No fixed-size buffer: a long name keeps all of it and its star.
    const std::string longName(1000, 'L');
    banks.SetBankName(longName.c_str());
    main.needsNameUpdate = true;
    main.UpdatePresetName();
    EXPECT_EQ(std::string(main.name), longName + "*");
}

TEST_F(Banks, TwinPresetsShowTheOneAtOrAfterTheCurrentIndex)
{
    PresetTestFolder::Write(path, Entry("My CD", Values(kCd)) + Entry("My CD too", Values(kCd)));
    banks.LoadUserPresets();
    ASSERT_EQ(main.GetTotal(), 8);
    for (int k = 0; k < 10; ++k)
        banks.SetEditParam(k, kCd[k], true);

    struct Case
    {
        int cur;
        const char* name;
        int found;
    };
    const Case cases[] = {{0, "CD Mastering", 1}, {1, "CD Mastering", 1}, {6, "My CD", 6},
                          {7, "My CD too", 7},    {2, "My CD", 6},        {5, "My CD", 6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cur);
        main.curPreset = c.cur;
        main.needsNameUpdate = true;
        main.UpdatePresetName();
        EXPECT_STREQ(main.name, c.name);
        EXPECT_EQ(main.curPreset, c.found);
    }
}

TEST_F(Banks, PreviousAndNextWrapAndLoadOneUndoStep)
{
    main.curPreset = 0;
    main.PreviousPreset(); // no user presets: the last factory preset
    EXPECT_EQ(main.curPreset, 5);
    EXPECT_STREQ(main.name, "Track Peak Limit Hard");
    EXPECT_STREQ(banks.GetCurBank()->name, "Track Peak Limit Hard");
    EXPECT_EQ(banks.GetCurBank()->values[2], -24.0f);
    EXPECT_EQ(banks.puts.size(), 10u);
    EXPECT_EQ(banks.loads, 1);

    main.NextPreset(); // from the last to the first
    EXPECT_EQ(main.curPreset, 0);
    EXPECT_EQ(banks.Values(), Values(kDefault));

    main.SelectPreset(99); // a menu choice beyond the list: the last
    EXPECT_EQ(main.curPreset, 5);
    banks.Undo(); // the load was one step
    EXPECT_EQ(banks.Values(), Values(kDefault));
    EXPECT_STREQ(main.name, "Default");
    EXPECT_FALSE(main.nameModified);

    PresetTestFolder::Write(path, Entry("Last", Values(kCd)));
    banks.LoadUserPresets();
    main.curPreset = 0;
    main.PreviousPreset(); // wraps to the last user preset
    EXPECT_EQ(main.curPreset, 6);
    EXPECT_STREQ(main.name, "Last");
}

TEST_F(Banks, LoadFromAModifiedStateShowsThePlainName)
{
    banks.Change(2, -20);
    main.needsNameUpdate = true;
    main.UpdatePresetName();
    ASSERT_TRUE(main.nameModified);
    main.SelectPreset(1);
    EXPECT_STREQ(main.name, "CD Mastering");
    EXPECT_FALSE(main.nameModified);
    EXPECT_FALSE(main.needsNameUpdate);
}

//==============================================================================
// The user preset file

TEST_F(Banks, ShortPresetsTakeTheRestFromDefaultAndLongOnesStayWhole)
{
    PresetTestFolder::Write(path, Entry("Short", {0, 1, -3}) +
                                      Entry("Long", {1, 1, -2, 50, -1, 1, 20, 5, 1, 0, 42, 43}) +
                                      Entry("Foreign", {1}, "Someone Else"));
    banks.LoadUserPresets();
    ASSERT_EQ(UserNames(main), (std::vector<std::string>{"Short", "Long"}));
    const p_tag* s = main.GetUserList()[0];
    ASSERT_EQ(s->numParam, 10);
    const float want[10] = {0, 1, -3, 100, -0.1f, 0, 16, 3, 0, 1};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(s->values[k], want[k]) << k;

    // Loading a long preset reads only the group's values; saving over it
    // copies only what the bank has, and the file keeps its extra values.
    main.SelectPreset(7);
    EXPECT_EQ(banks.puts.size(), 10u);
    banks.Change(2, -4);
    main.needsNameUpdate = true;
    main.UpdatePresetName();
    ASSERT_TRUE(banks.SaveCurrentPreset().ok);
    const p_tag* l = main.GetUserList()[1];
    EXPECT_EQ(l->numParam, 12);
    EXPECT_EQ(l->values[2], -4.0f);
    EXPECT_EQ(l->values[11], 43.0f);
    EXPECT_STREQ(main.name, "Long");
}

TEST_F(Banks, SaveAsAppendsMakesCurrentAndWritesTheFile)
{
    banks.LoadUserPresets(); // no file yet
    banks.Change(2, -11);
    const KoPresetResult r = banks.SaveAsNewPreset("Eleven");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(main.curPreset, 6);
    EXPECT_STREQ(main.name, "Eleven");
    EXPECT_STREQ(banks.GetCurBank()->name, "Eleven");
    EXPECT_EQ(banks.saves, 1);
    auto values = Values(kDefault);
    values[2] = -11;
    EXPECT_EQ(PresetTestFolder::Read(path), File({Entry("Eleven", values)}));
    EXPECT_TRUE(banks.IsUserPresetFileUnchanged());

    ASSERT_TRUE(banks.SaveAsNewPreset("Eleven").ok); // a twin, never an overwrite
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"Eleven", "Eleven"}));

    // A preset without a name could never be saved into.
    const std::string before = PresetTestFolder::Read(path);
    const KoPresetResult empty = banks.SaveAsNewPreset("");
    EXPECT_FALSE(empty.ok);
    EXPECT_NE(empty.message.find("a preset needs a name"), std::string::npos) << empty.message;
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"Eleven", "Eleven"}));
    EXPECT_STREQ(main.name, "Eleven");
    EXPECT_EQ(PresetTestFolder::Read(path), before);
}

// A failed write tells the caller and the log, leaves the file byte for byte
// as it was, and still lets the other editors reload it.
TEST_F(Banks, FailedSaveLeavesTheOldFileAndReportsIt)
{
    const std::string old = Entry("Keep", Values(kCd));
    PresetTestFolder::Write(path, old);
    banks.LoadUserPresets();
    LogCapture capture;
    gKoLogLevel = 1;
    PresetFileSetFaultHook([](PresetFileStep step, const char*)
                           { return step == PresetFileStep::Write ? ENOSPC : 0; });
    const KoPresetResult r = banks.SaveAsNewPreset("Lost?");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("No space left on device"), std::string::npos) << r.message;
    EXPECT_EQ(CountLines(capture.lines, "cannot write"), 1);
    EXPECT_EQ(PresetTestFolder::Read(path), old);
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"Brimline 6 Presets.txt", "Brimline 6 Presets.txt.lock"}));
    EXPECT_EQ(banks.saves, 1);

    // The command is taken back; trying again saves the preset once.
    PresetFileSetFaultHook(nullptr);
    EXPECT_EQ(UserNames(main), std::vector<std::string>{"Keep"});
    ASSERT_TRUE(banks.SaveAsNewPreset("Lost?").ok);
    Other other(path);
    EXPECT_EQ(UserNames(other.main), (std::vector<std::string>{"Keep", "Lost?"}));
}

// What a damaged line held is not in the lists, so a save would drop it: the
// file is kept aside first, and a save that cannot keep it does not replace
// it.
TEST_F(Banks, SaveAfterAReadErrorKeepsTheUnreadPresetsInABackup)
{
    const std::string broken = Entry("One", Values(kCd)) + "garbage\n" + Entry("Two", Values(kCd));
    PresetTestFolder::Write(path, broken);
    LogCapture capture;
    gKoLogLevel = 2;
    banks.LoadUserPresets();
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(CountLines(capture.lines, "error reading preset file " + path), 1);
    EXPECT_EQ(CountLines(capture.lines, "unknown command 'garbage', line 4"), 1);
    EXPECT_EQ(PresetTestFolder::Read(path), broken); // reading changes nothing

    PresetFileSetFaultHook([](PresetFileStep step, const char* p)
                           { return std::strstr(p, "backup") != nullptr ? EROFS : 0; });
    EXPECT_FALSE(banks.SaveAsNewPreset("Three").ok);
    EXPECT_EQ(PresetTestFolder::Read(path), broken);

    PresetFileSetFaultHook(nullptr);
    ASSERT_TRUE(banks.SaveAsNewPreset("Three").ok);
    const auto names = folder.Names(); // the backup sorts first
    ASSERT_EQ(names.size(), 3u);       // with the lock file
    EXPECT_NE(names[0].find(" backup "), std::string::npos) << names[0];
    EXPECT_EQ(PresetTestFolder::Read(folder.Path(names[0])), broken);
    EXPECT_EQ(PresetTestFolder::Read(path),
              File({Entry("One", Values(kCd)), Entry("Two", Values(kCd)),
                    Entry("Three", Values(kDefault))}));

    // Once rewritten, the file reads whole: no further backups.
    ASSERT_TRUE(banks.SaveUserPresets().ok);
    EXPECT_EQ(folder.Names().size(), 3u);
}

// A file that is there but cannot be read (here: beyond the reader's size
// limit, which even root cannot read past) holds presets nobody has seen:
// a save refuses to replace it until it can be read and merged.
TEST_F(Banks, UnreadableFileIsNeverReplaced)
{
    const std::string old = Entry("Secret", Values(kCd));
    PresetTestFolder::Write(path, old);
    ASSERT_EQ(::truncate(path.c_str(), kPresetFileMaxSize + 1), 0); // sparse
    LogCapture capture;
    gKoLogLevel = 2;
    banks.LoadUserPresets();
    EXPECT_EQ(main.GetNumUser(), 0);
    EXPECT_EQ(CountLines(capture.lines, "cannot read preset file"), 1);
    const KoPresetResult r = banks.SaveAsNewPreset("New");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("not replaced"), std::string::npos) << r.message;
    EXPECT_EQ((int64_t)std::filesystem::file_size(path), kPresetFileMaxSize + 1);

    // Readable again: the save merges the new preset into it.
    ASSERT_EQ(::truncate(path.c_str(), (off_t)old.size()), 0);
    ASSERT_TRUE(banks.SaveAsNewPreset("New").ok);
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"New", "Secret"}));
}

// Another process rewrote the file after this editor read it: its presets
// and this editor's change both end up in the file, and its removals hold.
TEST_F(Banks, ChangesOfAnotherWriterAreMergedNotLost)
{
    PresetTestFolder::Write(path, Entry("A", Values(kCd)) + Entry("B", Values(kCd)) +
                                      Entry("C", Values(kCd)));
    banks.LoadUserPresets();
    Other other(path);

    // The other side removes B and adds D while this side renames C, then
    // this side adds E.
    std::vector<p_tag*> ours;
    ASSERT_TRUE(banks.CopyUserPresets(&ours));
    std::vector<p_tag*> list;
    ASSERT_TRUE(other.banks.CopyUserPresets(&list));
    PresetFree(list[1]);
    list.erase(list.begin() + 1);
    ASSERT_TRUE(other.banks.ReplaceUserPresets(&list).ok);
    ASSERT_TRUE(other.banks.SaveAsNewPreset("D").ok);

    list = std::move(ours);
    PresetSetName(list[2], "C2");
    ASSERT_TRUE(banks.ReplaceUserPresets(&list).ok);
    ASSERT_TRUE(banks.SaveAsNewPreset("E").ok);

    const std::vector<std::string> want = {"A", "C2", "D", "E"};
    EXPECT_EQ(UserNames(main), want); // the lists show the merged file
    Other fresh(path);
    EXPECT_EQ(UserNames(fresh.main), want);
    EXPECT_TRUE(banks.IsUserPresetFileUnchanged());
    EXPECT_FALSE(other.banks.IsUserPresetFileUnchanged());
}

// A writer that truncates in place rather than renaming (an older build in
// another process) is noticed by size and time as well.
TEST_F(Banks, InPlaceRewriteByAnotherProcessIsNoticed)
{
    PresetTestFolder::Write(path, Entry("A", Values(kCd)));
    banks.LoadUserPresets();
    PresetTestFolder::Write(path, Entry("A", Values(kCd)) + Entry("Theirs", Values(kDefault)));
    EXPECT_FALSE(banks.IsUserPresetFileUnchanged());
    ASSERT_TRUE(banks.SaveAsNewPreset("Ours").ok);
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"A", "Ours", "Theirs"}));
}

// An import that could not take every entry is done for the rest: the user
// hears how many came in and what the others cost. One that took none, and
// the user preset file itself (which would come in twice), fail and change
// nothing.
TEST_F(Banks, ImportAppendsConvertsAndSavesExportWritesTheSameText)
{
    PresetTestFolder::Write(path, Entry("Mine", Values(kCd)));
    banks.LoadUserPresets();
    const std::string import = folder.Path("import.txt");
    PresetTestFolder::Write(import, Entry("Old", {1, 1, -9, 200, -1, 1, 20, 4}, "Brimline 5") +
                                        Entry("Cut", {1, 2}) + "oops\n" +
                                        Entry("Theirs", {1}, "Someone Else") + Entry("After", {}));
    const KoPresetResult r = banks.ImportUserPresets(import);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "3 presets were imported; 1 preset could not be read from " + import +
                             ":\nunknown command 'oops', line 6\npreset \"Theirs\" is for "
                             "'Someone Else', which no preset list takes, line 7");
    const std::vector<std::string> imported = {"Mine", "Old", "Cut", "After"};
    EXPECT_EQ(UserNames(main), imported);
    EXPECT_EQ(main.GetUserList()[1]->values[8], 0.0f); // converted: the last two off
    EXPECT_EQ(main.GetUserList()[1]->values[9], 0.0f);
    EXPECT_EQ(main.GetUserList()[2]->values[2], -6.0f); // short: the rest from Default
    EXPECT_EQ(banks.saves, 1);
    Other other(path);
    EXPECT_EQ(UserNames(other.main), UserNames(main));

    // Again: its presets come in a second time.
    ASSERT_TRUE(banks.ImportUserPresets(import).ok);
    EXPECT_EQ(UserNames(main),
              (std::vector<std::string>{"Mine", "Old", "Cut", "After", "Old", "Cut", "After"}));
    EXPECT_EQ(banks.saves, 2);

    // Nothing read, nothing written.
    const std::string before = PresetTestFolder::Read(path);
    const std::string link = folder.Path("link.txt");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    const std::string none = folder.Path("none.txt");
    const std::string empty = folder.Path("empty.txt");
    PresetTestFolder::Write(empty, "; nothing here\n");
    const std::string foreign = folder.Path("foreign.txt");
    PresetTestFolder::Write(foreign, Entry("Theirs", {1}, "Someone Else"));
    const struct
    {
        std::string file;
        const char* words;
    } failures[] = {
        {none, "cannot read"},
        {empty, "holds no presets; nothing was imported"},
        {foreign, "1 preset could not be read from"},
        {path, "is the user preset file itself"},
        {link, "is the user preset file itself"},
    };
    for (const auto& f : failures)
    {
        SCOPED_TRACE(f.file);
        const KoPresetResult failed = banks.ImportUserPresets(f.file);
        EXPECT_FALSE(failed.ok);
        EXPECT_NE(failed.message.find(f.words), std::string::npos) << failed.message;
        EXPECT_EQ(main.GetNumUser(), 7);
        EXPECT_EQ(banks.saves, 2);
        EXPECT_EQ(PresetTestFolder::Read(path), before);
    }

    const std::string exported = folder.Path("export.txt");
    ASSERT_TRUE(banks.ExportUserPresets(exported).ok);
    EXPECT_EQ(PresetTestFolder::Read(exported), PresetTestFolder::Read(path));
    EXPECT_EQ(banks.saves, 2); // no broadcast
    const KoPresetResult bad = banks.ExportUserPresets(folder.Path("no/such/x.txt"));
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.message.find("cannot write"), std::string::npos);
}

// A group that shares the main group's list holds no presets of its own:
// an import counts what came in once, and one that brought nothing takes
// back nothing of the shared list.
TEST_F(Banks, ImportCountsASharedListOnce)
{
    KoPresetMgr first{gKoRi6Def};
    KoPresetMgr sharing{gKoRi6Def};
    sharing.shared = true;
    sharing.sharedWith = &first;
    TestBanks two;
    two.AddGroup(&first);
    two.AddGroup(&sharing);
    two.SetUserPresetPath(path);
    PresetTestFolder::Write(path, Entry("Mine", Values(kCd)));
    two.LoadUserPresets();
    const std::string import = folder.Path("import.txt");
    PresetTestFolder::Write(import,
                            Entry("New", Values(kDefault)) + Entry("Theirs", {1}, "Someone Else"));
    const KoPresetResult r = two.ImportUserPresets(import);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message.rfind("1 preset was imported; ", 0), 0u) << r.message;
    EXPECT_EQ(UserNames(sharing), (std::vector<std::string>{"Mine", "New"}));

    PresetTestFolder::Write(import, Entry("Theirs", {1}, "Someone Else"));
    EXPECT_FALSE(two.ImportUserPresets(import).ok);
    EXPECT_EQ(UserNames(first), (std::vector<std::string>{"Mine", "New"}));
}

TEST_F(Banks, ManagerResultReplacesTheListClampsAndRematches)
{
    PresetTestFolder::Write(path, Entry("A", Values(kDefault)) + Entry("B", Values(kCd)));
    banks.LoadUserPresets();
    main.SelectPreset(7); // B
    std::vector<p_tag*> list;
    ASSERT_TRUE(banks.CopyUserPresets(&list));
    ASSERT_EQ(list.size(), 2u);
    PresetFree(list[1]);
    list.pop_back();
    PresetSetName(list[0], "A2");
    ASSERT_TRUE(banks.ReplaceUserPresets(&list).ok);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(UserNames(main), std::vector<std::string>{"A2"});
    // Index 7 is gone: clamped to 6 (A2, the Default values), and the bank
    // still holds B's values, which CD Mastering matches.
    EXPECT_STREQ(main.name, "CD Mastering");
    EXPECT_EQ(main.curPreset, 1);
    EXPECT_EQ(PresetTestFolder::Read(path), File({Entry("A2", Values(kDefault))}));
}

// Another editor of the process saved while the Preset Manager was open, and
// this editor read the file again: OK keeps that save's changes.
TEST_F(Banks, ManagerResultKeepsWhatAnotherEditorSavedMeanwhile)
{
    PresetTestFolder::Write(path, Entry("A", Values(kDefault)) + Entry("B", Values(kCd)) +
                                      Entry("C", Values(kCd)));
    banks.LoadUserPresets();
    std::vector<p_tag*> list;
    std::vector<std::string> base;
    ASSERT_TRUE(banks.CopyUserPresets(&list, &base));
    ASSERT_EQ(base.size(), 3u);

    // Meanwhile: the other editor removes B and adds D and E; the change
    // message makes this one read the file again.
    Other other(path);
    std::vector<p_tag*> theirs;
    ASSERT_TRUE(other.banks.CopyUserPresets(&theirs));
    PresetFree(theirs[1]);
    theirs.erase(theirs.begin() + 1);
    ASSERT_TRUE(other.banks.ReplaceUserPresets(&theirs).ok);
    ASSERT_TRUE(other.banks.SaveAsNewPreset("D").ok);
    ASSERT_TRUE(other.banks.SaveAsNewPreset("E").ok);
    banks.LoadUserPresets();

    // In the window: C moved to the top, A renamed, B left as it was.
    std::swap(list[0], list[2]);
    PresetSetName(list[2], "A2");
    ASSERT_TRUE(banks.ReplaceUserPresets(&list, &base).ok);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"C", "A2", "D", "E"}))
        << "B, removed by the other editor, stays removed";
    Other fresh(path);
    EXPECT_EQ(UserNames(fresh.main), UserNames(main));

    // Nothing changed elsewhere: the working copy is the list as it stands.
    ASSERT_TRUE(banks.CopyUserPresets(&list, &base));
    PresetFree(list[3]);
    list.pop_back();
    ASSERT_TRUE(banks.ReplaceUserPresets(&list, &base).ok);
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"C", "A2", "D"}));
}

//==============================================================================
// Damaged files, locks and limits

namespace
{
// The entry "Bad" with one piece of its text replaced.
std::string Damaged(const std::string& from, const std::string& to)
{
    std::string e = Entry("Bad", Values(kCd));
    e.replace(e.find(from), from.size(), to);
    return e;
}

std::string WithLineEnd(const std::string& text, const char* end)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string(end) : std::string(1, c);
    return out;
}

// The text as a Windows editor saves "Unicode": UTF-16, low byte first.
std::string Utf16(const std::string& text)
{
    std::string out = "\xFF\xFE";
    for (char c : text)
        out += std::string(1, c) + '\0';
    return out;
}

// The files in the folder whose names start with prefix.
std::vector<std::string> Starting(const PresetTestFolder& folder, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& n : folder.Names())
        if (n.rfind(prefix, 0) == 0)
            found.push_back(n);
    return found;
}

// Writes presets "<who> 0" .. "<who> n-1" one save each. A save that finds
// the lock held too long fails and changes nothing, so it is tried again.
void SaveMany(KoPresetBanks& banks, const std::string& who, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const std::string name = who + " " + std::to_string(i);
        for (int tries = 0; tries < 20 && !banks.SaveAsNewPreset(name.c_str()).ok; ++tries)
            ;
        ::usleep(500); // room for the other program to take the lock
    }
}

void SaveUntilDone(KoPresetBanks& banks)
{
    for (int tries = 0; tries < 20 && !banks.SaveUserPresets().ok; ++tries)
        ;
}

// The window between the check of the file's identity and the rename, made
// wide enough to be hit nearly every time.
int PauseBeforeRename(PresetFileStep step, const char*)
{
    static int n = 0;
    if (step == PresetFileStep::Rename)
        ::usleep((useconds_t)(1000 * (++n % 4)));
    return 0;
}
} // namespace

// One damaged entry costs only itself: the entries after it are read, the
// values of none are shifted or left to the defaults, each damage is logged
// with its line, and the save that moves the file to its backup says, once,
// how many presets it keeps there (or from which line on the file could
// not be read at all).
TEST_F(Banks, DamagedEntriesCostOnlyThemselvesAndTheSaveTellsOnce)
{
    const std::string a = Entry("A", Values(kCd));
    const std::string b = Entry("B", Values(kDefault));
    struct Case
    {
        const char* what;
        std::string text;
        int errors;        // lines logged
        int line;          // of the first damage
        const char* words; // what the save says; nullptr: nothing
    };
    const char* one = "1 preset could not be read";
    const char* two = "2 presets could not be read";
    const std::string ours = File({a, b});
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + a + b, 0, 0, nullptr},
        {"Windows editor", WithLineEnd("\xEF\xBB\xBF" + a + b, "\r\n"), 0, 0, nullptr},
        {"old Mac editor", WithLineEnd(a + b, "\r"), 0, 0, nullptr},
        {"NUL in a name", a + Damaged("Bad", std::string("B\0ad", 4)) + b, 1, 4, one},
        {"NUL in a count",
         a +
             Damaged("= 10", std::string("= 1\0"
                                         "0",
                                         5)) +
             b,
         1, 4, one},
        {"stray line", a + "a note without its semicolon\n" + b, 1, 4,
         "holds lines that are not presets"},
        {"quote in a name", a + Damaged("Bad", "B\"a\"d") + b, 1, 4, one},
        {"plus sign", a + Damaged("-6", "+6") + b, 1, 5, one},
        {"two minus signs", a + Damaged("-6", "--6") + b, 1, 5, one},
        {"two points", a + Damaged("-0.1", "-0..1") + b, 1, 5, one},
        {"nan", a + Damaged("100", "nan") + b, 1, 5, one},
        {"hexadecimal", a + Damaged("16", "0x10") + b, 1, 6, one},
        {"decimal comma", a + Damaged("-0.1", "-0,1") + b, 1, 5, one},
        {"word among values", a + Damaged(" 3 ", " loud ") + b, 1, 6, one},
        {"two in a row", a + Damaged("-6", "+6") + "stray\n" + Damaged("Bad", "B\"ad") + b, 2, 5,
         two},
        {"value line lost", a + Damaged("1 1 -6 100 -0.1 1\n", "") + b, 1, 4, one},
        {"header swallowed a value line", a + Damaged("= 10\n", "= 10") + b, 1, 4, one},
        {"one value lost", a + Damaged("16 3", "16") + b, 1, 4, one},
        {"value split by a blank", a + Damaged("100", "10 0") + b, 1, 6, one},
        {"value line twice", a + Damaged("16 3 0 1\n", "16 3 0 1\n16 3 0 1\n") + b, 1, 7, one},
        {"entries run together", a + Damaged("16 3 0 1\n", "16 3 0 1") + Damaged("", "") + b, 1, 6,
         two},
        {"plug with a trailing blank", a + Damaged("Brimline 6,", "Brimline 6 ,") + b, 1, 4, one},
        {"plug in another case", a + Damaged("Brimline 6,", "brimline 6,") + b, 1, 4, one},
        {"plug missing", a + Damaged("plug = Brimline 6, ", "") + b, 1, 4, one},
        {"file cut in a header", a + b + "preset name = \"C\", plug = Brim", 1, 7, one},
        {"file cut a few bytes into a header", a + b + "pres", 1, 7, one},
        {"file cut before the last line end", a + b + Damaged("0 1\n", "0 1"), 1, 9, one},
        {"UTF-16 after the presets", a + b + Utf16(Entry("C", Values(kCd))), 1, 7,
         "could not be read from line 7 on"},
        {"a key twice", a + Damaged("version = 617", "version = 617, version = 617") + b, 1, 4,
         one},
        {"numparam missing", a + Damaged(", numparam = 10", "") + b, 1, 4, one},
        {"version missing", a + Damaged("version = 617, ", "") + b, 1, 4, one},
        {"a header of no keys",
         a + Damaged("name = \"Bad\", plug = Brimline 6, version = 617, numparam = 10", "") + b, 1,
         4, one},
        {"ours", File({a, b}), 0, 0, nullptr},
        {"ours, old Mac line ends", WithLineEnd(File({a, b}), "\r"), 0, 0, nullptr},
        {"ours, cut at an entry's end", ours.substr(0, ours.rfind(';')), 1, 7,
         "was cut short: it ends at line 7 without its last line"},
        {"ours, cut inside its last line", ours.substr(0, ours.size() - 4), 1, 8,
         "was cut short: it ends at line 8"},
    };
    LogCapture capture;
    gKoLogLevel = 1;
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        capture.lines.clear();
        const std::string file = folder.Path("case" + std::to_string(++n) + ".txt");
        PresetTestFolder::Write(file, c.text);
        main.ClearUserList();
        banks.SetUserPresetPath(file);
        banks.LoadUserPresets();
        ASSERT_EQ(UserNames(main), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(
            std::vector<float>(main.GetUserList()[0]->values, main.GetUserList()[0]->values + 10),
            Values(kCd));
        EXPECT_EQ(
            std::vector<float>(main.GetUserList()[1]->values, main.GetUserList()[1]->values + 10),
            Values(kDefault));
        EXPECT_EQ(CountLines(capture.lines, "error reading preset file " + file), c.errors);
        if (c.errors > 0)
        {
            EXPECT_EQ(CountLines(capture.lines, ", line " + std::to_string(c.line)), 1);
        }

        const KoPresetResult saved = banks.SaveUserPresets();
        ASSERT_TRUE(saved.ok) << saved.message;
        EXPECT_EQ(PresetTestFolder::Read(file), File({a, b}));
        const auto backups = Starting(folder, "case" + std::to_string(n) + " backup ");
        if (c.words == nullptr)
        {
            EXPECT_TRUE(saved.message.empty()) << saved.message;
            EXPECT_TRUE(backups.empty());
            continue;
        }
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(PresetTestFolder::Read(folder.Path(backups[0])), c.text);
        EXPECT_NE(saved.message.find(c.words), std::string::npos) << saved.message;
        EXPECT_NE(saved.message.find(folder.Path(backups[0])), std::string::npos) << saved.message;
        EXPECT_TRUE(banks.SaveUserPresets().message.empty()); // once
    }
}

// Two programs saving the one file at once: each holds the lock from reading
// the file to the rename, so each merge sees the other's last write, and no
// preset of either is lost, from the file or from a list. The lock lies
// beside the file the rename replaces, so programs that reach the file
// through symbolic links from two folders share it too. A lock file that a
// third party removes or replaces meanwhile (by hand, a cleaning tool) is no
// lock: a save that finds its lock gone before the rename starts again.
TEST_F(Banks, TwoProgramsSavingAtOnceLoseNothing)
{
    constexpr int kEach = 40;
    std::filesystem::create_directories(folder.dir / "a");
    std::filesystem::create_directories(folder.dir / "b");
    const std::string linkA = folder.Path("a/Brimline 6 Presets.txt");
    const std::string linkB = folder.Path("b/Brimline 6 Presets.txt");
    ASSERT_EQ(::symlink(path.c_str(), linkA.c_str()), 0);
    ASSERT_EQ(
        ::symlink(("../" + std::filesystem::path(path).filename().string()).c_str(), linkB.c_str()),
        0);
    enum Trouble
    {
        kNone,
        kLockRemoved,
        kLockReplaced,
    };
    const struct
    {
        const char* what;
        std::string mine, theirs;
        Trouble trouble;
    } cases[] = {
        {"one path", path, path, kNone},
        {"two links", linkA, linkB, kNone},
        {"the lock removed meanwhile", path, path, kLockRemoved},
        {"the lock replaced meanwhile", path, path, kLockReplaced},
    };
    PresetFileSetFaultHook(PauseBeforeRename);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        const std::string childList = folder.Path("child-list");
        std::filesystem::remove(childList);
        int done[2], go[2];
        ASSERT_EQ(::pipe(done), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0)
        {
            // The other program: its own preset state on the same file.
            int rc = 1;
            {
                Other other(c.theirs);
                SaveMany(other.banks, "child", kEach);
                char byte = 1;
                if (::write(done[1], &byte, 1) == 1 && ::read(go[0], &byte, 1) == 1)
                {
                    SaveUntilDone(other.banks);
                    std::ofstream out(childList);
                    for (const auto& name : UserNames(other.main))
                        out << name << "\n";
                    rc = out.good() ? 0 : 1;
                }
            }
            ::_exit(rc);
        }
        std::atomic<bool> stop{false};
        std::thread third(
            [&]
            {
                const std::string lock = path + ".lock";
                const std::string fresh = path + ".lock.new";
                while (c.trouble != kNone && !stop)
                {
                    if (c.trouble == kLockRemoved)
                        ::unlink(lock.c_str());
                    else
                    {
                        PresetTestFolder::Write(fresh, "");
                        ::rename(fresh.c_str(), lock.c_str());
                    }
                    ::usleep(10000);
                }
            });
        // Stopped however the case ends: a failed check must not leave the
        // thread running, which would end the whole program.
        struct Join
        {
            std::atomic<bool>& stop;
            std::thread& thread;
            void now()
            {
                stop = true;
                if (thread.joinable())
                    thread.join();
            }
            ~Join() { now(); }
        } join{stop, third};
        Other mine(c.mine);
        SaveMany(mine.banks, "parent", kEach);
        char byte = 0;
        ASSERT_EQ(::read(done[0], &byte, 1), 1);
        SaveUntilDone(mine.banks);
        ASSERT_EQ(::write(go[1], &byte, 1), 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        join.now();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (int fd : {done[0], done[1], go[0], go[1]})
            ::close(fd);

        std::vector<std::string> all;
        for (const char* who : {"child", "parent"})
            for (int i = 0; i < kEach; ++i)
                all.push_back(std::string(who) + " " + std::to_string(i));
        std::sort(all.begin(), all.end());
        const auto sorted = [](std::vector<std::string> v)
        {
            std::sort(v.begin(), v.end());
            return v;
        };
        Other fresh(path);
        EXPECT_EQ(sorted(UserNames(fresh.main)), all) << "the file";
        EXPECT_EQ(sorted(UserNames(mine.main)), all) << "this program's list";
        std::vector<std::string> theirs;
        std::ifstream in(childList);
        for (std::string line; std::getline(in, line);)
            theirs.push_back(line);
        EXPECT_EQ(sorted(theirs), all) << "the other program's list";
    }
    EXPECT_FALSE(std::filesystem::exists(linkA + ".lock"));
    EXPECT_TRUE(std::filesystem::is_symlink(linkA));
}

// A lock the save cannot take: another program holding it past the wait, or
// something that is not a plain file in its place (a pipe would block the
// save for ever). The save fails without waiting longer, names the lock
// file and changes nothing; trying again saves it.
TEST_F(Banks, SaveFailsNamingTheLockFileItCannotTake)
{
    const std::string lock = path + ".lock";
    const struct
    {
        const char* what;
        const char* words;
    } cases[] = {
        {"held too long", "another program is saving"},
        {"a pipe", "it is not a plain file"},
        {"a folder", "Is a directory"},
        // A lock through a link to the preset file would lock the file that
        // the rename replaces: no lock at all.
        {"a link to the preset file", "it is a symbolic link"},
        {"a link to nowhere", "it is a symbolic link"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder.dir);
        std::filesystem::create_directories(folder.dir);
        PresetTestFolder::Write(path, Entry("Keep", Values(kCd)));
        main.ClearUserList();
        banks.LoadUserPresets();
        int fd = -1;
        if (std::strcmp(c.what, "held too long") == 0)
        {
            fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        }
        else if (std::strcmp(c.what, "a pipe") == 0)
        {
            ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0);
        }
        else if (std::strcmp(c.what, "a link to the preset file") == 0)
        {
            ASSERT_EQ(::symlink(path.c_str(), lock.c_str()), 0);
        }
        else if (std::strcmp(c.what, "a link to nowhere") == 0)
        {
            ASSERT_EQ(::symlink(folder.Path("gone").c_str(), lock.c_str()), 0);
        }
        else
        {
            ASSERT_TRUE(std::filesystem::create_directory(lock));
        }
        const KoPresetResult r = banks.SaveAsNewPreset("Waited");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find(c.words), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(lock), std::string::npos) << r.message;
        EXPECT_EQ(PresetTestFolder::Read(path), Entry("Keep", Values(kCd)));
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Brimline 6 Presets.txt",
                                                            "Brimline 6 Presets.txt.lock"}));

        if (fd >= 0)
            ::close(fd);
        else
            std::filesystem::remove(lock);
        ASSERT_TRUE(banks.SaveAsNewPreset("Waited").ok);
        Other other(path);
        EXPECT_EQ(UserNames(other.main), (std::vector<std::string>{"Keep", "Waited"}));
    }
}

// A damaged file that may not be replaced: every save is refused, and none
// leaves a backup behind (each would be a copy of the whole file).
TEST_F(Banks, RefusedSaveKeepsNoBackup)
{
    const std::string broken = Entry("One", Values(kCd)) + "1 2 3\n";
    PresetTestFolder::Write(path, broken);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    banks.LoadUserPresets();
    for (int i = 0; i < 3; ++i)
    {
        const KoPresetResult r = banks.SaveAsNewPreset("New");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find("Permission denied"), std::string::npos) << r.message;
    }
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"Brimline 6 Presets.txt", "Brimline 6 Presets.txt.lock"}));
    EXPECT_EQ(PresetTestFolder::Read(path), broken);
}

// The reader takes at most kPresetFileMaxSize bytes: an import or a save that
// would write more fails, and the file and the lists stay as they were, so
// that the file can still be read.
TEST_F(Banks, NothingIsWrittenBeyondWhatTheReaderTakes)
{
    const std::string big(34 << 20, 'b');
    const std::string old = Entry(big.c_str(), Values(kCd));
    PresetTestFolder::Write(path, old);
    banks.LoadUserPresets();
    ASSERT_EQ(main.GetNumUser(), 1);
    const std::string more(31 << 20, 'm');
    const std::string import = folder.Path("import.txt");
    PresetTestFolder::Write(import, Entry(more.c_str(), Values(kCd)));

    KoPresetResult r = banks.ImportUserPresets(import);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("too large for one preset file (66 MB, at most 64 MB)"),
              std::string::npos)
        << r.message.substr(0, 300);
    EXPECT_EQ(main.GetNumUser(), 1);
    r = banks.SaveAsNewPreset(more.c_str());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(main.GetNumUser(), 1);
    EXPECT_EQ(main.curPreset, 0);
    EXPECT_TRUE(PresetTestFolder::Read(path) == old);
    Other other(path);
    EXPECT_EQ(other.main.GetNumUser(), 1);
}

// A save killed half-way leaves its temporary file; the next save removes
// those of writers that no longer run on this machine, and no other file.
TEST_F(Banks, SaveRemovesTemporaryFilesOfDeadWriters)
{
    const pid_t dead = ::fork();
    ASSERT_NE(dead, -1);
    if (dead == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof(host) - 1), 0);
    const std::string me = std::to_string(::getpid());
    const std::string gone = std::to_string(dead);
    const std::string name = "Brimline 6 Presets.txt";
    const std::vector<std::string> removed = {
        name + ".tmp-" + host + "-" + gone + "-0",
        name + ".tmp-" + gone + "-3", // an older build's name, without the host
    };
    const std::vector<std::string> kept = {
        name + ".tmp-" + host + "-" + me + "-999999", // a writer still running
        name + ".tmp-elsewhere-" + gone + "-0",       // another machine's
        "Other.txt.tmp-" + std::string(host) + "-" + gone + "-0",
        name + ".tmp-notes",
    };
    for (const auto& n : removed)
        PresetTestFolder::Write(folder.Path(n), "half");
    for (const auto& n : kept)
        PresetTestFolder::Write(folder.Path(n), "half");
    banks.LoadUserPresets();
    ASSERT_TRUE(banks.SaveAsNewPreset("New").ok);
    for (const auto& n : removed)
        EXPECT_FALSE(std::filesystem::exists(folder.Path(n))) << n;
    for (const auto& n : kept)
        EXPECT_TRUE(std::filesystem::exists(folder.Path(n))) << n;
}

//==============================================================================
// Commands that fail, and commands on a file that others changed

namespace
{
// The other program's save: a whole new file renamed over the old one.
void WriteAsAnotherProgram(const std::string& path, const std::string& text)
{
    ASSERT_EQ(PresetFileWriteAtomic(path, text), 0);
}

std::vector<std::string> NamesInFile(const std::string& path)
{
    KoPresetMgr g{gKoRi6Def};
    TestBanks reader;
    reader.AddGroup(&g);
    reader.SetUserPresetPath(path);
    reader.LoadUserPresets();
    return UserNames(g);
}

// A preset manager session: copy, one change, OK.
KoPresetResult Manage(KoPresetBanks& banks, void (*change)(std::vector<p_tag*>&))
{
    std::vector<p_tag*> list;
    std::vector<std::string> base;
    EXPECT_TRUE(banks.CopyUserPresets(&list, &base));
    change(list);
    return banks.ReplaceUserPresets(&list, &base);
}
} // namespace

// "Nothing was saved, try again" holds in memory too: whatever kept the file
// from being written, the lists, the current preset and the names are as
// the file holds them, and trying again makes the change once.
TEST_F(Banks, FailedCommandsTakeTheirChangeBack)
{
    const std::string import = folder.Path("import.txt");
    PresetTestFolder::Write(import, Entry("Imported", Values(kCd)));
    const std::string start = File({Entry("Keep", Values(kCd)), Entry("Other", Values(kDefault))});
    struct Command
    {
        const char* what;
        std::function<KoPresetResult(TestBanks&)> run;
        std::vector<std::string> after; // the names once it is done
        bool withLock;                  // also tried against a held lock (2 s each)
    };
    const Command commands[] = {
        {"Save As",
         [](TestBanks& b) { return b.SaveAsNewPreset("New"); },
         {"Keep", "Other", "New"},
         true},
        {"Save", [](TestBanks& b) { return b.SaveCurrentPreset(); }, {"Keep", "Other"}, false},
        {"Import",
         [&](TestBanks& b) { return b.ImportUserPresets(import); },
         {"Keep", "Other", "Imported"},
         false},
        {"Rename",
         [](TestBanks& b)
         { return Manage(b, [](std::vector<p_tag*>& l) { PresetSetName(l[0], "Renamed"); }); },
         {"Renamed", "Other"},
         true},
        {"Delete",
         [](TestBanks& b)
         {
             return Manage(b,
                           [](std::vector<p_tag*>& l)
                           {
                               PresetFree(l[0]);
                               l.erase(l.begin());
                           });
         },
         {"Other"},
         false},
        {"Reorder",
         [](TestBanks& b)
         { return Manage(b, [](std::vector<p_tag*>& l) { std::swap(l[0], l[1]); }); },
         {"Other", "Keep"},
         false},
    };
    enum Failure
    {
        kDiskFull,
        kWriteProtected,
        kLockHeld
    };
    for (const Command& c : commands)
        for (const Failure f : {kDiskFull, kWriteProtected, kLockHeld})
        {
            if (f == kLockHeld && !c.withLock)
                continue;
            SCOPED_TRACE(std::string(c.what) + ", failure " + std::to_string(f));
            std::filesystem::remove(path);
            PresetTestFolder::Write(path, start);
            main.ClearUserList();
            banks.LoadUserPresets();
            main.SelectPreset(main.GetNumFactory()); // Keep, then changed: Save applies
            banks.Change(2, -11);
            main.UpdatePresetName();
            ASSERT_STREQ(main.name, "Keep*");
            const int cur = main.curPreset;

            int lockFd = -1;
            if (f == kDiskFull)
                PresetFileSetFaultHook([](PresetFileStep step, const char*)
                                       { return step == PresetFileStep::Write ? ENOSPC : 0; });
            else if (f == kWriteProtected)
                ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
            else
            {
                lockFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
                ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);
            }
            EXPECT_FALSE(c.run(banks).ok);
            PresetFileSetFaultHook(nullptr);
            ::chmod(path.c_str(), 0644);
            if (lockFd >= 0)
                ::close(lockFd);

            EXPECT_EQ(PresetTestFolder::Read(path), start);
            EXPECT_EQ(UserNames(main), (std::vector<std::string>{"Keep", "Other"}));
            EXPECT_EQ(main.GetUserList()[0]->values[2], -6.0f);
            EXPECT_EQ(main.curPreset, cur);
            EXPECT_STREQ(main.name, "Keep*");
            EXPECT_STREQ(banks.GetCurBank()->name, "Keep*");
            ASSERT_TRUE(banks.SaveUserPresets().ok);
            EXPECT_EQ(PresetTestFolder::Read(path), start) << "a later save writes none of it";

            ASSERT_TRUE(c.run(banks).ok);
            EXPECT_EQ(NamesInFile(path), c.after);
            EXPECT_EQ(UserNames(main), c.after);
        }
}

// A file cut short in place (a crash, a full disk, a sync tool, a hand
// edit) lacks presets nobody removed: the next save keeps every preset this
// program holds, and so does reading it before a command, also when another
// program saved the file last; the save keeps the cut file as a backup and
// says so. A file another program wrote whole without the last presets
// removes them, also one written by hand with old Mac line ends.
TEST_F(Banks, AFileCutShortCostsNoneOfThisProgramsPresets)
{
    std::vector<std::string> entries, all;
    for (int i = 0; i < 10; ++i)
    {
        all.push_back("P" + std::to_string(i));
        entries.push_back(Entry(all.back().c_str(), Values(i % 2 ? kCd : kDefault)));
    }
    const std::string full = File(entries);
    const std::vector<std::string> firstFive(entries.begin(), entries.begin() + 5);
    // Where P5's entry starts in the file as it is.
    const auto p5 = [&]
    { return (off_t)PresetTestFolder::Read(path).find("preset name = \"P5\""); };
    auto plus = [](std::vector<std::string> names)
    {
        names.push_back("New");
        return names;
    };
    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> want;
        bool afterAnotherSave; // another program saved E before the change
        bool told;             // the save keeps a backup and says so
        const char* words = "";
    };
    const Case cases[] = {
        {"cut at an entry's start", [&] { ASSERT_EQ(::truncate(path.c_str(), p5()), 0); },
         plus(all), false, true},
        {"cut inside a value line", [&] { ASSERT_EQ(::truncate(path.c_str(), p5() - 5), 0); },
         plus(all), false, true},
        {"cut inside a header", [&] { ASSERT_EQ(::truncate(path.c_str(), p5() + 12), 0); },
         plus(all), false, true},
        {"cut to nothing", [&] { ASSERT_EQ(::truncate(path.c_str(), 0), 0); }, plus(all), false,
         false, "was found empty, cut short"},
        {"cut at an entry's start after another program's save",
         [&] { ASSERT_EQ(::truncate(path.c_str(), p5()), 0); }, plus(all), true, true},
        {"cut inside an entry after another program's save",
         [&] { ASSERT_EQ(::truncate(path.c_str(), p5() + 90), 0); }, plus(all), true, true},
        {"cut to nothing after another program's save",
         [&] { ASSERT_EQ(::truncate(path.c_str(), 0), 0); }, plus(all), true, false,
         "was found empty, cut short: no preset was taken as removed"},
        {"another program removed the last five",
         [&] { WriteAsAnotherProgram(path, File(firstFive)); },
         plus({all.begin(), all.begin() + 5}), false, false},
        {"the last five removed by hand, old Mac line ends",
         [&]
         {
             std::string text;
             for (const auto& e : firstFive)
                 text += e;
             WriteAsAnotherProgram(path, WithLineEnd(text, "\r"));
         },
         plus({all.begin(), all.begin() + 5}), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder.dir);
        std::filesystem::create_directories(folder.dir);
        PresetTestFolder::Write(path, full);
        main.ClearUserList();
        banks.LoadUserPresets();
        Other other(path);
        if (c.afterAnotherSave)
        {
            ASSERT_TRUE(other.banks.SaveAsNewPreset("E").ok);
        }
        c.change();
        banks.RefreshUserPresets();
        if (c.want.size() > 6)
        {
            EXPECT_EQ(UserNames(main), all) << "read before a command";
        }
        const KoPresetResult saved = banks.SaveAsNewPreset("New");
        ASSERT_TRUE(saved.ok) << saved.message;
        EXPECT_EQ(NamesInFile(path), c.want);
        EXPECT_EQ(UserNames(main), c.want);
        EXPECT_EQ(Starting(folder, "Brimline 6 Presets backup ").size(), c.told ? 1u : 0u);
        EXPECT_EQ(saved.message.find("The file as it was is kept in ") != std::string::npos, c.told)
            << saved.message;
        EXPECT_NE(saved.message.find(c.words), std::string::npos) << saved.message;

        // The other program's next save takes this one's presets in too.
        ASSERT_TRUE(other.banks.SaveUserPresets().ok);
        EXPECT_EQ(NamesInFile(path), c.want);
    }
}

namespace
{
// What the file system does when it gives a new file the inode number of
// one just removed: the bytes path holds now go into the old file that
// keep still names (a second link, made when the other program read it),
// which then takes path's place.
void IntoTheOldInode(const std::string& path, const std::string& keep)
{
    PresetTestFolder::Write(keep, PresetTestFolder::Read(path));
    ASSERT_EQ(::rename(keep.c_str(), path.c_str()), 0);
}

// Puts a modification time back, as cp -p, touch -r and rsync -t do.
void SetTime(const std::string& path, const PresetFileId& seen)
{
    const timespec mtime{(time_t)seen.mtimeSec, (long)seen.mtimeNsec};
    const timespec times[2] = {mtime, mtime};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The other program saves its current preset with value v as Threshold.
void SaveThreshold(KoPresetBanks& banks, KoPresetMgr& main, float v)
{
    banks.SetEditParam(2, v, true);
    main.needsNameUpdate = true;
    main.UpdatePresetName();
    ASSERT_TRUE(banks.SaveCurrentPreset().ok);
}
} // namespace

// A program knows the file it read by its bytes: another program's save is
// merged, not overwritten, also when the file system gave the new file the
// old one's inode number (ext4 does, often), keeps whole seconds (ext2/3,
// FAT, some network file systems), or a tool put the old time back. Each
// case leaves the file with the device, inode number and (where it says) the
// size and time that the first program saw.
TEST_F(Banks, AnotherProgramsSaveIsKnownByItsBytesNotItsInodeSizeOrTime)
{
    const std::string keep = folder.Path("keep");
    auto p = Values(kDefault);
    const struct
    {
        const char* what;
        std::function<void(Other&, const PresetFileId&)> change;
        bool sameSizeAndTime;
        std::vector<std::string> want; // after this program's Save As "New"
        float threshold;               // P's, as the file holds it then
    } cases[] = {
        {"two deletions, the second file on the first one's inode",
         [&](Other& o, const PresetFileId&)
         {
             ASSERT_TRUE(Manage(o.banks,
                                [](std::vector<p_tag*>& l)
                                {
                                    PresetFree(l.back());
                                    l.pop_back();
                                })
                             .ok);
             ASSERT_TRUE(Manage(o.banks,
                                [](std::vector<p_tag*>& l)
                                {
                                    PresetFree(l.back());
                                    l.pop_back();
                                })
                             .ok);
             IntoTheOldInode(path, keep);
         },
         false,
         {"P", "Q", "New"},
         -6},
        {"two saves of P in one second, the second on the first one's inode",
         [&](Other& o, const PresetFileId& seen)
         {
             o.main.SelectPreset(o.main.GetNumFactory());
             SaveThreshold(o.banks, o.main, -7);
             SaveThreshold(o.banks, o.main, -8);
             IntoTheOldInode(path, keep);
             SetTime(path, seen);
         },
         true,
         {"Q", "C", "D", "New", "P"},
         -8},
        {"a hand edit of the same size that put the old time back",
         [&](Other&, const PresetFileId& seen)
         {
             std::string text = PresetTestFolder::Read(path);
             text.replace(text.find("-6"), 2, "-9");
             PresetTestFolder::Write(path, text); // in place
             SetTime(path, seen);
         },
         true,
         {"Q", "C", "D", "New", "P"},
         -9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder.dir);
        std::filesystem::create_directories(folder.dir);
        PresetTestFolder::Write(path, File({Entry("P", p), Entry("Q", Values(kCd)),
                                            Entry("C", Values(kCd)), Entry("D", Values(kCd))}));
        main.ClearUserList();
        banks.LoadUserPresets();
        const PresetFileId seen = PresetFileStat(path);
        ASSERT_EQ(::link(path.c_str(), keep.c_str()), 0);
        Other other(path);
        c.change(other, seen);
        const PresetFileId now = PresetFileStat(path);
        EXPECT_EQ(now.ino, seen.ino);
        EXPECT_EQ(now == seen, c.sameSizeAndTime);

        EXPECT_FALSE(banks.IsUserPresetFileUnchanged());
        ASSERT_TRUE(banks.SaveAsNewPreset("New").ok);
        EXPECT_EQ(NamesInFile(path), c.want);
        Other fresh(path);
        for (const p_tag* q : fresh.main.GetUserList())
            if (std::strcmp(q->name, "P") == 0)
            {
                EXPECT_EQ(q->values[2], c.threshold);
            }
    }
}

// The case above on a real file system that keeps whole seconds and gives
// inode numbers again (ext2 with 128-byte inodes), where the test may make
// and mount one: this program saves P, the other saves P twice with values
// of the same length, this one saves a new preset.
TEST_F(Banks, AnotherProgramsSaveIsKnownOnAWholeSecondFileSystem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system image takes root";
    const std::string image = folder.Path("ext2.img");
    const std::string mnt = folder.Path("mnt");
    std::filesystem::create_directories(mnt);
    const std::string make = "truncate -s 8M '" + image + "' && mkfs.ext2 -q -F -I 128 '" + image +
                             "' >/dev/null 2>&1 && mount -o loop '" + image + "' '" + mnt +
                             "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "no ext2 image could be made and mounted here (it takes mkfs.ext2, a "
                        "free loop device and the right to mount)";
    struct Unmount
    {
        std::string at;
        ~Unmount() { EXPECT_EQ(std::system(("umount '" + at + "'").c_str()), 0); }
    } unmount{mnt};

    const std::string file = mnt + "/Brimline 6 Presets.txt";
    PresetTestFolder::Write(file, File({Entry("P", Values(kDefault)), Entry("Q", Values(kCd))}));
    banks.SetUserPresetPath(file);
    banks.LoadUserPresets();
    Other other(file);
    main.SelectPreset(main.GetNumFactory());
    SaveThreshold(banks, main, -5);
    const PresetFileId seen = PresetFileStat(file);
    other.main.SelectPreset(other.main.GetNumFactory());
    SaveThreshold(other.banks, other.main, -7);
    SaveThreshold(other.banks, other.main, -8);
    const PresetFileId now = PresetFileStat(file);
    if (now == seen)
        std::printf("the other program's save left inode, size and time as they were\n");

    ASSERT_TRUE(banks.SaveAsNewPreset("New").ok);
    Other fresh(file);
    EXPECT_EQ(UserNames(fresh.main), (std::vector<std::string>{"Q", "New", "P"}));
    EXPECT_EQ(fresh.main.GetUserList()[2]->values[2], -8.0f);
}

// Every program reads the value the saving one holds, nine significant
// digits and all, so neither takes the other's presets for changed ones.
TEST_F(Banks, AValueReadsBackInAnotherProgramAsSaved)
{
    banks.LoadUserPresets();
    const float nine = -12.4999895f; // "%g" would write -12.5
    banks.Change(2, nine);
    ASSERT_TRUE(banks.SaveAsNewPreset("Nine").ok);
    Other other(path);
    ASSERT_EQ(other.main.GetNumUser(), 1);
    EXPECT_EQ(other.main.GetUserList()[0]->values[2], nine);
    other.main.SelectPreset(other.main.GetNumFactory());
    other.main.needsNameUpdate = true;
    other.main.UpdatePresetName();
    EXPECT_STREQ(other.main.name, "Nine");

    ASSERT_TRUE(other.banks.SaveAsNewPreset("Two").ok);
    ASSERT_TRUE(banks.SaveAsNewPreset("Three").ok);
    EXPECT_EQ(NamesInFile(path), (std::vector<std::string>{"Nine", "Three", "Two"}));
}

// A save of a damaged file that fails again and again keeps one backup of
// it, not one per try, and each failure says where it is; another damaged
// content gets a backup of its own.
TEST_F(Banks, FailedSavesOfADamagedFileKeepOneBackupAndSayWhere)
{
    const std::string broken = Entry("One", Values(kCd)) + "garbage\n";
    PresetTestFolder::Write(path, broken);
    banks.LoadUserPresets();
    PresetFileSetFaultHook([](PresetFileStep step, const char*)
                           { return step == PresetFileStep::Rename ? ENOSPC : 0; });
    for (int i = 0; i < 5; ++i)
    {
        const KoPresetResult r = banks.SaveAsNewPreset("New");
        EXPECT_FALSE(r.ok);
        const auto backups = Starting(folder, "Brimline 6 Presets backup ");
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_NE(r.message.find("No space left on device; the file as it was is kept in " +
                                 folder.Path(backups[0])),
                  std::string::npos)
            << r.message;
    }
    PresetFileSetFaultHook(nullptr);
    const KoPresetResult r = banks.SaveAsNewPreset("New");
    ASSERT_TRUE(r.ok);
    const auto backups = Starting(folder, "Brimline 6 Presets backup ");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(PresetTestFolder::Read(folder.Path(backups[0])), broken);
    EXPECT_NE(r.message.find("kept in " + folder.Path(backups[0])), std::string::npos) << r.message;

    PresetTestFolder::Write(path, broken + "more garbage\n");
    ASSERT_TRUE(banks.SaveAsNewPreset("Newer").ok);
    EXPECT_EQ(Starting(folder, "Brimline 6 Presets backup ").size(), 2u);
}

TEST_F(Banks, ExportRefusesTheUserPresetFileHoweverItIsNamed)
{
    const std::string text = Entry("Mine", Values(kCd));
    PresetTestFolder::Write(path, text);
    banks.LoadUserPresets();
    ASSERT_TRUE(banks.SaveAsNewPreset("Also").ok); // makes the lock file
    const auto& dir = folder.dir;
    std::filesystem::create_directories(dir / "sub");
    std::filesystem::create_symlink(path, dir / "link.txt");
    std::filesystem::create_symlink(dir, dir / "sub" / "back");
    std::filesystem::create_hard_link(path, dir / "hard.txt");
    const std::string backup = folder.Path("Brimline 6 Presets backup 2026-01-02 030405.txt");
    PresetTestFolder::Write(backup, text);
    const std::string written = PresetTestFolder::Read(path);

    const std::vector<std::string> refused = {
        path,
        (dir / "sub" / ".." / "Brimline 6 Presets.txt").string(),
        dir.string() + "//Brimline 6 Presets.txt",
        (dir / "sub" / "back" / "Brimline 6 Presets.txt").string(),
        (dir / "link.txt").string(),
        (dir / "hard.txt").string(),
        path + ".lock",
        backup,
        folder.Path("Brimline 6 Presets backup 2026-01-02 030405 2.txt"), // not there yet
    };
    for (const auto& target : refused)
    {
        SCOPED_TRACE(target);
        const KoPresetResult r = banks.ExportUserPresets(target);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find("the user preset file"), std::string::npos) << r.message;
    }
    EXPECT_EQ(PresetTestFolder::Read(path), written);
    EXPECT_EQ(PresetTestFolder::Read(backup), text);
    EXPECT_FALSE(
        std::filesystem::exists(folder.Path("Brimline 6 Presets backup 2026-01-02 030405 2.txt")));

    // Beside it, or under its name elsewhere, is another file.
    for (const auto& target :
         {folder.Path("Export.txt"), (dir / "sub" / "Brimline 6 Presets.txt").string()})
    {
        SCOPED_TRACE(target);
        ASSERT_TRUE(banks.ExportUserPresets(target).ok);
        EXPECT_EQ(PresetTestFolder::Read(target), written);
    }

    // Reached through a link from another folder (a sandboxed host's own
    // config folder), the file keeps its backups beside the link.
    std::filesystem::create_directories(dir / "host");
    const std::string viaLink = (dir / "host" / "Brimline 6 Presets.txt").string();
    std::filesystem::create_symlink(path, viaLink);
    banks.SetUserPresetPath(viaLink);
    const std::string hostBackup =
        (dir / "host" / "Brimline 6 Presets backup 2026-01-02 030405.txt").string();
    PresetTestFolder::Write(hostBackup, text);
    EXPECT_FALSE(banks.ExportUserPresets(hostBackup).ok);
    EXPECT_EQ(PresetTestFolder::Read(hostBackup), text);

    // A user preset file not made yet is refused all the same.
    banks.SetUserPresetPath(folder.Path("sub/New Presets.txt"));
    EXPECT_FALSE(
        banks.ExportUserPresets((dir / "sub" / "back" / "sub" / "New Presets.txt").string()).ok);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("sub/New Presets.txt")));
}

// Another program (another plug-in format in the same host has a change
// broadcast of its own) renamed a preset: a Preset Manager that never heard
// of it renames the preset as the file holds it, leaving one name; one that
// was already open takes the file's change in before Rename acts.
TEST_F(Banks, ARenameByAManagerThatMissedAnotherSaveLeavesOneName)
{
    PresetTestFolder::Write(path, Entry("A", Values(kCd)) + Entry("B", Values(kDefault)));
    banks.LoadUserPresets();
    Other other(path);
    ASSERT_TRUE(Manage(other.banks, [](std::vector<p_tag*>& l) { PresetSetName(l[0], "L"); }).ok);
    ASSERT_TRUE(Manage(banks, [](std::vector<p_tag*>& l) { PresetSetName(l[0], "V"); }).ok);
    EXPECT_EQ(NamesInFile(path), (std::vector<std::string>{"V", "B"}));

    // The window was open before the other program renamed V and added C.
    std::vector<p_tag*> list;
    std::vector<std::string> base;
    ASSERT_TRUE(banks.CopyUserPresets(&list, &base));
    ASSERT_TRUE(Manage(other.banks, [](std::vector<p_tag*>& l) { PresetSetName(l[0], "L2"); }).ok);
    ASSERT_TRUE(other.banks.SaveAsNewPreset("C").ok);
    const p_tag* b = list[1];
    banks.RebaseUserPresets(&list, &base);
    // What the other program changed follows what it left alone.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], b) << "a record the other program kept stays the same record";
    EXPECT_STREQ(list[1]->name, "L2");
    EXPECT_STREQ(list[2]->name, "C");
    PresetSetName(list[1], "V2");
    ASSERT_TRUE(banks.ReplaceUserPresets(&list, &base).ok);
    EXPECT_EQ(NamesInFile(path), (std::vector<std::string>{"B", "V2", "C"}));
}

// After a merge or a read of another program's save, the current preset is
// the one the user chose, wherever it now stands, not another preset with
// the same values; Save writes into it, or fails when it is gone.
TEST_F(Banks, TheCurrentPresetStaysTheOneTheUserChose)
{
    auto values = Values(kDefault);
    values[2] = -11;
    PresetTestFolder::Write(path, Entry("A", Values(kCd)));
    banks.LoadUserPresets();
    Other other(path);

    // The other program removes A and saves "Theirs" with the values this
    // one then saves as "Mine".
    ASSERT_TRUE(Manage(other.banks,
                       [](std::vector<p_tag*>& l)
                       {
                           PresetFree(l[0]);
                           l.clear();
                       })
                    .ok);
    other.banks.Change(2, -11);
    ASSERT_TRUE(other.banks.SaveAsNewPreset("Theirs").ok);
    banks.Change(2, -11);
    ASSERT_TRUE(banks.SaveAsNewPreset("Mine").ok);
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"Mine", "Theirs"}));
    main.UpdatePresetName();
    EXPECT_STREQ(main.name, "Mine");
    EXPECT_EQ(main.curPreset, main.GetNumFactory());

    // The other program puts a preset in front of Mine; this one's Save still
    // writes into Mine.
    ASSERT_TRUE(Manage(other.banks, [](std::vector<p_tag*>& l) { std::swap(l[0], l[1]); }).ok);
    banks.Change(2, -12);
    main.UpdatePresetName();
    ASSERT_TRUE(banks.SaveCurrentPreset().ok);
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"Theirs", "Mine"}));
    EXPECT_EQ(main.GetUserList()[0]->values[2], -11.0f);
    EXPECT_EQ(main.GetUserList()[1]->values[2], -12.0f);
    EXPECT_STREQ(main.name, "Mine");

    // Mine removed by the other program: Save fails and writes nothing.
    other.banks.RefreshUserPresets();
    ASSERT_TRUE(Manage(other.banks,
                       [](std::vector<p_tag*>& l)
                       {
                           PresetFree(l[1]);
                           l.pop_back();
                       })
                    .ok);
    const std::string before = PresetTestFolder::Read(path);
    banks.Change(2, -13);
    main.UpdatePresetName();
    const KoPresetResult r = banks.SaveCurrentPreset();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("\"Mine\" is no longer"), std::string::npos) << r.message;
    EXPECT_EQ(PresetTestFolder::Read(path), before);
}

// The current preset deleted or renamed by another program: once this one
// has read the file again (before a command, or merging it at a save), no
// user preset is current, neither the one now at its index nor one with its
// values, so Save writes into none of them and the menu ticks none.
TEST_F(Banks, ACurrentPresetRemovedElsewhereLeavesNoUserPresetCurrent)
{
    const std::string import = folder.Path("import.txt");
    PresetTestFolder::Write(import, Entry("Imported", Values(kDefault)));
    const struct
    {
        const char* what;
        void (*change)(std::vector<p_tag*>&);
        bool bySave; // read again by the merge of an Import, else before a command
    } cases[] = {
        {"deleted, read before a command",
         [](std::vector<p_tag*>& l)
         {
             PresetFree(l[0]);
             l.erase(l.begin());
         },
         false},
        {"renamed, read before a command",
         [](std::vector<p_tag*>& l) { PresetSetName(l[0], "Renamed"); }, false},
        {"deleted, merged at a save",
         [](std::vector<p_tag*>& l)
         {
             PresetFree(l[0]);
             l.erase(l.begin());
         },
         true},
        {"renamed, merged at a save",
         [](std::vector<p_tag*>& l) { PresetSetName(l[0], "Renamed"); }, true},
    };
    auto values = Values(kCd);
    values[2] = -11; // no factory preset's
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        PresetTestFolder::Write(path, Entry("Mine", values) + Entry("Twin", values) +
                                          Entry("Next", Values(kDefault)));
        main.ClearUserList();
        banks.LoadUserPresets();
        main.SelectPreset(main.GetNumFactory());
        ASSERT_STREQ(main.name, "Mine");
        Other other(path);
        ASSERT_TRUE(Manage(other.banks, c.change).ok);

        if (c.bySave)
            ASSERT_TRUE(banks.ImportUserPresets(import).ok);
        else
            EXPECT_FALSE(banks.RefreshUserPresets());
        main.UpdatePresetName(); // the toolbar's next tick
        EXPECT_LT(main.curPreset, main.GetNumFactory());
        EXPECT_TRUE(main.nameModified);
        EXPECT_STREQ(main.name, "Mine*");
        const std::string before = PresetTestFolder::Read(path);
        banks.Change(2, -13);
        main.UpdatePresetName();
        banks.SaveCurrentPreset();
        EXPECT_EQ(PresetTestFolder::Read(path), before);
    }
}

// A host run by root under sudo, with HOME still the user's, makes the
// preset file and its folders on the first save: they are the user's (the
// owner of the folder they are made in), or every later save by the user
// is refused.
TEST_F(Banks, AFirstSaveByRootLeavesItsFilesToTheFoldersOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    ASSERT_EQ(::chown(folder.dir.c_str(), 4321, 4322), 0);
    const std::string made = folder.Path("Kovaro/Brimline 6/Brimline 6 Presets.txt");
    banks.SetUserPresetPath(made);
    banks.LoadUserPresets();
    ASSERT_TRUE(banks.SaveAsNewPreset("First").ok);
    for (const std::string& p :
         {folder.Path("Kovaro"), folder.Path("Kovaro/Brimline 6"), made, made + ".lock"})
    {
        struct stat st;
        ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
        EXPECT_EQ(st.st_uid, 4321u) << p;
        EXPECT_EQ(st.st_gid, 4322u) << p;
    }
}

// The Preset Manager moves, renames or deletes the current preset while its
// values are unsaved ("Mine*"): afterwards the current preset is the same
// one wherever it now stands, or none when it was deleted, so Save writes
// into it and never into the preset that took its place in the list.
TEST_F(Banks, TheManagerKeepsTheCurrentPresetByIdentity)
{
    auto mine = Values(kDefault);
    mine[2] = -11;
    const struct
    {
        const char* what;
        void (*change)(std::vector<p_tag*>&);
        std::vector<std::string> after; // the file after Save, "" for none
        const char* saved;              // the preset Save writes into
    } cases[] = {
        {"moved down",
         [](std::vector<p_tag*>& l) { std::swap(l[0], l[1]); },
         {"Other", "Mine"},
         "Mine"},
        {"renamed",
         [](std::vector<p_tag*>& l) { PresetSetName(l[0], "Renamed"); },
         {"Renamed", "Other"},
         "Renamed"},
        {"deleted",
         [](std::vector<p_tag*>& l)
         {
             PresetFree(l[0]);
             l.erase(l.begin());
         },
         {"Other"},
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        PresetTestFolder::Write(path, Entry("Mine", mine) + Entry("Other", Values(kDefault)));
        main.ClearUserList();
        banks.LoadUserPresets();
        main.SelectPreset(main.GetNumFactory());
        banks.Change(2, -13);
        main.UpdatePresetName();
        ASSERT_STREQ(main.name, "Mine*");

        ASSERT_TRUE(Manage(banks, c.change).ok);
        main.UpdatePresetName();
        EXPECT_TRUE(main.nameModified);
        if (c.saved == nullptr)
        {
            EXPECT_LT(main.curPreset, main.GetNumFactory());
        }
        banks.SaveCurrentPreset();
        EXPECT_EQ(NamesInFile(path), c.after);
        for (const p_tag* p : main.GetUserList())
        {
            const bool into = c.saved != nullptr && std::strcmp(p->name, c.saved) == 0;
            EXPECT_EQ(p->values[2], into                                 ? -13.0f
                                    : std::strcmp(p->name, "Other") == 0 ? -6.0f
                                                                         : -11.0f)
                << p->name;
        }
    }
}
