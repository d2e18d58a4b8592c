#pragma once

#include "KoProcessor.h"
#include "PresetFileIO.h"

#include <juce_audio_processors/juce_audio_processors.h>

class KoEditText;

// The base of every plug-in window of the framework. It holds the link to the
// processor, the design size used for interface scaling, the value texts that
// take part in keyboard focus mode and the tooltip window shared by every
// editor of the process; its hooks let the toolbar, the preset manager, the
// preferences dialog and the peak-reset areas reach the concrete editor.
// Everything here runs on the message thread.
//
// Keyboard focus mode: outside it no value text wants the keyboard focus, so
// keys reach the host. A press on a value text enters it (every listed text
// then wants focus, the pressed one takes it); Tab and Shift+Tab move between
// the texts; Return, Escape or a click on the background panel leave it.
// Every loss of focus commits the text that had it.
//
// The interface scale is the process's: every open editor measures its
// design size times the scale, so that a host learns the whole size from the
// editor itself. Each plug-in format's library keeps its own copy of it, and
// a host may keep an editor whose window it closed (Ardour keeps a VST3's)
// and only show it again: an open editor also follows the scale that the
// preferences file holds whenever another library (or program) writes it
// there. Every child lives in one content component (getContent),
// which alone carries the scale: a child added at any time is scaled with
// the rest. A host that holds its window larger than that (LV2 hosts may)
// sees the content centred and the editor's surround colour around it.
class KoEditor : public juce::AudioProcessorEditor
{
public:
    explicit KoEditor(KoProcessor& processor);
    ~KoEditor() override;

    //==========================================================================
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;
    // Fills whatever the content leaves uncovered with the surround colour;
    // an editor of the scaled size is all content.
    void paint(juce::Graphics& g) override;
    // Places the content at the scale, centred when the host made the editor
    // larger. A concrete editor that lays out its children calls this first.
    void resized() override;
    // A press around the content is a press on the background.
    void mouseDown(const juce::MouseEvent& e) override;
    // The host parameter a control edits; -1 for any other component.
    int getControlParameterIndex(juce::Component& c) override;

    //==========================================================================
    // Hooks, in this order.

    // Sets host parameter index to value, in the parameter's own units, and
    // tells the host (for "Enable", its bypass switch too). Used by preset
    // loads, undo, the A/B banks and the toolbar's bypass button.
    virtual void putParam(int index, float value);
    virtual void setKnobDragMode(KoProcessor::KnobDragMode mode) {}
    virtual void setShowValuePopups(bool show) {}
    // Sets the interface scale of the process, one of the offered choices:
    // every open editor of the process takes its design size times the scale
    // with its content scaled to fit, and the dialogs follow (see
    // getInterfaceScale).
    virtual void setInterfaceScalePct(int percent);
    virtual void setMeterUpdateMsec(int msec) {}
    // After a preset load; mainGroup is true for the main preset group.
    virtual void onPresetLoad(bool mainGroup) {}
    virtual void resetPeakText(int index) {}
    // A press on the background panel: leaves keyboard focus mode.
    virtual void backgroundClicked();
    // Reads the preferences again and applies them through the hooks above
    // and to the log level.
    virtual void onPreferencesUpdated();

    //==========================================================================
    // Leaves keyboard focus mode: the focused component loses the focus (a
    // value text commits), and no value text wants focus any more.
    void exitFocusMode();
    // Enters keyboard focus mode with text taking the focus.
    void enterFocusMode(KoEditText* text);
    // A value text joins keyboard focus mode at the end of the order.
    void addFocusableText(KoEditText* text);
    void removeFocusableText(KoEditText* text);
    const juce::Array<KoEditText*>& getFocusableTexts() const { return focusableTexts; }

    // The interface scale of the process (1.0 for 100 %), which every
    // editor and every dialog window of the framework shows.
    static float getInterfaceScale();
    // How often an open editor looks whether the preferences file changed.
    static constexpr int kScaleFollowMs = 500;
    // Takes the file's scale when the file changed since this editor last
    // read it (another format's library or another program wrote it),
    // unless the process holds a choice the file could not keep.
    void followStoredInterfaceScale();

    // Where every child of the editor goes: it is the design size, in design
    // coordinates, and shows at the interface scale.
    juce::Component& getContent() { return content; }
    // Where the content shows in the editor, in whole pixels.
    juce::Rectangle<int> getContentArea() const { return contentArea; }

    KoProcessor& processor;
    // The design size in unscaled pixels; the concrete editor sets it.
    int unscaledWidth = 0;
    int unscaledHeight = 0;
    // Paints what the host's window shows beyond the content.
    juce::Colour surroundColour = juce::Colours::black;

protected:
    // For an editor being opened, once its design size is set: takes the
    // scale last chosen in the process, or else the one the preferences file
    // holds now (another instance may have written it since this one was
    // made), and sizes the editor to it; from then on, follows the file.
    void takeCurrentInterfaceScale();

private:
    // Sizes the editor to its design size times the process's scale, with
    // the content placed to match.
    void resizeToInterfaceScale();
    void placeContent();
    // In an LV2 host: makes the editor's own window as large as the window
    // the host holds it in, where the host kept that larger than the editor
    // asked (an LV2 host need not shrink its window); the content then shows
    // centred.
    void fillHostWindow();

    // Runs fillHostWindow for a short while after the editor opened or
    // resized itself, while the host answers the resize request.
    class HostWindowWatch : public juce::Timer
    {
    public:
        explicit HostWindowWatch(KoEditor& e) : editor(e) {}
        void start();
        void timerCallback() override;

    private:
        KoEditor& editor;
        int ticksLeft = 0;
    };

    // Runs followStoredInterfaceScale while the editor is open.
    class ScaleFollower : public juce::Timer
    {
    public:
        explicit ScaleFollower(KoEditor& e) : editor(e) {}
        void timerCallback() override { editor.followStoredInterfaceScale(); }

    private:
        KoEditor& editor;
    };

    juce::Component content;
    juce::Rectangle<int> contentArea;
    juce::Array<KoEditText*> focusableTexts;
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;
    HostWindowWatch hostWindowWatch{*this};
    // What the preferences file looked like when this editor last read it.
    PresetFileId prefsSeen;
    ScaleFollower scaleFollower{*this};
};
