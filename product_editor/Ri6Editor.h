#pragma once

#include "DitherView.h"
#include "KoBackgroundImageComponent.h"
#include "KoEditText.h"
#include "KoEditor.h"
#include "KoFontStrip.h"
#include "KoImageButton.h"
#include "KoImageStrip.h"
#include "KoMeterBar.h"
#include "KoMeterSlider.h"
#include "KoMeterVal.h"
#include "KoPeakResetCtl.h"
#include "KoPeakText.h"
#include "KoPluginMenuBar.h"
#include "KoPluginPresetMgr.h"
#include "KoPresetMgr.h"
#include "KoStaticTextPopupCtl.h"
#include "Ri6EditorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Ri6Processor;
class VavoRe;

// The plug-in's own window: a fixed panel of 561 x 295 pixels with the
// toolbar, the limiter's and the dither's controls, the level and
// gain-reduction meters and the noise-shape plot, each control bound to one
// of the effect's ten parameters.
//
// Both directions of a binding meet in parameterChanged: the editor's own
// faders call it at once; every other change (host automation, preset
// loads, undo, toggles, selectors, typed values) reaches the controls
// through the timer, which compares each host parameter's value with the
// one last shown. The timer also reads the meters.
//
// Everything runs on the message thread. Every read of the effect's
// parameter views and meters holds the processor's callbackLock: a host may
// re-create the effect (a rate or layout change) on a thread of its own,
// and re-creation initialises the views afresh under that lock.
class Ri6Editor : public KoEditor,
                  public KoMeterSlider::Listener,
                  public juce::Button::Listener,
                  public juce::Timer
{
public:
    explicit Ri6Editor(Ri6Processor& processor);
    ~Ri6Editor() override;

    //==========================================================================
    // Places the content at the interface scale and every child in it from
    // the layout tables.
    void resized() override;
    // The product has no rotary knobs.
    void setKnobDragMode(KoProcessor::KnobDragMode) override {}
    // (Re)starts the timer with this period.
    void setMeterUpdateMsec(int ms) override;
    void onPresetLoad(bool mainGroup) override;
    // Resets the two peak readouts of the inputs (0) or of the outputs (1).
    void resetPeakText(int index) override;

    //==========================================================================
    // A fader writes its parameter; a drag is one host gesture.
    void meterSliderValueChanged(KoMeterSlider* slider) override;
    void meterSliderDragStarted(KoMeterSlider* slider) override;
    void meterSliderDragEnded(KoMeterSlider* slider) override;
    // Toggles write their parameter; a selector button steps its selector,
    // down while Shift is held.
    void buttonClicked(juce::Button* button) override;

    //==========================================================================
    // Parameter polling, then the meter reads and the repaints of the meters
    // whose values changed.
    void timerCallback() override;
    // Brings parameter i's controls and the current A/B bank up to the host
    // parameter's value, a write the render thread parked included.
    void parameterChanged(int i);

    //==========================================================================
    // The meters in the order of their holders and repaints.
    enum Meter : int
    {
        kOutLeft = 0,
        kOutRight,
        kInLeft,
        kInRight,
        kGainReduction,
        kNumMeters
    };

    // Every child, all owned here. Built in the constructor in the order its
    // steps are numbered, released in the destructor in the order it lists.
    KoImageStrip selectButtonStrip;
    std::vector<std::unique_ptr<KoImageStrip>> strips;
    std::unique_ptr<KoFontStrip> normalFont;
    std::unique_ptr<KoFontStrip> selectedFont;
    std::unique_ptr<KoFontStrip> overFont;
    std::vector<std::unique_ptr<KoImageButton>> toggles;
    std::unique_ptr<KoPresetMgr> mainGroup;
    std::unique_ptr<KoPluginPresetMgr> presetMgr;
    // Its bypass button stands for "Enable": pressed while it is 0.
    std::unique_ptr<KoPluginMenuBar> toolbar;
    std::vector<std::unique_ptr<KoEditText>> valueTexts;
    std::vector<std::unique_ptr<KoImageButton>> selectorButtons;
    std::vector<std::unique_ptr<KoStaticTextPopupCtl>> selectorTexts;
    std::unique_ptr<KoMeterSlider> thresholdFaderL;
    std::unique_ptr<KoMeterSlider> thresholdFaderR;
    std::unique_ptr<KoMeterSlider> outputFaderL;
    std::unique_ptr<KoMeterSlider> outputFaderR;
    std::unique_ptr<KoMeterSlider> releaseFader;

    // Meter value holders: level and peak per level meter, then gain
    // reduction (KoMeterVal's settings in Ri6EditorLayout.h).
    KoValidMeterVal outLevelL, outLevelR;
    KoPeakIndMeterVal outPeakL, outPeakR;
    KoValidMeterVal inLevelL, inLevelR;
    KoPeakIndMeterVal inPeakL, inPeakR;
    KoValidMeterVal gainReduction;
    std::unique_ptr<KoMeterBar> meterBars[kNumMeters];
    // The readouts, in the order of the meters: the last is the attenuation.
    std::unique_ptr<KoPeakText> peakTexts[kNumMeters];
    std::unique_ptr<KoPeakResetCtl> inPeakReset;
    std::unique_ptr<KoPeakResetCtl> outPeakReset;

    std::unique_ptr<KoBackgroundImageComponent> panel;
    std::unique_ptr<DitherView> plot;
    // The control value each parameter's controls last showed; -1, which no
    // control value is, until the first tick.
    std::vector<float> shownValues;

    // How many meter repaints the timer has asked for: a stopped effect costs
    // none once its meters are at rest.
    int meterRepaints = 0;

private:
    void buildFaders();
    void buildMeters();
    void buildValueTexts();
    void buildToggles();
    void buildSelectors();
    void addMeters();
    void addFaders();
    void hookUpPresets();
    void startMeterTimer();

    // Tick steps: under callbackLock, the polling and the meter reads.
    void pollParameters();
    void readMeters();
    void readLevels(VavoRe* fx, bool input);
    void readGainReduction(VavoRe* fx);
    void repaintChangedMeters();

    // The controls of one parameter, from its control value c.
    void showFaders(int i, float c);
    void showToggle(int i, float c);
    void showBypass(float c);

    // The five faders in the order they were built.
    std::vector<KoMeterSlider*> faderList() const;
    KoValidMeterVal* levelOf(Meter m);
    KoPeakIndMeterVal* peakOf(Meter m);

    // The value text of parameter i, null for a parameter without one.
    KoEditText* valueTextFor(int i) const;
    // A control value as the controls take it: one that is no finite number
    // counts as the minimum.
    static float controlValueOf(float c);
};
