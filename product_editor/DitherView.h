#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KoProcessor;

// The magnitude response of the selected noise shape ("Noise Shape") as a
// filled curve over a grid image. The effect container answers the response
// at the frequencies of the plot's pixel columns (KoMaxiC::Dispatcher,
// kMaxiShapeResponse); the view only chooses the frequencies, maps dB to
// pixels and draws. Every paint asks afresh; the editor repaints the view
// when "Noise Shape" changes. Message thread.
class DitherView : public juce::Component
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
    // Shapes from here on are made for 96 kHz and drawn up to 48 kHz, without
    // the grid, whose labels are for 44.1 kHz.
    static constexpr int kFirstHighRateShape = 10;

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
    // The curve over the plot, clipped to it; false, drawing nothing, when the
    // container cannot be asked or scratch memory runs out.
    bool paintCurve(juce::Graphics& g, float sampleRate);
    // The height of a level in dB; a level that is not a finite number lies on
    // the plot's edge it points to.
    float heightOf(float db) const;
};
