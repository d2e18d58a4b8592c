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

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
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
    EXPECT_EQ(PresetTestFolder::Read(path), Entry("Eleven", values));
    EXPECT_TRUE(banks.IsUserPresetFileUnchanged());

    ASSERT_TRUE(banks.SaveAsNewPreset("Eleven").ok); // a twin, never an overwrite
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"Eleven", "Eleven"}));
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
    EXPECT_EQ(folder.Names().size(), 1u);
    EXPECT_EQ(banks.saves, 1);

    // The preset stays in the list; the next save writes it.
    PresetFileSetFaultHook(nullptr);
    ASSERT_TRUE(banks.SaveUserPresets().ok);
    Other other(path);
    EXPECT_EQ(UserNames(other.main), (std::vector<std::string>{"Keep", "Lost?"}));
}

// The presets after a read error are not in the lists, so a save would drop
// them: the file is kept aside first, and a save that cannot keep it does
// not replace it.
TEST_F(Banks, SaveAfterAReadErrorKeepsTheUnreadPresetsInABackup)
{
    const std::string broken = Entry("One", Values(kCd)) + "garbage\n" + Entry("Two", Values(kCd));
    PresetTestFolder::Write(path, broken);
    LogCapture capture;
    gKoLogLevel = 2;
    banks.LoadUserPresets();
    EXPECT_EQ(UserNames(main), std::vector<std::string>{"One"});
    EXPECT_EQ(CountLines(capture.lines, "error reading preset file " + path), 1);
    EXPECT_EQ(CountLines(capture.lines, "unknown command 'garbage', line 4"), 1);
    EXPECT_EQ(PresetTestFolder::Read(path), broken); // reading changes nothing

    PresetFileSetFaultHook([](PresetFileStep step, const char* p)
                           { return std::strstr(p, "backup") != nullptr ? EROFS : 0; });
    EXPECT_FALSE(banks.SaveAsNewPreset("Three").ok);
    EXPECT_EQ(PresetTestFolder::Read(path), broken);

    PresetFileSetFaultHook(nullptr);
    ASSERT_TRUE(banks.SaveUserPresets().ok);
    const auto names = folder.Names(); // the backup sorts first
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0].find(" backup "), std::string::npos) << names[0];
    EXPECT_EQ(PresetTestFolder::Read(folder.Path(names[0])), broken);
    EXPECT_EQ(PresetTestFolder::Read(path),
              Entry("One", Values(kCd)) + Entry("Three", Values(kDefault)));

    // Once rewritten, the file reads whole: no further backups.
    ASSERT_TRUE(banks.SaveUserPresets().ok);
    EXPECT_EQ(folder.Names().size(), 2u);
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
    ASSERT_TRUE(banks.SaveUserPresets().ok);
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

    // The other side removes B and adds D; this side renames C and adds E.
    std::vector<p_tag*> list;
    ASSERT_TRUE(other.banks.CopyUserPresets(&list));
    PresetFree(list[1]);
    list.erase(list.begin() + 1);
    ASSERT_TRUE(other.banks.ReplaceUserPresets(&list).ok);
    ASSERT_TRUE(other.banks.SaveAsNewPreset("D").ok);

    ASSERT_TRUE(banks.CopyUserPresets(&list));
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

TEST_F(Banks, ImportAppendsConvertsAndSavesExportWritesTheSameText)
{
    PresetTestFolder::Write(path, Entry("Mine", Values(kCd)));
    banks.LoadUserPresets();
    const std::string import = folder.Path("import.txt");
    PresetTestFolder::Write(import, Entry("Old", {1, 1, -9, 200, -1, 1, 20, 4}, "Brimline 5") +
                                        Entry("Cut", {1, 2}) + "oops\n" + Entry("Lost", {}));
    const KoPresetResult r = banks.ImportUserPresets(import);
    EXPECT_FALSE(r.ok); // the read error is told; what came before it is imported
    EXPECT_NE(r.message.find("unknown command 'oops', line 6"), std::string::npos) << r.message;
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"Mine", "Old", "Cut"}));
    EXPECT_EQ(main.GetUserList()[1]->values[9], 0.0f);  // converted: the last two zero
    EXPECT_EQ(main.GetUserList()[2]->values[2], -6.0f); // short: the rest from Default
    EXPECT_EQ(banks.saves, 1);
    Other other(path);
    EXPECT_EQ(UserNames(other.main), UserNames(main));

    EXPECT_FALSE(banks.ImportUserPresets(folder.Path("none.txt")).ok);
    EXPECT_EQ(banks.saves, 1); // nothing read, nothing written

    const std::string exported = folder.Path("export.txt");
    ASSERT_TRUE(banks.ExportUserPresets(exported).ok);
    EXPECT_EQ(PresetTestFolder::Read(exported), PresetTestFolder::Read(path));
    EXPECT_EQ(banks.saves, 1); // no broadcast
    const KoPresetResult bad = banks.ExportUserPresets(folder.Path("no/such/x.txt"));
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.message.find("cannot write"), std::string::npos);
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
    EXPECT_EQ(PresetTestFolder::Read(path), Entry("A2", Values(kDefault)));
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
