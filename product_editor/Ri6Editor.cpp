// The product editor's construction, layout and destruction.
#include "Ri6Editor.h"

#include "KoFolders.h"
#include "KoPluginDef.h"
#include "Ri6Processor.h"
#include "log/KoLog.h"

#include <algorithm>

Ri6Editor::Ri6Editor(Ri6Processor& p)
    : KoEditor(p), outLevelL(kRi6LevelResetDb, kRi6ReadingHoldMs),
      outLevelR(kRi6LevelResetDb, kRi6ReadingHoldMs),
      outPeakL(kRi6LevelResetDb, kRi6PeakHoldMs, true, kRi6PeakDecayDbPerSec),
      outPeakR(kRi6LevelResetDb, kRi6PeakHoldMs, true, kRi6PeakDecayDbPerSec),
      inLevelL(kRi6LevelResetDb, kRi6ReadingHoldMs), inLevelR(kRi6LevelResetDb, kRi6ReadingHoldMs),
      inPeakL(kRi6LevelResetDb, kRi6PeakHoldMs, true, kRi6PeakDecayDbPerSec),
      inPeakR(kRi6LevelResetDb, kRi6PeakHoldMs, true, kRi6PeakDecayDbPerSec),
      gainReduction(kRi6GainResetDb, kRi6ReadingHoldMs, true)
{
    // The select-button image is cut as one column by two rows.
    selectButtonStrip.load(KoGetPlugGuiPath(kRi6SelectButtonImage), 1, 2);
    normalFont = std::make_unique<KoFontStrip>(KoGetPlugGuiPath(kRi6NormalFontImage));
    selectedFont = std::make_unique<KoFontStrip>(KoGetPlugGuiPath(kRi6SelectedFontImage));
    overFont = std::make_unique<KoFontStrip>(KoGetPlugGuiPath(kRi6OverFontImage));

    // The preset manager takes the definition's factory presets as its group, and the toolbar
    // takes the preset manager and a font, so these three are made in this order after the fonts.
    mainGroup = std::make_unique<KoPresetMgr>(gKoPluginDef);
    presetMgr = std::make_unique<KoPluginPresetMgr>(*this);
    toolbar = std::make_unique<KoPluginMenuBar>(*presetMgr, *this, normalFont.get());

    // buildMeters hands the fonts made above to the peak readouts, so the fonts must exist first.
    buildFaders();
    buildMeters();
    panel = std::make_unique<KoBackgroundImageComponent>(this);
    // One entry per parameter, with a negative parameter count giving none; -1 never equals a
    // shown value, so every control counts as stale.
    shownValues.assign((size_t)std::max(0, processor.getNumParam()), -1.0f);

    // Strips are kept in table order: a row's index in gStripDefTab is the index that toggles and
    // faders use to find their image.
    for (const auto& row : gStripDefTab)
    {
        auto strip = std::make_unique<KoImageStrip>();
        strip->load(KoGetPlugGuiPath(row.imageFile), row.columns, row.rows);
        strips.push_back(std::move(strip));
    }
    buildValueTexts();
    setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
    buildToggles();
    buildSelectors();
    addMeters();
    // addFaders takes its thumb images from strips, so the strips must be loaded by now.
    addFaders();
    // The group goes in before the user presets are loaded.
    hookUpPresets();
    getContent().addAndMakeVisible(*toolbar);

    // The plot registers itself as a change listener of the processor when it is made.
    plot = std::make_unique<DitherView>(processor);
    getContent().addAndMakeVisible(*plot);
    panel->loadImage(KoGetPlugGuiPath(kRi6PanelImage));
    getContent().addAndMakeVisible(*panel);
    // The panel is added last but sent to the back, so every other child draws over it.
    panel->toBack();
    // Around the panel, where a host's larger window shows beyond it, the
    // panel's own frame colour.
    if (panel->panelImage.isValid())
        surroundColour =
            panel->panelImage.getPixelAt(0, panel->panelImage.getHeight() - 1).withAlpha(1.0f);

    unscaledWidth = kRi6EditorWidth;
    unscaledHeight = kRi6EditorHeight;
    // setSize runs resized, which places every child, so it comes only after all children exist.
    setSize(kRi6EditorWidth, kRi6EditorHeight);
    // The font images leave a pixel of air on both sides of every glyph.
    for (auto* font : {normalFont.get(), selectedFont.get(), overFont.get()})
        font->spacing = -1;

    takeCurrentInterfaceScale();
    // Every shown value is -1: the first tick brings every control up to its
    // parameter, and reads the meters, before the editor first paints.
    timerCallback();
    startMeterTimer();
}

// Children are released roughly in reverse order of making. Readouts, texts, buttons and faders
// were given raw pointers to fonts and strips, and the toolbar refers to the preset manager, which
// holds mainGroup. So each goes before what it points to.
Ri6Editor::~Ri6Editor()
{
    // Nothing below may run a tick on half-released children.
    stopTimer();
    shownValues.clear();
    plot.reset();
    panel.reset();
    outPeakReset.reset();
    inPeakReset.reset();
    for (int m = kNumMeters; --m >= 0;)
        peakTexts[m].reset();
    for (int m = kNumMeters; --m >= 0;)
        meterBars[m].reset();
    // A fader released in the middle of a drag ends it: the host's gesture and
    // the preset manager's edit close while both are still there.
    releaseFader.reset();
    outputFaderR.reset();
    outputFaderL.reset();
    thresholdFaderR.reset();
    thresholdFaderL.reset();
    while (!selectorTexts.empty())
        selectorTexts.pop_back();
    while (!selectorButtons.empty())
        selectorButtons.pop_back();
    while (!valueTexts.empty())
        valueTexts.pop_back();
    // The toolbar before the preset manager it refers to, then the group the manager was given.
    toolbar.reset();
    presetMgr.reset();
    mainGroup.reset();
    while (!toggles.empty())
        toggles.pop_back();
    // Fonts and strips go last: every readout, text, button and fader made with them is gone by
    // now.
    overFont.reset();
    selectedFont.reset();
    normalFont.reset();
    strips.clear();
}

//==============================================================================
void Ri6Editor::buildFaders()
{
    // The left and right faders of a pair share one parameter index, so both show and move the
    // same value.
    thresholdFaderL = std::make_unique<KoMeterSlider>(processor, kRi6Threshold, true);
    thresholdFaderR = std::make_unique<KoMeterSlider>(processor, kRi6Threshold, true);
    outputFaderL = std::make_unique<KoMeterSlider>(processor, kRi6OutputLevel, true);
    outputFaderR = std::make_unique<KoMeterSlider>(processor, kRi6OutputLevel, true);
    releaseFader = std::make_unique<KoMeterSlider>(processor, kRi6Release, true);
}

void Ri6Editor::buildMeters()
{
    // The bars get their readings by pointer; the readings are editor members that outlive the
    // bars.
    meterBars[kOutLeft] = std::make_unique<KoMeterBar>(&gRi6MeterBarParam, &outLevelL, &outPeakL);
    meterBars[kOutRight] = std::make_unique<KoMeterBar>(&gRi6MeterBarParam, &outLevelR, &outPeakR);
    meterBars[kInLeft] = std::make_unique<KoMeterBar>(&gRi6MeterBarParam, &inLevelL, &inPeakL);
    meterBars[kInRight] = std::make_unique<KoMeterBar>(&gRi6MeterBarParam, &inLevelR, &inPeakR);
    // The gain-reduction bar has no peak reading.
    meterBars[kGainReduction] =
        std::make_unique<KoMeterBar>(&gRi6GainMeterBarParam, &gainReduction, nullptr);
    for (int m = 0; m < kNumMeters; ++m)
    {
        // The attenuation readout keeps the deepest reduction: the lowest.
        const bool invert = m == kGainReduction;
        peakTexts[m] = std::make_unique<KoPeakText>(normalFont.get(), overFont.get(), invert);
        peakTexts[m]->setHJust(1);
        peakTexts[m]->setVJust(1);
        peakTexts[m]->Reset();
    }
    // Each reset area is bound to the editor and told which meters it clears.
    inPeakReset = std::make_unique<KoPeakResetCtl>(*this, kRi6ResetInputs);
    outPeakReset = std::make_unique<KoPeakResetCtl>(*this, kRi6ResetOutputs);
}

void Ri6Editor::buildValueTexts()
{
    // Binding reads the parameter's view for its text.
    const juce::ScopedLock sl(processor.callbackLock);
    for (const auto& row : gEditTextTab)
    {
        // The text joins the focus order and becomes a visible child itself.
        auto text = std::make_unique<KoEditText>(this, normalFont.get(), selectedFont.get());
        text->bind(&processor, row.param);
        valueTexts.push_back(std::move(text));
    }
}

void Ri6Editor::buildToggles()
{
    for (const auto& row : gButtonDefTab)
    {
        // A row whose strip index is out of range gets a button with no image instead of a read
        // past the end.
        KoImageStrip* strip = row.strip >= 0 && row.strip < (int)strips.size()
                                  ? strips[(size_t)row.strip].get()
                                  : nullptr;
        auto button = std::make_unique<KoImageButton>(strip);
        getContent().addAndMakeVisible(*button);
        button->addListener(this);
        // A click flips the button's own state.
        button->setClickingTogglesState(true);
        toggles.push_back(std::move(button));
    }
}

void Ri6Editor::buildSelectors()
{
    // A selector reads its parameter's range from the view.
    const juce::ScopedLock sl(processor.callbackLock);
    for (const auto& row : gSelectorTab)
    {
        auto button = std::make_unique<KoImageButton>(&selectButtonStrip);
        getContent().addAndMakeVisible(*button);
        button->addListener(this);
        selectorButtons.push_back(std::move(button));

        auto text = std::make_unique<KoStaticTextPopupCtl>(normalFont.get(), processor, row.param);
        getContent().addAndMakeVisible(*text);
        selectorTexts.push_back(std::move(text));
    }
}

void Ri6Editor::addMeters()
{
    // Children are added in this order, so later ones lie above earlier ones. Each reset area,
    // which covers both peak readouts of its side, is added after them and so lies on top.
    for (juce::Component* c :
         {(juce::Component*)meterBars[kOutLeft].get(), (juce::Component*)meterBars[kOutRight].get(),
          (juce::Component*)peakTexts[kOutLeft].get(), (juce::Component*)peakTexts[kOutRight].get(),
          (juce::Component*)outPeakReset.get(), (juce::Component*)meterBars[kInLeft].get(),
          (juce::Component*)meterBars[kInRight].get(), (juce::Component*)peakTexts[kInLeft].get(),
          (juce::Component*)peakTexts[kInRight].get(), (juce::Component*)inPeakReset.get(),
          (juce::Component*)meterBars[kGainReduction].get(),
          (juce::Component*)peakTexts[kGainReduction].get()})
        getContent().addAndMakeVisible(c);
}

std::vector<KoMeterSlider*> Ri6Editor::faderList() const
{
    // The order here must match thumbRows in addFaders.
    return {thresholdFaderL.get(), thresholdFaderR.get(), outputFaderL.get(), outputFaderR.get(),
            releaseFader.get()};
}

void Ri6Editor::addFaders()
{
    // One thumb row per fader, in faderList's order: left, right, left, right, release.
    const int thumbRows[] = {kRi6StripLeftThumb, kRi6StripRightThumb, kRi6StripLeftThumb,
                             kRi6StripRightThumb, kRi6StripReleaseThumb};
    const auto list = faderList();
    for (size_t k = 0; k < list.size(); ++k)
    {
        KoMeterSlider* fader = list[k];
        // There is no range check here: each thumb row must name a strip that has been loaded.
        KoImageStrip* strip = strips[(size_t)thumbRows[k]].get();
        fader->strip = strip;
        fader->frame = 0;
        // The thumb takes the size of one frame of its strip.
        fader->thumbWidth = strip->frameWidth;
        fader->thumbHeight = strip->frameHeight;
        getContent().addAndMakeVisible(*fader);
        fader->addListener(this);
    }
    // A double click returns to the parameter's default as it stands now.
    const juce::ScopedLock sl(processor.callbackLock);
    for (KoMeterSlider* fader : list)
        if (auto* hp = processor.getHostParameter(fader->paramIndex))
        {
            // The host parameter's default is normalised; controlValueOf converts it for the
            // fader. A fader with no host parameter keeps hasDefault as it was.
            fader->defaultValue = controlValueOf(hp->getDefaultValue());
            fader->hasDefault = true;
        }
}

void Ri6Editor::hookUpPresets()
{
    presetMgr->AddGroup(mainGroup.get());
    presetMgr->LoadUserPresets();
}

void Ri6Editor::startMeterTimer()
{
    juce::PropertiesFile* prefs = processor.prefs.get();
    // The period comes from the "MeterUpdateMsec" preference, or the default when the processor
    // has no preferences file.
    const int ms = prefs != nullptr ? prefs->getIntValue("MeterUpdateMsec", kRi6MeterMsecDefault)
                                    : kRi6MeterMsecDefault;
    // The value is clamped here and again in setMeterUpdateMsec, which also bounds any other
    // caller's value.
    setMeterUpdateMsec(std::clamp(ms, kRi6MeterMsecMin, kRi6MeterMsecMax));
}

void Ri6Editor::setMeterUpdateMsec(int ms)
{
    // Every call restarts the timer, so the new period takes effect at once.
    startTimer(std::clamp(ms, kRi6MeterMsecMin, kRi6MeterMsecMax));
}

void Ri6Editor::onPresetLoad(bool)
{
    // The flag is ignored: every load is adjusted the same way.
    presetMgr->AdjustAfterLoad();
}

//==============================================================================
void Ri6Editor::resized()
{
    // The base class runs first; the placements below are in design coordinates.
    KoEditor::resized();
    // The children's places are in the content's design coordinates.
    for (size_t r = 0; r < valueTexts.size() && r < (size_t)kRi6NumEditTexts; ++r)
    {
        const auto& row = gEditTextTab[r];
        valueTexts[r]->setBounds(row.x, row.y, row.width, row.height);
    }
    for (size_t r = 0; r < toggles.size() && r < (size_t)kRi6NumToggles; ++r)
    {
        const auto& row = gButtonDefTab[r];
        toggles[r]->setBounds(row.x, row.y, row.width, row.height);
    }
    for (size_t r = 0; r < selectorButtons.size() && r < (size_t)kRi6NumSelectors; ++r)
    {
        const auto& row = gSelectorTab[r];
        // Each selector row places two children: its button and its value text.
        selectorButtons[r]->setBounds(row.buttonX, row.buttonY, row.buttonWidth, row.buttonHeight);
        selectorTexts[r]->setBounds(row.textX, row.textY, row.textWidth, row.textHeight);
    }

    namespace B = Ri6Bounds;
    // Children with fixed places, taken from Ri6Bounds, where the panel art draws beneath them.
    const std::pair<juce::Component*, juce::Rectangle<int>> fixed[] = {
        {meterBars[kInLeft].get(), B::inMeterL},
        {meterBars[kInRight].get(), B::inMeterR},
        {meterBars[kOutLeft].get(), B::outMeterL},
        {meterBars[kOutRight].get(), B::outMeterR},
        {meterBars[kGainReduction].get(), B::grMeter},
        {peakTexts[kInLeft].get(), B::inPeakL},
        {peakTexts[kInRight].get(), B::inPeakR},
        {peakTexts[kOutLeft].get(), B::outPeakL},
        {peakTexts[kOutRight].get(), B::outPeakR},
        {peakTexts[kGainReduction].get(), B::grPeak},
        {inPeakReset.get(), B::inPeakReset},
        {outPeakReset.get(), B::outPeakReset},
        {thresholdFaderL.get(), B::thresholdFaderL},
        {thresholdFaderR.get(), B::thresholdFaderR},
        {outputFaderL.get(), B::outputFaderL},
        {outputFaderR.get(), B::outputFaderR},
        {releaseFader.get(), B::releaseFader},
        {toolbar.get(), B::toolbar},
        {plot.get(), B::plot},
        {panel.get(), B::panel},
    };
    // A child that was never made is skipped.
    for (const auto& [child, bounds] : fixed)
        if (child != nullptr)
            child->setBounds(bounds);
}
