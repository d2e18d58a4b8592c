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
constexpr float kLowRate = 44100.0f;
constexpr float kHighRate = 96000.0f;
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
}

DitherView::~DitherView() = default;

void DitherView::resized()
{
    plotX = 23;
    plotY = 11;
    plotWidth = 199;
    plotHeight = 103;
    minDb = -40.0f;
    maxDb = 40.0f;
}

void DitherView::paint(juce::Graphics& g)
{
    // The shape the host parameter holds now, a write the render thread has
    // parked included: the container's own value may still be the older one,
    // and a host that stopped rendering would never hand it over.
    // The container's views are read under the lock that a re-creation of
    // the effect, which a host may make on a thread of its own, holds while it
    // initialises them afresh.
    float shape;
    {
        const juce::ScopedLock sl(processor->callbackLock);
        shape = processor->syncParamValue(kShapeParam);
    }
    const bool highRate = shape >= (float)kFirstHighRateShape;
    if (!highRate && background.isValid())
        g.drawImageAt(background, 0, 0);
    // Without a container (none could be made, or no effect, so no
    // parameters) there is nothing to ask: the grid alone.
    if (processor->kofx == nullptr || processor->getHostParameter(kShapeParam) == nullptr)
        return;
    paintCurve(g, highRate ? kHighRate : kLowRate);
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

bool DitherView::paintCurve(juce::Graphics& g, float f)
{
    const int n = plotWidth;
    if (n < 2)
        return false;
    LibFloats freqs(static_cast<float*>(LibAlloc((size_t)n * sizeof(float))));
    LibFloats levels(static_cast<float*>(LibAllocClear((size_t)n * sizeof(float))));
    std::unique_ptr<float[]> heights(new (std::nothrow) float[(size_t)n]);
    if (freqs == nullptr || levels == nullptr || heights == nullptr)
        return false;

    // One frequency per pixel column, from 0 Hz up to just below f / 2.
    for (int i = 0; i < n; ++i)
        freqs.get()[i] = (float)i * f / (float)(2 * n);
    {
        const juce::ScopedLock sl(processor->callbackLock);
        processor->kofx->Dispatcher(kMaxiShapeResponse, n, 0, freqs.get(), levels.get(), f);
    }
    for (int i = 0; i < n; ++i)
        heights[(size_t)i] = heightOf(levels.get()[i]);

    const juce::Graphics::ScopedSaveState save(g);
    g.reduceClipRegion(plotX, plotY, plotWidth, plotHeight);

    const float left = (float)plotX;
    const float bottom = (float)(plotY + plotHeight);
    // The curve runs on by one column along the slope of its last two points.
    const float end = 2.0f * heights[(size_t)n - 1] - heights[(size_t)n - 2];

    juce::Path path;
    path.startNewSubPath(left, bottom);
    for (int i = 0; i < n; ++i)
        path.lineTo(left + (float)i, heights[(size_t)i]);
    path.lineTo(left + (float)n, end);
    path.lineTo((float)(plotX + plotWidth), bottom);
    path.closeSubPath();
    g.setColour(kCurveColour);
    g.setOpacity(kFillOpacity);
    g.fillPath(path);

    path.clear();
    path.startNewSubPath(left, heights[0]);
    for (int i = 1; i < n; ++i)
        path.lineTo(left + (float)i, heights[(size_t)i]);
    path.lineTo(left + (float)n, end);
    g.setOpacity(1.0f);
    g.strokePath(path, juce::PathStrokeType(kStrokeWidth));
    return true;
}
