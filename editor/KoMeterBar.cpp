#include "KoMeterBar.h"

#include "KoFolders.h"

#include <algorithm>
#include <cmath>

namespace
{
KoMeterBarParam CopyOf(const KoMeterBarParam* p)
{
    return p != nullptr ? *p : KoMeterBarParam{nullptr, false, false, false, nullptr, 0};
}
} // namespace

KoMeterBar::KoMeterBar(const KoMeterBarParam* p, KoMeterVal* barVal, KoMeterVal* peakVal)
    : bar(barVal), peak(peakVal), param(CopyOf(p)), scale(param.scaleTable, param.scaleCount)
{
    if (param.imageFile != nullptr)
        image = juce::ImageFileFormat::loadFrom(KoGetPlugGuiPath(param.imageFile));
}

float KoMeterBar::scaledPosition(float value) const
{
    // Clamped here, before any conversion to pixels: a reading that is not a
    // number, or a scale that maps beyond its ends, must neither reach an
    // integer conversion nor draw outside the bar.
    const float x = scale.EvalInv(value);
    if (!(x > 0.0f))
        return 0.0f;
    return std::min(x, 1.0f);
}

void KoMeterBar::paint(juce::Graphics& g)
{
    if (!image.isValid() || bar == nullptr)
        return;
    const int length = param.horizontal ? getWidth() : getHeight();

    const int px = (int)std::lround(scaledPosition(bar->GetVal()) * (float)length);
    if (param.fromEnd)
        drawSlice(g, px, length);
    else
        drawSlice(g, 0, px);

    if (param.showPeak && peak != nullptr)
    {
        const int p = (int)(scaledPosition(peak->GetVal()) * (float)length);
        if (param.fromEnd)
            drawSlice(g, p, p + 1);
        else
            drawSlice(g, p - 1, p);
    }
}

void KoMeterBar::drawSlice(juce::Graphics& g, int a, int b) const
{
    const int length = param.horizontal ? getWidth() : getHeight();
    a = std::max(a, 0);
    b = std::min(b, length);
    if (b <= a)
        return;
    if (param.horizontal)
    {
        g.drawImage(image, a, 0, b - a, getHeight(), a, 0, b - a, image.getHeight());
        return;
    }
    // Vertical positions count upward from the bottom edge, in the component
    // and in the image alike.
    g.drawImage(image, 0, getHeight() - b, getWidth(), b - a, 0, image.getHeight() - b,
                image.getWidth(), b - a);
}
