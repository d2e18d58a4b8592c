/*
 * Tests a step selector bound to the bits parameter. Stepping wraps between the ends and skips
 * disabled steps. The popup menu lists one item per step and applies the chosen item. A parameter
 * with a single step, or no parameter at all, leaves the value unchanged. The fixture builds the
 * processor, a font strip and the selector, counts the selector's change messages, and records
 * host notifications through a HostEar.
 */
#include "KoStaticTextPopupCtl.h"
#include "EditorUiFixture.h"

#include <gtest/gtest.h>

using namespace ui;

namespace
{
struct ChangeCount : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class SelectorTest : public testing::Test
{
protected:
    // Members are initialized in declaration order, so proc and font exist before bits takes their
    // addresses.
    SelectorTest() : font(FontFile()), bits(&font, proc, kBits)
    {
        bits.addChangeListener(&changes);
        proc.addListener(&ear);
    }
    // ear is destroyed before proc, so it is unregistered first and proc never keeps a pointer to
    // a dead listener.
    ~SelectorTest() override { proc.removeListener(&ear); }

    // Change messages are delivered asynchronously.
    int Changes()
    {
        bits.dispatchPendingMessages();
        return changes.count;
    }

    Ri6Processor proc;
    KoFontStrip font;
    KoStaticTextPopupCtl bits;
    ChangeCount changes;
    HostEar ear;
};
} // namespace

TEST_F(SelectorTest, StepsWrapRound)
{
    // The list holds 24 - 4 + 1 = 21 steps, and index i stands for 4 + i bits.
    EXPECT_EQ(bits.stepEnabled.size(), 21); // 4..24 bits
    EXPECT_EQ(bits.hJust, 1);
    EXPECT_EQ(bits.vJust, 1);
    const struct
    {
        float from;
        bool up;
        float to;
    } cases[] = {{16, true, 17}, {16, false, 15}, {24, true, 4}, {4, false, 24}};
    int sent = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << (c.up ? " up" : " down"));
        proc.setParamValue(kBits, c.from);
        bits.step(c.up);
        EXPECT_FLOAT_EQ(proc.getParamValue(kBits), c.to);
        EXPECT_EQ(bits.text, DisplayText(proc, kBits));
        // Each step sends exactly one change message, so the count rises by one per case.
        EXPECT_EQ(Changes(), ++sent);
        EXPECT_EQ(ear.changes.back().first, kBits);
    }
}

TEST_F(SelectorTest, StepsSkipDisabledAndStopWhenNoneIsEnabled)
{
    proc.setParamValue(kBits, 16);
    // Index 13 is 17 bits, so stepping up from 16 lands on 18.
    bits.stepEnabled.set(17 - 4, false);
    bits.step(true);
    EXPECT_FLOAT_EQ(proc.getParamValue(kBits), 18);

    for (int i = 0; i < bits.stepEnabled.size(); ++i)
        bits.stepEnabled.set(i, false);
    ear.changes.clear();
    // With every step disabled, neither direction moves the value or notifies anyone.
    const int before = Changes();
    bits.step(true);
    bits.step(false);
    EXPECT_FLOAT_EQ(proc.getParamValue(kBits), 18);
    EXPECT_TRUE(ear.changes.empty());
    EXPECT_EQ(Changes(), before);
}

TEST_F(SelectorTest, MenuListsEveryStepAndAppliesTheChoice)
{
    proc.setParamValue(kBits, 16);
    ear.changes.clear();
    bits.stepEnabled.set(0, false);
    const juce::PopupMenu menu = bits.buildMenu();
    int items = 0;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        // Item IDs are 1-based, so ID n stands for n + 3 bits.
        EXPECT_EQ(item.itemID, items + 1);
        EXPECT_EQ(item.text, juce::String(4 + items));
        EXPECT_EQ(item.isTicked, 4 + items == 16) << item.text;
        EXPECT_EQ(item.isEnabled, items != 0) << item.text;
        ++items;
    }
    EXPECT_EQ(items, 21);

    // An ID of 0 is what a dismissed menu reports.
    bits.chooseMenuItem(0); // dismissed
    EXPECT_FLOAT_EQ(proc.getParamValue(kBits), 16);
    EXPECT_EQ(Changes(), 0);
    EXPECT_TRUE(ear.changes.empty());

    bits.chooseMenuItem(21);
    EXPECT_FLOAT_EQ(proc.getParamValue(kBits), 24);
    EXPECT_EQ(bits.text, "24");
    EXPECT_EQ(Changes(), 1);
    ASSERT_EQ(ear.changes.size(), 1u);
    // 24 is the top of the range, so the host is told 1.0.
    EXPECT_FLOAT_EQ(ear.changes[0].second, 1.0f);
}

TEST_F(SelectorTest, ParameterWithASingleStep)
{
    // Minimum and maximum equal: one step, whose control value is 0.
    FxUIParam* p = proc.getHostParameter(kBits)->param;
    // Setting the maximum equal to the minimum leaves one step, 4 bits, so choosing or stepping
    // keeps 4.
    p->SetMax(p->GetMin());
    KoStaticTextPopupCtl one(&font, proc, kBits);
    EXPECT_EQ(one.stepEnabled.size(), 1);
    EXPECT_EQ(one.buildMenu().getNumItems(), 1);
    one.chooseMenuItem(1);
    one.step(true);
    EXPECT_FLOAT_EQ(proc.getParamValue(kBits), 4);

    // A selector on no parameter does nothing at all.
    KoStaticTextPopupCtl none(&font, proc, 99);
    EXPECT_TRUE(none.stepEnabled.isEmpty());
    none.step(true);
    none.chooseMenuItem(1);
    EXPECT_EQ(none.buildMenu().getNumItems(), 0);
}
