#pragma once

#include "KoImageStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KoProcessor;

// A fader with an image thumb. Dragging the thumb moves it along the track and
// tells the listeners, which write the parameter; a press beside the thumb does
// nothing, a double click returns to the default.
class KoMeterSlider : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void meterSliderValueChanged(KoMeterSlider* slider) = 0;
        virtual void meterSliderDragStarted(KoMeterSlider* slider) = 0;
        virtual void meterSliderDragEnded(KoMeterSlider* slider) = 0;
    };

    // The flag is not used.
    KoMeterSlider(KoProcessor& processor, int paramIndex, bool flag);
    // Ends a drag in progress, so that the host gesture it opened is closed.
    ~KoMeterSlider() override;

    // Appends l unless it is null or already listed.
    void addListener(Listener* l);
    // Shows control value c from elsewhere; no listener is told.
    void setValue(float c);
    // The track length for the thumb; 0 when the thumb fills the fader.
    int travel() const;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    bool horizontal = false;
    bool interactive = true;
    float alpha = 1.0f;
    int frame = 0;
    juce::Array<Listener*> listeners;
    // Thumb position along the track, 0..1 from the left or top end.
    float value = 0.0f;
    // The parameter runs opposite to value: control value = 1 - value.
    bool inverted = true;
    KoImageStrip* strip = nullptr;
    KoProcessor& processor;
    int paramIndex;
    int thumbLeft = 0;
    int thumbTop = 0;
    int thumbPosY = 0;
    int thumbPosX = 0;
    int thumbWidth = 0;
    int thumbHeight = 0;
    bool dragging = false;
    int dragStartX = 0;
    int dragStartY = 0;
    float dragStartValue = 0.0f;
    bool fine = false;
    // The double click's control value; the owner sets both.
    bool hasDefault = false;
    float defaultValue = 0.0f;

private:
    void placeThumb();
    template <typename Fn>
    void tellListeners(Fn fn);
};
