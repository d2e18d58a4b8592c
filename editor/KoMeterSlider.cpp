/*
 * A slider that draws a thumb from a film strip and moves it by dragging along a track as long as
 * the component less the thumb. value is the thumb's place 0..1 on that track, and placeThumb
 * turns it into a pixel offset on the sliding axis. A drag starts only on the thumb and tells
 * listeners when it starts, at each change and when it ends. setValue repaints without telling
 * listeners.
 */
#include "KoMeterSlider.h"

#include <algorithm>
#include <cmath>

namespace
{
// A control value limited to 0..1; not a number counts as 0.
float Limit01(float v)
{
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// Any of these keys, or the right button, makes a drag move at a tenth of its speed.
bool FineMode(const juce::ModifierKeys& m)
{
    return m.isShiftDown() || m.isCtrlDown() || m.isCommandDown() || m.isRightButtonDown();
}
} // namespace

KoMeterSlider::KoMeterSlider(KoProcessor& p, int index, bool) : processor(p), paramIndex(index) {}

KoMeterSlider::~KoMeterSlider()
{
    // A slider destroyed mid-drag still sends the drag-ended event, so no listener is left waiting
    // for it.
    if (dragging)
    {
        dragging = false;
        tellListeners([this](Listener* l) { l->meterSliderDragEnded(this); });
    }
}

// The size is checked again at each step, so a listener removed during a call never leads to an
// index past the array's end.
template <typename Fn>
void KoMeterSlider::tellListeners(Fn fn)
{
    // Last added first.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            fn(listeners.getUnchecked(i));
}

void KoMeterSlider::addListener(Listener* l)
{
    if (l != nullptr)
        listeners.addIfNotAlreadyThere(l);
}

int KoMeterSlider::travel() const
{
    // This is 0 when the thumb is as long as the component or longer.
    return std::max(0, horizontal ? getWidth() - thumbWidth : getHeight() - thumbHeight);
}

void KoMeterSlider::placeThumb()
{
    // For value 0.25 and travel 200, the thumb sits 50 pixels from the left or top.
    const int pos = (int)std::lround(Limit01(value) * (float)travel());
    (horizontal ? thumbPosX : thumbPosY) = pos;
}

void KoMeterSlider::setValue(float c)
{
    const float v = Limit01(c);
    // With inverted set, a control value of 0.2 puts the thumb at 0.8 of the track.
    value = inverted ? 1.0f - v : v;
    placeThumb();
    repaint();
}

void KoMeterSlider::mouseDown(const juce::MouseEvent& e)
{
    if (!interactive)
        return;
    const auto press = e.mouseDownPosition.roundToInt();
    const juce::Rectangle<int> thumb =
        horizontal ? juce::Rectangle<int>(thumbPosX, thumbTop, thumbWidth, thumbHeight)
                   : juce::Rectangle<int>(thumbLeft, thumbPosY, thumbWidth, thumbHeight);
    // A press beside the thumb does nothing.
    if (!thumb.contains(press))
        return;
    dragging = true;
    dragStartX = press.x;
    dragStartY = press.y;
    dragStartValue = value;
    // The drag measures from the press in the mode of the press, so a held
    // Shift does not re-base it at the first move.
    fine = FineMode(e.mods);
    tellListeners([this](Listener* l) { l->meterSliderDragStarted(this); });
}

void KoMeterSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    const auto at = e.position.roundToInt();
    const bool nowFine = FineMode(e.mods);
    if (nowFine != fine)
    {
        // Continue from where the thumb is, in the new mode, without a jump.
        dragStartValue = value;
        dragStartX = at.x;
        dragStartY = at.y;
        fine = nowFine;
    }
    const int t = travel();
    if (t <= 0)
        return; // No track to move along: the value stays as it is.
    const float factor = fine ? 0.1f : 1.0f;
    const int moved = horizontal ? at.x - dragStartX : at.y - dragStartY;
    // In fine mode with travel 100, a 50-pixel move adds 0.05 to the start value.
    value = Limit01(dragStartValue + (float)moved * factor / (float)t);
    placeThumb();
    tellListeners([this](Listener* l) { l->meterSliderValueChanged(this); });
    repaint();
}

void KoMeterSlider::mouseUp(const juce::MouseEvent&)
{
    if (!dragging)
        return;
    dragging = false;
    tellListeners([this](Listener* l) { l->meterSliderDragEnded(this); });
}

void KoMeterSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    // This sets the value as setValue does, but it also tells listeners.
    if (!interactive || !hasDefault)
        return;
    const float d = Limit01(defaultValue);
    value = inverted ? 1.0f - d : d;
    placeThumb();
    repaint();
    tellListeners([this](Listener* l) { l->meterSliderValueChanged(this); });
}

void KoMeterSlider::resized()
{
    value = Limit01(value);
    // travel follows the size, so the thumb's pixel place is worked out again.
    placeThumb();
    repaint();
}

void KoMeterSlider::paint(juce::Graphics& g)
{
    if (strip == nullptr || !strip->image.isValid())
        return;
    g.setOpacity(Limit01(alpha));
    if (horizontal)
    {
        // The area copied is the thumb's size, not the strip's frame size.
        const auto cell = strip->frameBounds(strip->pickFrame(frame));
        g.drawImage(strip->image, thumbPosX, thumbTop, thumbWidth, thumbHeight, cell.getX(),
                    cell.getY(), thumbWidth, thumbHeight);
    }
    else
        g.drawImage(strip->image, thumbLeft, thumbPosY, thumbWidth, thumbHeight, 0, 0, thumbWidth,
                    thumbHeight);
}
