// The built plug-in's editor at its interface scales, hosted through JUCE's
// own VST3 and LV2 hosting as a Linux DAW shows it: the host's window takes
// the size the plug-in asks for, which must be the scaled editor's whole
// size, when the editor opens at a stored scale and when the scale changes
// while it is open.
#include "MessagePump.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace
{
struct Format
{
    const char* name;
    const char* bundle;
};

// Listed and reported by its name, not by its bytes (pointers that change
// from build to build).
void PrintTo(const Format& f, std::ostream* os)
{
    *os << f.name;
}

const Format kFormats[] = {{"VST3", BRIMLINE_VST3_BUNDLE}, {"LV2", BRIMLINE_LV2_BUNDLE}};

// The plug-in's preferences file in the test home, as the next instance
// reads it.
void StoreInterfaceScale(int percent)
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    const juce::File file = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                                .getChildFile("Kovaro/Brimline 6/Brimline 6 Prefs.xml");
    file.getParentDirectory().createDirectory();
    juce::PropertiesFile prefs(file, o);
    prefs.setValue("InterfaceScale", percent);
    ASSERT_TRUE(prefs.saveIfNeeded()) << file.getFullPathName();
}

// One instance with its editor open in a window of the host, as a DAW holds
// a plug-in's view.
struct OpenView
{
    OpenView(PluginHost& host, const Format& f)
    {
        juce::String error;
        plugin = host.Load(juce::File(f.bundle), 48000.0, 256, error);
        if (plugin == nullptr)
        {
            ADD_FAILURE() << error;
            return;
        }
        editor.reset(plugin->createEditorIfNeeded());
        if (editor == nullptr)
        {
            ADD_FAILURE() << "no editor";
            return;
        }
        editor->addToDesktop(0);
        editor->setVisible(true);
        Pump(100);
    }
    ~OpenView()
    {
        if (editor != nullptr)
            plugin->editorBeingDeleted(editor.get());
        editor.reset();
        plugin.reset();
        Pump(50);
    }
    bool Is(int w, int h) const
    {
        return editor != nullptr && std::abs(editor->getWidth() - w) <= 1 &&
               std::abs(editor->getHeight() - h) <= 1;
    }
    juce::String Size() const
    {
        return editor == nullptr
                   ? juce::String("none")
                   : juce::String(editor->getWidth()) + " x " + juce::String(editor->getHeight());
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class EditorScaleHosting : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    }
    void TearDown() override { StoreInterfaceScale(100); }
    PluginHost host;
};
} // namespace

TEST_P(EditorScaleHosting, TheHostWindowHoldsTheWholeEditorAtAStoredScale)
{
    StoreInterfaceScale(200);
    OpenView view(host, GetParam());
    ASSERT_NE(view.editor, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return view.Is(1122, 590); })) << view.Size();
}

// Every open editor of the process follows a new scale: here a second
// instance's editor opens with 150 % stored while the first one shows 100 %,
// as after a change in the Preferences of either.
TEST_P(EditorScaleHosting, AnOpenEditorsHostWindowFollowsAScaleChange)
{
    StoreInterfaceScale(100);
    OpenView first(host, GetParam());
    ASSERT_NE(first.editor, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return first.Is(561, 295); })) << first.Size();

    StoreInterfaceScale(150);
    OpenView second(host, GetParam());
    ASSERT_NE(second.editor, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return first.Is(842, 442); })) << first.Size();
    EXPECT_TRUE(PumpUntil([&] { return second.Is(842, 442); })) << second.Size();
}

INSTANTIATE_TEST_SUITE_P(Formats, EditorScaleHosting, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<Format>& i) { return i.param.name; });
