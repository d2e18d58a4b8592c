/*
 * Sets up the editor on a real X display for tests. The drawn art is copied into the test home's
 * gui folder and loaded back from there by name. EditorWindow asks the processor for its editor,
 * shows it at the screen's top left, pumps messages and checks that it got a peer. Mouse calls
 * feed events through that peer, with a made-up timestamp that each call moves on. Grab flushes
 * pending repaints before reading the window from the server. TestClock swaps in its own meter
 * clock while it lives and puts the previous one back when destroyed.
 */
#include "EditorWindow.h"

#include "XWindows.h"
#include "fx/FxUIParam.h"

namespace pe
{
void InstallArt()
{
    const juce::File drawn = juce::File(BRIMLINE_ART_DIR).getChildFile("gui");
    // Only the parent directory of this path is used, which is the gui folder.
    const juce::File gui = TestGuiFile("x").getParentDirectory();
    gui.createDirectory();
    int copied = 0;
    for (const auto& f : drawn.findChildFiles(juce::File::findFiles, false, "*.png"))
        copied += f.copyFileTo(gui.getChildFile(f.getFileName())) ? 1 : 0;
    // Twenty or fewer copies means the art folder was wrong or nearly empty, so the failure prints
    // its path.
    ASSERT_GT(copied, 20) << drawn.getFullPathName();
}

juce::Image ArtImage(const char* name)
{
    return juce::ImageFileFormat::loadFrom(TestGuiFile(name));
}

// One clock shared by every TestClock, starting at 100 s; Advance moves it for all meter holders
// at once.
double TestClock::now = 100.0;

TestClock::TestClock() : previous(KoMeterClockSet([] { return TestClock::now; })) {}

TestClock::~TestClock()
{
    KoMeterClockSet(previous);
}

void TestClock::Advance(double seconds)
{
    now += seconds;
}

//==============================================================================
EditorWindow::EditorWindow(Ri6Processor& p) : processor(p)
{
    auto* made = processor.createEditorIfNeeded();
    editor = dynamic_cast<Ri6Editor*>(made);
    if (editor == nullptr)
    {
        ADD_FAILURE() << "the processor made no Ri6Editor";
        return;
    }
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(0);
    editor->setVisible(true);
    editor->toFront(false);
    Pump(100);
    EXPECT_NE(editor->getPeer(), nullptr);
    // Starting point of the made-up event clock.
    time = juce::Time::currentTimeMillis();
}

EditorWindow::~EditorWindow()
{
    Close();
}

void EditorWindow::Close()
{
    if (editor == nullptr)
        return;
    // The processor is told before the delete, as a host does; nulling editor makes a second
    // Close, or the destructor, do nothing.
    processor.editorBeingDeleted(editor);
    delete editor;
    editor = nullptr;
    // Mouse leaves its modifiers set globally, so clearing them keeps a held button from reaching
    // the next test.
    juce::ModifierKeys::currentModifiers = {};
}

void EditorWindow::Mouse(juce::Point<int> at, juce::ModifierKeys mods, int afterMs)
{
    time += afterMs;
    juce::ModifierKeys::currentModifiers = mods;
    // The panel lies at the design origin, scaled as every child is.
    const auto shown = editor->getLocalPoint(editor->panel.get(), at.toFloat());
    editor->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, shown, mods,
                                        juce::MouseInputSource::defaultPressure, 0.0f, time);
}

// Events a second apart: no two of them make a double click unless the test
// asks for one.
void EditorWindow::Down(juce::Point<int> at, juce::ModifierKeys mods)
{
    // The pointer arrives before it presses, as a real one does.
    Mouse(at, mods.withoutMouseButtons(), 1000);
    Mouse(at, mods.withFlags(juce::ModifierKeys::leftButtonModifier), 10);
}

void EditorWindow::Drag(juce::Point<int> at, juce::ModifierKeys mods)
{
    Mouse(at, mods.withFlags(juce::ModifierKeys::leftButtonModifier), 1000);
}

void EditorWindow::Up(juce::Point<int> at, juce::ModifierKeys mods)
{
    Mouse(at, mods.withoutMouseButtons(), 1000);
}

void EditorWindow::Click(juce::Point<int> at, juce::ModifierKeys mods)
{
    Down(at, mods);
    Up(at, mods);
}

void EditorWindow::DoubleClick(juce::Point<int> at)
{
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    // Gaps of 10 to 30 ms here, against the 1000 ms used elsewhere, let the second press pair with
    // the first.
    Mouse(at, {}, 1000);
    Mouse(at, left, 10);
    Mouse(at, {}, 30);
    Mouse(at, left, 30);
    Mouse(at, {}, 30);
}

juce::Image EditorWindow::Grab()
{
    // Whatever JUCE still has to paint reaches the server first.
    Pump(30);
    editor->getPeer()->performAnyPendingRepaintsNow();
    Pump(50);
    return XOwnImage(*editor);
}

juce::Point<int> ThumbCentre(const KoMeterSlider& fader)
{
    // The thumb fields are relative to the fader, so the fader's position is added: a fader at
    // (10, 20) with thumbLeft 2 and thumbWidth 8 gives x = 16.
    return fader.getPosition() + juce::Point<int>(fader.thumbLeft + fader.thumbWidth / 2,
                                                  fader.thumbPosY + fader.thumbHeight / 2);
}

juce::String DisplayText(KoProcessor& processor, int index)
{
    const FxUIParam* p = processor.getHostParameter(index)->param;
    char buf[128] = {};
    p->MapParamToDisplayText(p->MapCtlToParam(processor.getCtlValue(index)), buf, sizeof(buf));
    return buf;
}
} // namespace pe
