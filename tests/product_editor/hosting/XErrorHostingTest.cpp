// The built plug-in hosted through JUCE's own VST3 and LV2 hosting, under a
// window manager (scripts/with_window_manager.sh runs this program), in a
// host whose X error handler ends the process on an error of any connection
// but its own, as GTK 2's does in Ardour. The user closes the plug-in's
// window: the host's window and the window manager's frame around it go, the
// editor's window is told by XEmbed that it lost the focus, and the editor is
// deleted. The plug-in's X errors stay inside the plug-in, whose log names
// them; the host's own errors still reach the host's handler as the server
// reported them, with one plug-in or both formats' in one process, closed and
// unloaded in either order.
#include "HostedPluginHome.h"
#include "HostedView.h"
#include "LogLines.h"
#include "MessagePump.h"
#include "PluginHost.h"
#include "XHostSide.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
constexpr long kXEmbedFocusIn = 4;
constexpr long kXEmbedFocusOut = 5;

// The native windows of the host's own copy of JUCE.
std::vector<unsigned long> HostJuceWindows()
{
    std::vector<unsigned long> windows;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        windows.push_back((unsigned long)(juce::pointer_sized_uint)juce::ComponentPeer::getPeer(i)
                              ->getNativeHandle());
    return windows;
}

juce::File LogFile()
{
    return HostedPluginFolder().getChildFile("Brimline 6 log.txt");
}

// The lines the plug-ins logged since the log file held start bytes.
std::vector<std::string> LogLinesSince(juce::int64 start)
{
    juce::MemoryBlock bytes;
    LogFile().loadFileAsData(bytes);
    const auto all = bytes.toString();
    juce::StringArray lines;
    lines.addLines(all.substring((int)juce::jmin<juce::int64>(start, all.length())));
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(l.toStdString());
    return out;
}

// The host's own error reached the host's handler once, untouched.
void ExpectHostGot(const XHostError& asked)
{
    int times = 0;
    for (const XHostError& e : XHostErrorsSeen())
        if (e.display == asked.display && e.serial == asked.serial)
        {
            ++times;
            EXPECT_EQ(e.code, asked.code);
            EXPECT_EQ(e.request, asked.request);
            EXPECT_EQ(e.resource, asked.resource);
        }
    EXPECT_EQ(times, 1) << "the host's own error, serial " << asked.serial;
}

// A plug-in's editor in a top-level window of the host's own, which the
// window manager frames, as a DAW shows a plug-in's window.
struct HostedEditor
{
    HostedEditor(PluginHost& host, XHostSide& side, const Format& f) : view(host, f, false)
    {
        if (view.plugin == nullptr)
            return;
        window = side.MakeWindow(600, 320);
        frame = side.FrameOf(window);
        if (window == 0)
        {
            ADD_FAILURE() << "the window manager framed no window of the host's";
            return;
        }
        view.editor.reset(view.plugin->createEditorIfNeeded());
        if (view.editor == nullptr)
        {
            ADD_FAILURE() << "no editor";
            return;
        }
        view.editor->addToDesktop(0, (void*)(juce::pointer_sized_uint)window);
        view.editor->setVisible(true);
        if (!PumpUntil(
                [&]
                {
                    pluginWindow = side.PluginWindowIn(window, HostJuceWindows());
                    return pluginWindow != 0;
                },
                5000))
        {
            ADD_FAILURE() << f.name << ": the plug-in's window never showed in the host's";
            return;
        }
        // The user works in the editor: it has the keyboard focus.
        side.SendXEmbed(pluginWindow, kXEmbedFocusIn);
        Pump(100);
    }

    // The user closes the plug-in's window: the host's window and the
    // frame around it are destroyed, and only then does the editor's window
    // read the focus-out the host sent it, and the host deletes the editor.
    void CloseAsTheHostWindowGoes(XHostSide& side)
    {
        if (pluginWindow == 0)
            return;
        side.SendXEmbed(pluginWindow, kXEmbedFocusOut);
        EXPECT_TRUE(side.Destroy(window, frame)) << "the window manager kept its frame";
        // Long enough for the LV2 editor's check of the host's window, which
        // runs for a while after it opened.
        Pump(600);
        view.plugin->editorBeingDeleted(view.editor.get());
        view.editor.reset();
        Pump(200);
    }

    OpenView view;
    unsigned long window = 0;
    unsigned long frame = 0;
    unsigned long pluginWindow = 0;
};

template <typename Param>
class XErrorHostingBase : public testing::TestWithParam<Param>
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display with a window manager";
        // As in a DAW: the host's handler is in place before any plug-in.
        XHostErrorsInstall();
#ifdef BRIMLINE_ART_DIR
        InstallArt();
#endif
        // Errors are what the plug-ins log at level 2.
        StorePreference("LogLevel", 2);
        logStart = LogFile().getSize();
    }

    PluginHost host;
    juce::int64 logStart = 0;
};

class XErrorHosting : public XErrorHostingBase<Format>
{
};
} // namespace

TEST_P(XErrorHosting, HostWindowDestroyedAsTheEditorCloses)
{
    XHostSide side;
    ASSERT_TRUE(side.Connected());
    auto editor = std::make_unique<HostedEditor>(host, side, GetParam());
    ASSERT_NE(editor->pluginWindow, 0u);
    ExpectHostGot(side.MakeOwnError());

    editor->CloseAsTheHostWindowGoes(side);
    ExpectHostGot(side.MakeOwnError());
    editor.reset();
    Pump(100);
    ExpectHostGot(side.MakeOwnError());

    // The process is still here; the plug-in says what it kept from the host.
    const auto lines = LogLinesSince(logStart);
    EXPECT_GE(CountLines(lines, "BadWindow"), 1) << "log:\n"
                                                 << LogFile().loadFileAsString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, XErrorHosting, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<Format>& i) { return i.param.name; });

namespace
{
// Both formats' plug-ins in one host, each with its own copy of JUCE and its
// own handler: the one opened first, and the order of closing.
struct Sequence
{
    const char* name;
    int first;
    bool firstClosesFirst;
};

void PrintTo(const Sequence& s, std::ostream* os)
{
    *os << s.name;
}

const Sequence kSequences[] = {{"LV2FirstClosedFirst", 1, true},
                               {"LV2FirstClosedLast", 1, false},
                               {"VST3FirstClosedFirst", 0, true},
                               {"VST3FirstClosedLast", 0, false}};

class XErrorSequenceHosting : public XErrorHostingBase<Sequence>
{
};
} // namespace

// A format whose plug-in was opened first and closed first leaves its
// handler under the other's, after its last instance went (an LV2 host then
// closes its library): the host's errors pass through it all the same.
// Closed in the reverse order of opening, the host gets its own handler back.
// Opened again afterwards, in the same process, it takes its errors again.
TEST_P(XErrorSequenceHosting, HostWindowDestroyedWithBothFormatsInOneHost)
{
    const Sequence& s = GetParam();
    XHostSide side;
    ASSERT_TRUE(side.Connected());
    const Format& firstFormat = kFormats[s.first];
    const Format& secondFormat = kFormats[1 - s.first];
    auto first = std::make_unique<HostedEditor>(host, side, firstFormat);
    ASSERT_NE(first->pluginWindow, 0u);
    auto second = std::make_unique<HostedEditor>(host, side, secondFormat);
    ASSERT_NE(second->pluginWindow, 0u);
    ExpectHostGot(side.MakeOwnError());

    auto& closing = s.firstClosesFirst ? first : second;
    auto& staying = s.firstClosesFirst ? second : first;
    const Format& closingFormat = s.firstClosesFirst ? firstFormat : secondFormat;
    closing->CloseAsTheHostWindowGoes(side);
    closing.reset();
    Pump(100);
    ExpectHostGot(side.MakeOwnError());

    staying->CloseAsTheHostWindowGoes(side);
    staying.reset();
    Pump(100);
    ExpectHostGot(side.MakeOwnError());
    if (!s.firstClosesFirst)
    {
        EXPECT_TRUE(XHostErrorsHandlerIsCurrent());
    }

    {
        HostedEditor again(host, side, closingFormat);
        ASSERT_NE(again.pluginWindow, 0u);
        ExpectHostGot(side.MakeOwnError());
        again.CloseAsTheHostWindowGoes(side);
    }
    Pump(100);
    ExpectHostGot(side.MakeOwnError());
    EXPECT_GE(CountLines(LogLinesSince(logStart), "BadWindow"), 3);
}

INSTANTIATE_TEST_SUITE_P(Sequences, XErrorSequenceHosting, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<Sequence>& i) { return i.param.name; });
