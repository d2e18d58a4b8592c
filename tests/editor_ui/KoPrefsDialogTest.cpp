// The preferences window's settings and content without its modal loop: the
// rows, what OK writes, and two instances sharing one file.
#include "KoPrefsDialog.h"
#include "DialogFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

using namespace ui;

namespace
{
void FindCombos(juce::Component& c, std::vector<juce::ComboBox*>& out)
{
    for (auto* child : c.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*>(child))
            out.push_back(box);
        FindCombos(*child, out);
    }
}

// The rows' combo boxes, in row order.
std::vector<juce::ComboBox*> Combos(KoPrefsSettings& s)
{
    std::vector<juce::ComboBox*> boxes;
    FindCombos(s.panel, boxes);
    return boxes;
}

const char* const kKeys[] = {"InterfaceScale", "KnobDragMode", "MeterUpdateMsec", "LogLevel"};

struct Prefs : testing::Test
{
    Prefs() { PrefsFile().deleteFile(); }
    ~Prefs() override { PrefsFile().deleteFile(); }
    LogCapture log; // the stored log levels reach the logger: put it back
};
} // namespace

TEST_F(Prefs, ThreeRowsOrFourWithLogging)
{
    Ri6Processor proc;
    for (const bool logging : {false, true})
    {
        KoPrefsSettings s(*proc.prefs, proc.getInterfaceScalePctArray(), logging);
        const int rows = logging ? 4 : 3;
        EXPECT_EQ(s.getNumRows(), rows);
        EXPECT_EQ(s.panel.getTotalContentHeight(), rows * 25);
        ASSERT_EQ(Combos(s).size(), (size_t)rows);
        EXPECT_EQ(Combos(s)[0]->getItemText(3), "200%");
        EXPECT_EQ(Combos(s)[1]->getItemText(3), "Horizontal & Vertical");
        KoPrefsComponent content(s.panel, s.getPanelHeight());
        EXPECT_EQ(content.getWidth(), 400);
        EXPECT_EQ(content.getHeight(), logging ? 148 : 123);
        EXPECT_EQ(content.okButton.getBounds(), juce::Rectangle<int>(296, rows * 25 + 12, 80, 24));
        EXPECT_EQ(content.cancelButton.getBounds(),
                  juce::Rectangle<int>(24, rows * 25 + 12, 80, 24));
    }
}

// OK writes all four keys: clamped into range, or as stored when the value is
// in range but none of the row's choices and the row was left alone.
TEST_F(Prefs, OkWritesEveryKeyClampedOrAsStored)
{
    const struct
    {
        const char* stored[4]; // as the file holds them; null for none
        int want[4];
        int shownId[4]; // the choice shown selected, 0 for none
    } cases[] = {
        {{nullptr, nullptr, nullptr, nullptr}, {100, 2, 50, 0}, {1, 3, 2, 1}},
        {{"0", "7", "5", "9"}, {100, 3, 20, 5}, {1, 4, 0, 6}},
        {{"-3", "-1", "10000", "-2"}, {100, 0, 500, 0}, {1, 1, 5, 1}},
        {{"175", "1", "20", "3"}, {175, 1, 20, 3}, {0, 2, 0, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.stored[0] ? c.stored[0] : "none"));
        juce::StringPairArray keys;
        for (int k = 0; k < 4; ++k)
            if (c.stored[k] != nullptr)
                keys.set(kKeys[k], c.stored[k]);
        WritePrefs(keys);
        Ri6Processor proc;
        KoPrefsSettings s(*proc.prefs, proc.getInterfaceScalePctArray(), true);
        const auto boxes = Combos(s);
        ASSERT_EQ(boxes.size(), 4u);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(boxes[(size_t)k]->getSelectedId(), c.shownId[k]) << kKeys[k];
        ASSERT_TRUE(s.write(*proc.prefs));
        auto disk = PrefsOnDisk();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(disk->getIntValue(kKeys[k], -999), c.want[k]) << kKeys[k];
    }
}

// The log level is written, as stored and clamped, when its row is hidden;
// a choice the user picks is what goes to the file.
TEST_F(Prefs, PickedChoicesAreWrittenAndTheHiddenLevelKept)
{
    WritePrefs(
        []
        {
            juce::StringPairArray k;
            k.set("LogLevel", "4");
            k.set("MeterUpdateMsec", "20");
            return k;
        }());
    Ri6Processor proc;
    KoPrefsSettings s(*proc.prefs, proc.getInterfaceScalePctArray(), false);
    const auto boxes = Combos(s);
    ASSERT_EQ(boxes.size(), 3u);
    boxes[0]->setSelectedId(3, juce::sendNotificationSync); // 150%
    boxes[2]->setSelectedId(4, juce::sendNotificationSync); // 250 msec
    ASSERT_TRUE(s.write(*proc.prefs));
    auto disk = PrefsOnDisk();
    EXPECT_EQ(disk->getIntValue("InterfaceScale"), 150);
    EXPECT_EQ(disk->getIntValue("KnobDragMode"), 2);
    EXPECT_EQ(disk->getIntValue("MeterUpdateMsec"), 250);
    EXPECT_EQ(disk->getIntValue("LogLevel"), 4);
}

// Two instances, each with its own copy of the file: the second one's window
// shows the first one's choice, and its OK keeps what it did not touch.
TEST_F(Prefs, SecondInstanceSeesTheFirstsChange)
{
    Ri6Processor first;
    Ri6Processor second; // read the file before the first's change
    {
        KoPrefsSettings s(*first.prefs, first.getInterfaceScalePctArray(), false);
        Combos(s)[1]->setSelectedId(1, juce::sendNotificationSync); // Circular
        first.prefs->setValue("ShowValuePopups", false);            // no row of its own
        ASSERT_TRUE(s.write(*first.prefs));
    }
    KoPrefsSettings s(*second.prefs, second.getInterfaceScalePctArray(), false);
    EXPECT_EQ(Combos(s)[1]->getSelectedId(), 1);
    EXPECT_EQ((int)s.knobDragMode.getValue(), 0);
    Combos(s)[0]->setSelectedId(2, juce::sendNotificationSync); // 125%
    ASSERT_TRUE(s.write(*second.prefs));

    auto disk = PrefsOnDisk();
    EXPECT_EQ(disk->getIntValue("KnobDragMode"), 0);
    EXPECT_EQ(disk->getIntValue("InterfaceScale"), 125);
    EXPECT_FALSE(disk->getBoolValue("ShowValuePopups", true));
    // What the second instance now holds is the file, not its old copy.
    EXPECT_FALSE(second.prefs->getBoolValue("ShowValuePopups", true));
}

TEST_F(Prefs, UnwritableFileIsReported)
{
    ASSERT_TRUE(PrefsFile().createDirectory()); // a folder where the file belongs
    {
        Ri6Processor proc;
        KoPrefsSettings s(*proc.prefs, proc.getInterfaceScalePctArray(), false);
        EXPECT_FALSE(s.write(*proc.prefs));
        EXPECT_TRUE(proc.prefs->needsToBeSaved());
        proc.prefs->setNeedsToBeSaved(false);
    }
    PrefsFile().deleteRecursively();
}
