#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KoProcessor;

// The magnitude response of the selected noise shape ("Noise Shape") as a
// filled curve over a grid image. The effect container answers the response
// at the frequencies of the plot's pixel columns (KoMaxiC::Dispatcher,
// kMaxiShapeResponse); the view only chooses the frequencies, maps dB to
// pixels and draws. Once a host has prepared the effect, the curve is the
// response at the effect's rate, in the frequency frame that fits that rate,
// and ends at its Nyquist frequency; before, the shape's own rate and frame.
// Every paint asks afresh; the editor repaints the view when "Noise Shape"
// changes, and the view repaints itself after every preparation, which may
// have changed the rate. Message thread.
class DitherView : public juce::Component, private juce::ChangeListener
{
public:
    // Loads the grid image and takes its fixed size, 234 x 134.
    explicit DitherView(KoProcessor& processor);
    ~DitherView() override;

    // The plot rectangle and its dB range; fixed, whatever the view's size.
    void resized() override;
    void paint(juce::Graphics& g) override;

    // "Noise Shape" in the container's parameter table.
    static constexpr int kShapeParam = 7;
    // Before a host has prepared the effect, shapes from here on are drawn at
    // 96 kHz, the rate they are made for.
    static constexpr int kFirstHighRateShape = 10;
    // The two frequency frames of the panel's art: the grid image's, up to
    // 22.05 kHz, and the panel's own beneath it, up to 48 kHz. A rate up to
    // kNarrowFrameMaxRate is drawn in the narrow one, which then leaves out at
    // most 2 kHz above the audible band; a higher rate in the wide one, which
    // shows where the shapes move the noise beyond it.
    static constexpr float kNarrowFrameRate = 44100.0f;
    static constexpr float kWideFrameRate = 96000.0f;
    static constexpr float kNarrowFrameMaxRate = 48000.0f;

    KoProcessor* processor;
    // "Kovaro_BL_plot20.png"; empty when it cannot be read.
    juce::Image background;
    int plotX = 0;
    int plotY = 0;
    int plotWidth = 0;
    int plotHeight = 0;
    float minDb = 0.0f;
    float maxDb = 1.0f;

private:
    // The processor's change message follows every preparation.
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    // The curve over the plot, clipped to it: the response at rate, in the
    // frame whose right edge is half frameRate; false, drawing nothing, when
    // scratch memory runs out.
    bool paintCurve(juce::Graphics& g, float frameRate, float rate);
    // The height of a level in dB; a level that is not a finite number lies on
    // the plot's edge it points to.
    float heightOf(float db) const;
};
