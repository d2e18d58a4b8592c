#pragma once

#include "KoMeterVal.h"
#include "dsp/TableXY.h"

#include <juce_gui_basics/juce_gui_basics.h>

// How a meter bar looks: constant data of the product.
struct KoMeterBarParam
{
    // The fully lit meter image, in the product's image folder.
    const char* imageFile;
    // The bar grows along x (true) or y (false).
    bool horizontal;
    // The lit part runs from the scaled position to the far end (a vertical
    // bar then hangs from the top) instead of from the start (it rises from
    // the bottom).
    bool fromEnd;
    // Draw the one-pixel peak line when a peak holder is given.
    bool showPeak;
    // Points {position 0..1, value} of the scale, rising in both; owned by
    // the record's owner.
    TableXYEntry* scaleTable;
    int scaleCount;
};

// A bar meter: reveals the slice of the lit meter image up to the scaled
// value of its bar holder, with an optional one-pixel peak line; the unlit
// part is not drawn, so the panel behind shows through. It reads its holders
// when it paints, which also advances a peak holder's hold and fall.
class KoMeterBar : public juce::Component
{
public:
    // Copies the record; the holders are not owned and the peak one may be
    // null. A meter image that cannot be read leaves the bar blank, silently.
    KoMeterBar(const KoMeterBarParam* param, KoMeterVal* bar, KoMeterVal* peak);

    void paint(juce::Graphics& g) override;

    // Where value lies along the bar, 0..1; 0 for a value that is not a number.
    float scaledPosition(float value) const;

    juce::Image image;
    KoMeterVal* bar;
    KoMeterVal* peak;
    KoMeterBarParam param;
    TableXY scale;

private:
    // Copies the image's slice [a, b) of the bar's length, counted from the
    // start (left, or bottom), over the same part of the component.
    void drawSlice(juce::Graphics& g, int a, int b) const;
};
