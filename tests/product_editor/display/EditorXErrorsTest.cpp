// Whose X error handler is in place while the product editor is open, by
// the format the processor was made for: a plug-in format's editor keeps
// the X errors of its window from the handler there was (here the test's,
// standing for a host's), a window destroyed under it included; the
// Standalone's leaves the handlers as they were (JUCE's own, in the
// Standalone program).
#include "EditorWindow.h"
#include "KoXErrorTrap.h"

#include <gtest/gtest.h>

#include <cstdlib>

// After gtest and JUCE: Xlib's macros (None, Bool...) clash with their names.
#include <X11/Xlib.h>

using namespace pe;

namespace
{
int gTestSaw = 0;

int TestHandler(Display*, XErrorEvent*)
{
    ++gTestSaw;
    return 0;
}

XErrorHandler CurrentHandler()
{
    const XErrorHandler current = XSetErrorHandler(TestHandler);
    XSetErrorHandler(current);
    return current;
}

// A processor made as the wrapper of that format makes it.
class FormatProcessor
{
public:
    explicit FormatProcessor(juce::AudioProcessor::WrapperType type)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(type);
        proc = std::make_unique<Ri6Processor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        proc->prepareToPlay(48000.0, 256);
    }
    std::unique_ptr<Ri6Processor> proc;
};

class EditorXErrors : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
        InstallArt();
        before = XSetErrorHandler(TestHandler);
        gTestSaw = 0;
    }
    void TearDown() override
    {
        if (before != nullptr)
            XSetErrorHandler(before);
    }
    XErrorHandler before = nullptr;
};
} // namespace

TEST_F(EditorXErrors, TheStandalonesEditorLeavesTheHandlersAsTheyWere)
{
    FormatProcessor standalone(juce::AudioProcessor::wrapperType_Standalone);
    EditorWindow window(*standalone.proc);
    ASSERT_NE(window.editor, nullptr);
    EXPECT_EQ(CurrentHandler(), TestHandler);
    window.Close();
    EXPECT_EQ(CurrentHandler(), TestHandler);
}

TEST_F(EditorXErrors, APlugInsEditorKeepsTheErrorsOfItsDestroyedWindowFromTheHost)
{
    FormatProcessor vst3(juce::AudioProcessor::wrapperType_VST3);
    EditorWindow window(*vst3.proc);
    ASSERT_NE(window.editor, nullptr);
    EXPECT_NE(CurrentHandler(), TestHandler);
    const int taken = KoXErrorTrapCount();

    // The window goes under the editor, as when a host destroys its own
    // window with the plug-in's inside; then the host closes the editor.
    Display* host = XOpenDisplay(nullptr);
    ASSERT_NE(host, nullptr);
    XDestroyWindow(host,
                   (::Window)(juce::pointer_sized_uint)window.editor->getPeer()->getNativeHandle());
    XSync(host, False);
    Pump(200);
    window.Close();
    Pump(100);
    XCloseDisplay(host);

    EXPECT_EQ(gTestSaw, 0);
    EXPECT_GT(KoXErrorTrapCount(), taken);
}
