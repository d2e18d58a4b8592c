#include "DitherView.h"

#include "KoFolders.h"
#include "KoMaxiC.h"
#include "KoProcessor.h"
#include "fx/KofxC.h"
#include "util/LibAlloc.h"

#include <cmath>
#include <memory>
#include <new>

namespace
{
constexpr int kViewWidth = 234;
constexpr int kViewHeight = 134;
const juce::Colour kCurveColour(0xff95ff9c);
constexpr float kFillOpacity = 0.3f;
constexpr float kStrokeWidth = 2.0f;

struct LibFreeDeleter
{
    void operator()(float* p) const { LibFree(p); }
};
using LibFloats = std::unique_ptr<float, LibFreeDeleter>;
} // namespace

DitherView::DitherView(KoProcessor& p)
    : processor(&p),
      background(juce::ImageFileFormat::loadFrom(KoGetPlugGuiPath("Kovaro_BL_plot20.png")))
{
    setSize(kViewWidth, kViewHeight);
    processor->addChangeListener(this);
}

DitherView::~DitherView()
{
    processor->removeChangeListener(this);
}

void DitherView::resized()
{
    plotX = 23;
    plotY = 11;
    plotWidth = 199;
    plotHeight = 103;
    minDb = -40.0f;
    maxDb = 40.0f;
}

void DitherView::changeListenerCallback(juce::ChangeBroadcaster*)
{
    repaint();
}

void DitherView::paint(juce::Graphics& g)
{
    // The shape the host parameter holds now, a write the render thread has
    // parked included: the container's own value may still be the older one,
    // and a host that stopped rendering would never hand it over.
    // The container's views, and the effect whose rate the dither runs at,
    // are read under the lock that a re-creation of the effect, which a host
    // may make on a thread of its own, holds while it replaces them.
    float shape;
    float rate;
    {
        const juce::ScopedLock sl(processor->callbackLock);
        shape = processor->syncParamValue(kShapeParam);
        rate = processor->getPreparedRate();
    }
    float frame;
    if (rate > 0.0f)
        frame = rate <= kNarrowFrameMaxRate ? kNarrowFrameRate : kWideFrameRate;
    else
    {
        // No host has said its rate yet: the shape at the rate it is made for.
        frame = shape >= (float)kFirstHighRateShape ? kWideFrameRate : kNarrowFrameRate;
        rate = frame;
    }
    // The wide frame's grid is the panel's, behind the view.
    if (frame == kNarrowFrameRate && background.isValid())
        g.drawImageAt(background, 0, 0);
    // Without a container (none could be made, or no effect, so no
    // parameters) there is nothing to ask: the grid alone.
    if (processor->kofx == nullptr || processor->getHostParameter(kShapeParam) == nullptr)
        return;
    paintCurve(g, frame, rate);
}

float DitherView::heightOf(float db) const
{
    const float range = maxDb - minDb;
    if (std::isnan(db))
        db = minDb;
    else if (std::isinf(db))
        db = db > 0.0f ? maxDb : minDb;
    // Ten plot heights beyond either edge is far out of sight, and keeps the
    // path's coordinates within what the rasteriser can take.
    db = juce::jlimit(minDb - 10.0f * range, maxDb + 10.0f * range, db);
    const float t = (db - minDb) / range;
    return (1.0f - t) * (float)plotHeight + (float)plotY;
}

bool DitherView::paintCurve(juce::Graphics& g, float frameRate, float rate)
{
    const int n = plotWidth;
    if (n < 2)
        return false;
    // One point per pixel column, column i standing for i x frameRate / 2n,
    // up to the rate's Nyquist frequency; where that lies inside the frame
    // the curve ends on a point of its own there.
    const size_t room = (size_t)n + 1;
    LibFloats freqs(static_cast<float*>(LibAlloc(room * sizeof(float))));
    LibFloats levels(static_cast<float*>(LibAllocClear(room * sizeof(float))));
    std::unique_ptr<float[]> heights(new (std::nothrow) float[room]);
    if (freqs == nullptr || levels == nullptr || heights == nullptr)
        return false;

    const float nyquist = rate * 0.5f;
    const float frameTop = frameRate * 0.5f;
    int count = 0;
    for (; count < n; ++count)
    {
        const float f = (float)count * frameRate / (float)(2 * n);
        if (!(f < nyquist))
            break;
        freqs.get()[count] = f;
    }
    const bool endsInside = nyquist < frameTop;
    if (endsInside)
        freqs.get()[count++] = nyquist;
    {
        const juce::ScopedLock sl(processor->callbackLock);
        processor->kofx->Dispatcher(kMaxiShapeResponse, count, 0, freqs.get(), levels.get(), rate);
    }
    for (int i = 0; i < count; ++i)
        heights[(size_t)i] = heightOf(levels.get()[i]);

    const juce::Graphics::ScopedSaveState save(g);
    g.reduceClipRegion(plotX, plotY, plotWidth, plotHeight);

    const float left = (float)plotX;
    const float bottom = (float)(plotY + plotHeight);
    const float nyquistX = left + (float)n * nyquist / frameTop;
    auto xOf = [&](int i) { return endsInside && i == count - 1 ? nyquistX : left + (float)i; };
    // A curve that fills the frame runs on by one column along the slope of
    // its last two points, to the plot's right edge.
    const float end = 2.0f * heights[(size_t)count - 1] - heights[(size_t)count - 2];

    juce::Path path;
    path.startNewSubPath(left, bottom);
    for (int i = 0; i < count; ++i)
        path.lineTo(xOf(i), heights[(size_t)i]);
    if (endsInside)
        path.lineTo(nyquistX, bottom);
    else
    {
        path.lineTo(left + (float)n, end);
        path.lineTo((float)(plotX + plotWidth), bottom);
    }
    path.closeSubPath();
    g.setColour(kCurveColour);
    g.setOpacity(kFillOpacity);
    g.fillPath(path);

    path.clear();
    path.startNewSubPath(left, heights[0]);
    for (int i = 1; i < count; ++i)
        path.lineTo(xOf(i), heights[(size_t)i]);
    if (!endsInside)
        path.lineTo(left + (float)n, end);
    g.setOpacity(1.0f);
    g.strokePath(path, juce::PathStrokeType(kStrokeWidth));
    return true;
}
