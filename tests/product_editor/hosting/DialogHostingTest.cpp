// The built plug-in hosted through JUCE's own VST3 and LV2 hosting, under a
// window manager (scripts/with_window_manager.sh runs this program), used as
// a person uses it: a click on PRESET or TOOLS, a click on a command that
// opens a dialog. The dialog runs its own modal loop inside the host's call,
// where neither the host's loop nor the test's code runs: a user of our own,
// on a thread and an X connection of its own, clicks and reads the screen.
// When the dialog first shows, it is painted whole (as it is once everything
// under it has been repainted) and the editor shows again what the menu
// covered; each is tried several times, as a fault of timing shows only now
// and then.
#include "HostedPluginHome.h"
#include "HostedView.h"
#include "MessagePump.h"
#include "PluginHost.h"
#include "XUser.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Setting
{
    Format format;
    int scale;
};

void PrintTo(const Setting& s, std::ostream* os)
{
    *os << s.format.name << " " << s.scale << "%";
}

const Setting kSettings[] = {
    {kFormats[0], 100}, {kFormats[0], 200}, {kFormats[1], 100}, {kFormats[1], 200}};

// A command as the user reaches it: the toolbar button's centre in the
// editor at 100 %, and the item's row among the menu's rows.
struct Command
{
    const char* name;
    juce::Point<int> button;
    int row, rows;
    int tries;
};

const juce::Point<int> kPreset{336, 15}, kTools{376, 15};
const Command kCommands[] = {{"Preferences", kTools, 2, 3, 3},
                             {"User Preset Manager", kPreset, 6, 7, 2},
                             {"Import...", kPreset, 4, 7, 1}};

// How long a dialog may show before it is whole, and the editor before it
// shows again what the menu covered: a few of JUCE's refresh ticks on a
// loaded machine, well below what anyone would see as a fault.
constexpr int kWholeWithinMs = 1000;

// The Preset Manager is offered only with user presets to manage.
void WriteUserPresets()
{
    const juce::File file = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                                .getChildFile("Kovaro/Brimline 6/Brimline 6 Presets.txt");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(file.replaceWithText("preset name = \"A\", plug = Brimline 6, version = 617, "
                                     "numparam = 10\n1 1 -6 100 -0.1 0\n16 3 0 1\n"));
}

// The share (0..1) of the pixels of a that b shows too, within a small
// difference per channel, in the part of a's area outside skip (both at
// the top left of area); 0 when the two differ in size.
double SameShare(const juce::Image& a, const juce::Image& b, juce::Point<int> origin,
                 juce::Rectangle<int> skip = {})
{
    if (a.isNull() || a.getBounds() != b.getBounds())
        return 0.0;
    long same = 0, all = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            if (skip.contains(origin + juce::Point<int>(x, y)))
                continue;
            const juce::Colour p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            ++all;
            same += std::abs(p.getRed() - q.getRed()) <= 24 &&
                    std::abs(p.getGreen() - q.getGreen()) <= 24 &&
                    std::abs(p.getBlue() - q.getBlue()) <= 24;
        }
    return all == 0 ? 1.0 : (double)same / (double)all;
}

// The share (0..1) of an image's pixels that are plain white, as the window
// laid over the dialog to make it paint again is.
double WhiteShare(const juce::Image& a)
{
    long white = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            white += a.getPixelAt(x, y) == juce::Colours::white;
    return a.isNull() ? 1.0 : (double)white / ((double)a.getWidth() * a.getHeight());
}

// What one opening showed: the screen read over and over from the moment
// the dialog's window showed, and at last with everything under it painted
// again.
struct Opening
{
    struct Frame
    {
        int ms;
        juce::Rectangle<int> area;
        juce::Image dialog, covered;
    };
    juce::String failure;
    juce::Rectangle<int> dialog, covered;
    std::vector<Frame> frames;
    juce::Image whole;
};

// The user's part, on its own thread: clicks the button, then the item, and
// reads the screen as the dialog shows; closes the dialog.
Opening Use(juce::Rectangle<int> editor, int scale, const Command& c)
{
    Opening o;
    XUser user;
    if (!user.Connected())
        return o.failure = "no X connection", o;
    const auto known = user.TopWindows();
    // A click a loaded machine's menu did not take is tried again, as a user
    // would: it is the dialog's first show that is under test.
    juce::Optional<XUser::Shown> shown;
    juce::Rectangle<int> m;
    for (int attempt = 0; attempt < 3 && !shown.hasValue(); ++attempt)
    {
        user.Click(editor.getPosition() + c.button * scale / 100);
        const auto menu = user.WaitForNew(known, true, 5000);
        if (!menu.hasValue())
        {
            user.DismissAll(known);
            continue;
        }
        // A menu acts on no click in its first quarter second. Pointed at the
        // middle of the row: the menu's border is a few pixels.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m = menu->area;
        user.Click({m.getCentreX(), m.getY() + m.getHeight() * (2 * c.row + 1) / (2 * c.rows)});
        shown = user.WaitForNew(known, false, 5000);
        if (!shown.hasValue())
            user.DismissAll(known);
    }
    if (!shown.hasValue())
        return o.failure = "no dialog", o;
    const auto start = std::chrono::steady_clock::now();
    // The dialog read from its own window, wherever the window manager puts
    // it (it may move the frame after it has shown it).
    const unsigned long client = user.ClientOf(shown->window);
    o.dialog = shown->area;
    o.covered = m.getIntersection(editor);
    for (int ms = 0; ms < kWholeWithinMs;)
    {
        Opening::Frame f;
        f.ms = ms;
        f.dialog = user.OwnImage(client);
        f.area = user.OnScreen(client);
        f.covered = XScreenImage(o.covered);
        o.frames.push_back(f);
        ms = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now() - start)
                 .count();
    }
    o.dialog = user.Area(shown->window);
    user.Uncover(o.dialog);
    // Whole once it has painted again what the white window covered.
    for (int ms = 0; ms < 3000; ms += 100)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        o.whole = user.OwnImage(client);
        if (WhiteShare(o.whole) < 0.5)
            break;
    }
    user.AskToClose(shown->window);
    // The test's own code runs again only once the dialog's loop has ended.
    user.DismissAll(known);
    return o;
}

class DialogHosting : public testing::TestWithParam<Setting>
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display with a window manager";
#ifdef BRIMLINE_ART_DIR
        InstallArt();
#endif
        WriteUserPresets();
        StoreInterfaceScale(GetParam().scale);
    }
    void TearDown() override
    {
        StoreInterfaceScale(100);
    }
    PluginHost host;
};
} // namespace

TEST_P(DialogHosting, ADialogFromTheMenusShowsWholeAndTheEditorRepaintsWhatTheMenuCovered)
{
    const Setting& s = GetParam();
    OpenView view(host, s.format);
    ASSERT_NE(view.editor, nullptr);
    juce::AudioProcessorEditor* editor = view.editor.get();
    const juce::Rectangle<int> size(561 * s.scale / 100, 590 * s.scale / 200);
    EXPECT_TRUE(PumpUntil([&] { return editor->getLocalBounds() == size; }));
    Pump(500);

    for (const Command& c : kCommands)
        for (int t = 0; t < c.tries; ++t)
        {
            SCOPED_TRACE(juce::String(c.name) + ", try " + juce::String(t + 1));
            const juce::Rectangle<int> area = XWindowOnScreen(*editor);
            ASSERT_EQ(area.getWidth(), size.getWidth());
            Pump(200);
            const juce::Image before = XScreenImage(area);
            std::atomic<bool> done{false};
            Opening o;
            std::thread user(
                [&]
                {
                    o = Use(area, s.scale, c);
                    done = true;
                });
            PumpUntil([&] { return done.load(); }, 30000);
            user.join();
            // The dialog's own loop has ended; what it left is shown.
            Pump(200);
            ASSERT_TRUE(o.failure.isEmpty()) << o.failure;
            ASSERT_FALSE(o.frames.empty());

            const auto black = BlackBlock(o.whole);
            EXPECT_FALSE(black.hasValue()) << "unpainted at " << black->toString();
            int whole = -1, repainted = -1;
            const juce::Image menuArea =
                before.getClippedImage(o.covered - area.getPosition()).createCopy();
            for (const auto& f : o.frames)
            {
                // The dialog where it was at each reading, with the window
                // manager's border: the window manager may place it after it
                // has shown it.
                if (whole < 0 && SameShare(f.dialog, o.whole, {}) >= 0.99)
                    whole = f.ms;
                if (repainted < 0 && SameShare(f.covered, menuArea, o.covered.getPosition(),
                                               f.area.expanded(4)) >= 0.99)
                    repainted = f.ms;
            }
            EXPECT_GE(whole, 0) << "the dialog was not whole within " << kWholeWithinMs
                                << " ms: " << SameShare(o.frames.back().dialog, o.whole, {});
            EXPECT_GE(repainted, 0)
                << "the menu stayed on the editor for " << kWholeWithinMs << " ms: "
                << SameShare(o.frames.back().covered, menuArea, o.covered.getPosition(),
                             o.frames.back().area.expanded(4));
            if (HasFailure())
            {
                const juce::String name =
                    juce::String("dialog-hosting-") + s.format.name + juce::String(s.scale) + "-" +
                    juce::String(c.name).retainCharacters(
                        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
                WritePicture(o.frames.front().dialog, name + "-first");
                WritePicture(o.frames.back().dialog, name + "-last");
                WritePicture(o.whole, name + "-whole");
                WritePicture(before, name + "-editor-before");
                WritePicture(o.frames.back().covered, name + "-menu-area");
                break;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Settings, DialogHosting, testing::ValuesIn(kSettings),
                         [](const testing::TestParamInfo<Setting>& i)
                         { return i.param.format.name + std::to_string(i.param.scale); });
