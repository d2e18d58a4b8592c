// The editor at its interface scales in a real window: after every change of
// the scale the window on the X server has the scaled size and shows the
// whole editor, an editor opening takes the scale last chosen in whichever
// instance, and a window of its own (the Standalone's) stays on the screen
// when the scale grows it. The editor at 200 % is left in the build tree for
// a reviewer to look at (editor-window-200.png).
#include "EditorWindow.h"
#include "KoPrefsDialog.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pe;

namespace
{
// JUCE's LV2 wrapper around the editor: its own window inside the host's,
// which takes the editor's size whenever the editor resizes itself (after
// asking the host for that size) and gives the editor its size whenever it
// is resized itself; black where the editor does not paint.
class Lv2ViewWindow : public juce::Component, private juce::ComponentListener
{
public:
    explicit Lv2ViewWindow(juce::Component& e) : editor(e)
    {
        setSize(e.getWidth(), e.getHeight());
        addAndMakeVisible(e);
        e.addComponentListener(this);
        setOpaque(true);
    }
    ~Lv2ViewWindow() override { editor.removeComponentListener(this); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    void resized() override
    {
        const juce::ScopedValueSetter<bool> fromHere(resizing, true);
        editor.setBounds(getLocalBounds());
    }

private:
    void componentMovedOrResized(juce::Component&, bool, bool wasResized) override
    {
        if (wasResized && !resizing)
            setSize(editor.getWidth(), editor.getHeight());
    }

    juce::Component& editor;
    bool resizing = false;
};

class EditorScale : public EditorOnDisplay
{
protected:
    void TearDown() override
    {
        // Later processors of the test home read the preferences file.
        proc.prefs->removeValue("InterfaceScale");
        proc.prefs->save();
    }

    // What the Preferences dialog's OK does in the editor's instance: the
    // file written at once, then the open editor applies it. False when the
    // file could not be written.
    static bool SetScale(KoEditor& ed, int percent)
    {
        KoPrefsSettings s(*ed.processor.prefs, ed.processor.getInterfaceScalePctArray(), false);
        s.interfaceScale = percent;
        const bool written = s.write(*ed.processor.prefs);
        ed.onPreferencesUpdated();
        return written;
    }

    static juce::PropertiesFile::Options XmlFile()
    {
        juce::PropertiesFile::Options o;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        return o;
    }
    static int ScaleOnDisk(const juce::File& file)
    {
        return juce::PropertiesFile(file, XmlFile()).getIntValue("InterfaceScale", 100);
    }
};
} // namespace

// JUCE repaints a resized window before the X server has grown it: without a
// repaint once the new size is in place, the grown part may stay black.
TEST_F(EditorScale, EveryScaleChangeShowsTheWholeEditorInAWindowOfTheScaledSize)
{
    EditorWindow window(proc);
    ASSERT_NE(window.editor, nullptr);
    Ri6Editor& ed = *window.editor;
    ed.stopTimer();
    const int percents[] = {150, 200, 100, 125, 200, 150, 125, 200, 100, 200, 125, 150};
    for (const int percent : percents)
    {
        SCOPED_TRACE(percent);
        SetScale(ed, percent);
        const float scale = (float)percent / 100.0f;
        const juce::Rectangle<int> size(0, 0, (int)(561 * scale), (int)(295 * scale));
        ASSERT_EQ(ed.getLocalBounds(), size);
        EXPECT_TRUE(PumpUntil([&] { return XWindowOnScreen(ed).withZeroOrigin() == size; }))
            << XWindowOnScreen(ed).toString();
        const juce::Image shot = window.Grab();
        const auto black = BlackBlock(shot);
        EXPECT_FALSE(black.hasValue()) << "black at " << black->toString();
        if (percent == 200)
        {
            const juce::File out =
                juce::File(BRIMLINE_TEST_OUTPUT_DIR).getChildFile("editor-window-200.png");
            out.deleteFile();
            juce::FileOutputStream stream(out);
            ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, stream));
        }
    }
}

// The scale is one for the process, but every instance holds the copy of the
// preferences it read when it was made: an editor opening takes the scale
// last chosen, here in another instance, and leaves the open ones at it.
TEST_F(EditorScale, AnEditorOpeningTakesTheScaleLastChosenInAnyInstance)
{
    Ri6Processor other;
    other.prepareToPlay(48000.0, 256);
    EditorWindow b(other);
    ASSERT_NE(b.editor, nullptr);
    ASSERT_NE(proc.prefs->getIntValue("InterfaceScale", 100), 150);
    ASSERT_TRUE(SetScale(*b.editor, 150));

    EditorWindow a(proc);
    ASSERT_NE(a.editor, nullptr);
    const juce::Rectangle<int> size(0, 0, 841, 442);
    for (Ri6Editor* ed : {a.editor, b.editor})
    {
        EXPECT_EQ(ed->getLocalBounds(), size);
        EXPECT_TRUE(PumpUntil([&] { return XWindowOnScreen(*ed).withZeroOrigin() == size; }))
            << XWindowOnScreen(*ed).toString();
    }
    EXPECT_EQ(ScaleOnDisk(proc.prefs->getFile()), 150);
    // The instance's own copy is the file's now: its dialog shows the same.
    EXPECT_EQ(proc.prefs->getIntValue("InterfaceScale"), 150);
}

// A choice the file could not take (a full disk leaves the older file) still
// holds for the process: an editor opening keeps it rather than the file's
// older scale, until a later choice reaches the file.
TEST_F(EditorScale, AChoiceTheFileCouldNotTakeHoldsForEditorsOpeningLater)
{
    EditorWindow a(proc);
    ASSERT_NE(a.editor, nullptr);
    ASSERT_TRUE(SetScale(*a.editor, 125));
    const juce::File file = proc.prefs->getFile();
    juce::MemoryBlock before;
    ASSERT_TRUE(file.loadFileAsData(before));
    ASSERT_TRUE(file.deleteFile() && file.createDirectory()); // no file can go there
    EXPECT_FALSE(SetScale(*a.editor, 200));
    ASSERT_TRUE(file.deleteRecursively() &&
                file.replaceWithData(before.getData(), before.getSize()));
    {
        Ri6Processor other;
        EditorWindow b(other);
        ASSERT_NE(b.editor, nullptr);
        EXPECT_EQ(b.editor->getWidth(), 1122);
        EXPECT_EQ(a.editor->getWidth(), 1122);
    }
    // Once a choice reaches the file, the file speaks for the process again:
    // here the other format's plug-in in the same host wrote it since.
    ASSERT_TRUE(SetScale(*a.editor, 125));
    {
        juce::PropertiesFile elsewhere(file, XmlFile());
        elsewhere.setValue("InterfaceScale", 150);
        ASSERT_TRUE(elsewhere.save());
    }
    Ri6Processor later;
    EditorWindow c(later);
    ASSERT_NE(c.editor, nullptr);
    EXPECT_EQ(c.editor->getWidth(), 841);
}

// An LV2 host may keep its window's larger size when the scale goes down,
// and keep that size in its session: the plug-in's own window takes the
// host's size again and shows the editor centred in it, nothing black.
TEST_F(EditorScale, AnLv2HostsWindowKeptLargerIsFilledWhenTheScaleGoesDown)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_LV2);
    Ri6Processor lv2;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ(lv2.wrapperType, juce::AudioProcessor::wrapperType_LV2);
    lv2.prepareToPlay(48000.0, 256);
    auto* ed = dynamic_cast<Ri6Editor*>(lv2.createEditorIfNeeded());
    ASSERT_NE(ed, nullptr);
    ed->stopTimer();
    {
        XHostWindow host(1122, 590);
        Lv2ViewWindow view(*ed);
        view.addToDesktop(0, host.Handle());
        view.setVisible(true);
        ASSERT_TRUE(SetScale(*ed, 200));
        const juce::Rectangle<int> hostArea(0, 0, 1122, 590);
        EXPECT_TRUE(PumpUntil([&] { return XWindowOnScreen(view) == hostArea; }));

        for (const int percent : {100, 125})
        {
            SCOPED_TRACE(percent);
            ASSERT_TRUE(SetScale(*ed, percent));
            juce::Image shot;
            juce::Optional<juce::Point<int>> black;
            PumpUntil(
                [&]
                {
                    shot = XScreenImage(hostArea);
                    black = BlackBlock(shot);
                    return !black.hasValue();
                });
            EXPECT_FALSE(black.hasValue()) << "black at " << black->toString();
            EXPECT_EQ(XWindowOnScreen(view), hostArea);
            // Centred: the margins on either side differ by a pixel at most.
            const juce::Rectangle<int> content = ed->getContentArea();
            EXPECT_LE(std::abs(content.getX() - (1122 - content.getRight())), 1);
            EXPECT_LE(std::abs(content.getY() - (590 - content.getBottom())), 1);
        }
        view.removeFromDesktop();
    }
    lv2.editorBeingDeleted(ed);
    delete ed;
}

// The Standalone shows the editor as the content of a window of its own,
// which grows from its top-left corner with the editor.
TEST_F(EditorScale, AWindowOfItsOwnStaysOnTheScreenWhenTheScaleGrowsIt)
{
    auto* ed = dynamic_cast<Ri6Editor*>(proc.createEditorIfNeeded());
    ASSERT_NE(ed, nullptr);
    {
        juce::DocumentWindow w("Brimline 6", juce::Colours::black,
                               juce::DocumentWindow::minimiseButton |
                                   juce::DocumentWindow::closeButton);
        w.setContentNonOwned(ed, true);
        const juce::Rectangle<int> area =
            juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        w.setTopLeftPosition(area.getRight() - w.getWidth() - 20,
                             area.getBottom() - w.getHeight() - 20);
        w.setVisible(true);
        Pump(100);
        SetScale(*ed, 200);
        EXPECT_EQ(ed->getWidth(), 1122);
        EXPECT_TRUE(area.contains(w.getBounds())) << w.getBounds().toString();
        EXPECT_GE(w.getWidth(), 1122);
        EXPECT_GE(w.getHeight(), 590);
        SetScale(*ed, 100);
        w.clearContentComponent();
    }
    proc.editorBeingDeleted(ed);
    delete ed;
}
