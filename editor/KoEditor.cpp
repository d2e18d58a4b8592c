#include "KoEditor.h"

#include "KoEditText.h"
#include "KoHostWindow.h"
#include "KoKeyboardFocusTraverser.h"
#include "KoMeterSlider.h"
#include "KoSlider.h"
#include "KoXErrorTrap.h"
#include "fx/FxUIParam.h"
#include "log/KoLog.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The interface scale of the process and its open editors, message thread
// only. JUCE's desktop scale stays 1: its LV2 wrapper tells the host the
// editor's unscaled size, so a host window would cut off everything beyond
// it; an editor whose own size is the scaled one tells every wrapper the
// truth.
float gKoInterfaceScale = 1.0f;
std::vector<KoEditor*> gKoOpenEditors;
// The last scale chosen in the Preferences is not in the file (it could not
// be written): the process alone knows it, and an editor opening keeps it.
bool gKoScaleChoiceUnsaved = false;

int StoredScalePct(juce::PropertiesFile& prefs)
{
    const int percent = prefs.getIntValue("InterfaceScale", 0);
    return percent < 1 ? 100 : percent;
}

// The preferences file as it is on disk now. Its modification time to the
// nanosecond and its inode (a save replaces the file) tell two saves of one
// size within a second apart, which JUCE's whole seconds would not.
PresetFileId PrefsFileId(const juce::PropertiesFile& prefs)
{
    return PresetFileStat(prefs.getFile().getFullPathName().toStdString());
}
} // namespace

KoEditor::KoEditor(KoProcessor& p) : juce::AudioProcessorEditor(p), processor(p)
{
    gKoOpenEditors.push_back(this);
    // Inside a host, X errors of the plug-in's windows would reach the
    // host's handler, which may end the host.
    if (p.wrapperType != juce::AudioProcessor::wrapperType_Standalone &&
        p.wrapperType != juce::AudioProcessor::wrapperType_Undefined)
        KoXErrorTrapTakeJuceDisplay();
    // Presses on the content's empty places reach the editor, as before the
    // content was there.
    content.setInterceptsMouseClicks(false, true);
    addAndMakeVisible(content);
    // A tip shows as soon as the mouse rests on a control.
    tooltipWindow->setMillisecondsBeforeTipAppears(0);
    if (gKoLogLevel >= 3)
        KoLog3("KoEditor", "KoEditor constructor");
}

KoEditor::~KoEditor()
{
    gKoOpenEditors.erase(std::remove(gKoOpenEditors.begin(), gKoOpenEditors.end(), this),
                         gKoOpenEditors.end());
    if (gKoLogLevel >= 3)
        KoLog3("KoEditor", "~KoEditor");
}

std::unique_ptr<juce::ComponentTraverser> KoEditor::createFocusTraverser()
{
    return std::make_unique<KoKeyboardFocusTraverser>();
}

void KoEditor::paint(juce::Graphics& g)
{
    if (contentArea.contains(getLocalBounds()))
        return;
    g.excludeClipRegion(contentArea);
    g.fillAll(surroundColour);
}

void KoEditor::resized()
{
    placeContent();
}

void KoEditor::mouseDown(const juce::MouseEvent&)
{
    backgroundClicked();
}

int KoEditor::getControlParameterIndex(juce::Component& c)
{
    int index = -1;
    if (auto* s = dynamic_cast<KoSlider*>(&c))
    {
        index = s->paramIndex;
        if (gKoLogLevel >= 4)
            KoLog4("KoEditor", "getControlParameterIndex: Slider %d", index);
    }
    if (auto* s = dynamic_cast<KoMeterSlider*>(&c))
    {
        index = s->paramIndex;
        if (gKoLogLevel >= 4)
            KoLog4("KoEditor", "getControlParameterIndex: MeterSlider %d", index);
    }
    if (auto* t = dynamic_cast<KoEditText*>(&c))
    {
        index = t->paramIndex;
        if (gKoLogLevel >= 4)
            KoLog4("KoEditor", "getControlParameterIndex: KoEditText %d", index);
    }
    return index;
}

void KoEditor::putParam(int index, float value)
{
    if ((unsigned)index >= (unsigned)processor.getNumParam())
        return;
    KoParameter* p = processor.getHostParameter(index);
    if (p == nullptr || p->param == nullptr)
        return;
    float c;
    {
        // The view's range, which a re-creation of the effect initialises
        // afresh under this lock.
        const juce::ScopedLock sl(processor.callbackLock);
        c = p->param->MapParamToCtl(value);
    }
    p->setValue(c);
    p->sendValueChangedMessageToListeners(c);
    // Undo, the A/B banks, preset loads and the toolbar's bypass button all
    // come here; a host follows bypass through its own switch only.
    processor.reportBypassOf(p);
}

void KoEditor::setInterfaceScalePct(int percent)
{
    // A scale of 0 would collapse every window of the process, and one far
    // beyond the choices offered would blow them up past any screen: the
    // scale is every window's, so it stays within the choices.
    if (percent < 1)
        percent = 100;
    const juce::Array<int> choices = processor.getInterfaceScalePctArray();
    if (!choices.isEmpty())
    {
        const auto [lo, hi] = std::minmax_element(choices.begin(), choices.end());
        percent = std::clamp(percent, *lo, *hi);
    }
    gKoInterfaceScale = (float)percent / 100.0f;
    for (KoEditor* e : gKoOpenEditors)
        e->resizeToInterfaceScale();
}

float KoEditor::getInterfaceScale()
{
    return gKoInterfaceScale;
}

void KoEditor::takeCurrentInterfaceScale()
{
    // Taken before the read: a write that comes after it is seen later.
    if (processor.prefs != nullptr)
        prefsSeen = PrefsFileId(*processor.prefs);
    // A file that cannot be read leaves the process's scale as it is.
    if (gKoScaleChoiceUnsaved || processor.prefs == nullptr || !processor.reloadPrefs())
        resizeToInterfaceScale();
    else
        setInterfaceScalePct(StoredScalePct(*processor.prefs));
    hostWindowWatch.start();
    scaleFollower.startTimer(kScaleFollowMs);
}

void KoEditor::followStoredInterfaceScale()
{
    juce::PropertiesFile* prefs = processor.prefs.get();
    // A choice the file could not keep, here or in this instance's own
    // settings, stays the process's.
    if (prefs == nullptr || prefs->getFile() == juce::File() || gKoScaleChoiceUnsaved ||
        prefs->needsToBeSaved())
        return;
    const PresetFileId now = PrefsFileId(*prefs);
    if (now == prefsSeen)
        return;
    prefsSeen = now;
    if (!processor.reloadPrefs())
        return;
    const int percent = StoredScalePct(*prefs);
    if (percent != juce::roundToInt(gKoInterfaceScale * 100.0f))
        setInterfaceScalePct(percent);
}

void KoEditor::placeContent()
{
    const float scale = gKoInterfaceScale;
    content.setBounds(0, 0, unscaledWidth, unscaledHeight);
    // Whole pixels inside the scaled panel: no part-covered edge row.
    const int w = (int)std::floor((float)unscaledWidth * scale);
    const int h = (int)std::floor((float)unscaledHeight * scale);
    // Some LV2 hosts keep their window's larger size when the scale goes
    // down, and size the editor to it: the content then sits in the middle.
    const int x = std::max(0, (getWidth() - w) / 2);
    const int y = std::max(0, (getHeight() - h) / 2);
    const juce::Rectangle<int> area(x, y, w, h);
    content.setTransform(juce::AffineTransform::scale(scale).translated((float)x, (float)y));
    if (area != contentArea)
        repaint();
    contentArea = area;
}

void KoEditor::resizeToInterfaceScale()
{
    placeContent();
    const juce::Rectangle<int> size = contentArea.withZeroOrigin();
    if (size == getLocalBounds())
        return;
    // The editor's own size change is what asks the host for its window's
    // size: the LV2 wrapper's resize request, the VST3 view's resize.
    setSize(size.getWidth(), size.getHeight());
    hostWindowWatch.start();
    // JUCE repaints inside setSize, before a window of its own has grown,
    // clipped to its old size: the grown part would stay black.
    repaint();
    // In a window of its own (the Standalone's), which grew with the editor
    // from its top-left corner, the whole window stays on the screen.
    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        if (auto* d = juce::Desktop::getInstance().getDisplays().getDisplayForRect(
                window->getScreenBounds()))
            window->setBounds(window->getBounds().constrainedWithin(d->userArea));
}

void KoEditor::fillHostWindow()
{
    // JUCE's LV2 wrapper sizes its own window to the editor after asking the
    // host for that size; a host that keeps its larger window (Ardour, which
    // also stores that size in the session) would show its own background
    // beyond it. Other formats' hosts size their window to the view's.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        return;
    juce::Component* top = getTopLevelComponent();
    if (top == this)
        return;
    const juce::Rectangle<int> host = KoHostWindowSize(*top);
    const int w = std::max(host.getWidth(), top->getWidth());
    const int h = std::max(host.getHeight(), top->getHeight());
    if (w != top->getWidth() || h != top->getHeight())
        top->setSize(w, h);
}

void KoEditor::HostWindowWatch::start()
{
    // Two seconds: hosts answer a resize request from their own event loop.
    ticksLeft = 8;
    startTimer(250);
}

void KoEditor::HostWindowWatch::timerCallback()
{
    if (--ticksLeft <= 0)
        stopTimer();
    editor.fillHostWindow();
}

void KoEditor::onPreferencesUpdated()
{
    juce::PropertiesFile* prefs = processor.prefs.get();
    if (prefs == nullptr)
        return;
    setKnobDragMode(
        (KoProcessor::KnobDragMode)std::clamp(prefs->getIntValue("KnobDragMode", 2), 0, 3));
    setShowValuePopups(prefs->getBoolValue("ShowValuePopups", true));
    setInterfaceScalePct(StoredScalePct(*prefs));
    // The Preferences wrote the file, unless it could not: then an editor
    // opening later must not take the file's older scale.
    gKoScaleChoiceUnsaved = prefs->needsToBeSaved();
    setMeterUpdateMsec(std::clamp(prefs->getIntValue("MeterUpdateMsec", 50), 20, 500));
    gKoLogLevel = std::clamp(prefs->getIntValue("LogLevel", 0), 0, 5);
}

void KoEditor::backgroundClicked()
{
    exitFocusMode();
}

void KoEditor::exitFocusMode()
{
    // As juce::Component::unfocusAllComponents: the focused component hears
    // focusLost (a value text commits there) and the desktop's focus
    // callback runs.
    juce::Component::unfocusAllComponents();
    for (auto* t : focusableTexts)
        t->setWantsKeyboardFocus(false);
}

void KoEditor::enterFocusMode(KoEditText* text)
{
    for (auto* t : focusableTexts)
        t->setWantsKeyboardFocus(true);
    if (text != nullptr)
        text->grabKeyboardFocus();
}

void KoEditor::addFocusableText(KoEditText* text)
{
    if (text == nullptr || focusableTexts.contains(text))
        return;
    focusableTexts.add(text);
    text->setExplicitFocusOrder(focusableTexts.size());
}

void KoEditor::removeFocusableText(KoEditText* text)
{
    focusableTexts.removeAllInstancesOf(text);
}
