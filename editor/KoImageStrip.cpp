#include "KoImageStrip.h"

#include "log/KoLog.h"

#include <algorithm>

void KoImageStrip::load(const juce::File& file, int c, int r)
{
    image = juce::ImageFileFormat::loadFrom(file);
    firstFrame = 0;
    if (!image.isValid())
    {
        if (gKoLogLevel >= 1)
            KoLog1("KoComponents", "image load failed: %s", file.getFullPathName().toRawUTF8());
        columns = rows = frameCount = usedFrames = 1;
        return;
    }

    const int w = image.getWidth();
    const int h = image.getHeight();
    if (c > 0 && r <= 0)
        r = (h * c) / w;
    else if (r > 0 && c <= 0)
        c = (w * r) / h;
    // A strip wider than its frames are square (or a zero count) would give
    // no row or column at all and a division by it below.
    columns = std::max(1, c);
    rows = std::max(1, r);
    frameWidth = w / columns;
    frameHeight = h / rows;
    frameCount = columns * rows;
    usedFrames = frameCount;
}

int KoImageStrip::pickFrame(int n) const
{
    const long f = (long)n + firstFrame;
    if (f < 0)
        return 0;
    const long picked = firstFrame < usedFrames ? f : (long)n + usedFrames - 1;
    // Owners may set first and used frames to anything: stay on the strip.
    return (int)std::clamp<long>(picked, 0, std::max(1, frameCount) - 1);
}

juce::Rectangle<int> KoImageStrip::frameBounds(int f) const
{
    const int col = rowMajor ? f % columns : f / rows;
    const int row = rowMajor ? f / columns : f % rows;
    return {col * frameWidth, row * frameHeight, frameWidth, frameHeight};
}

void KoImageStrip::drawFrame(juce::Graphics& g, int n, juce::Rectangle<int> dest) const
{
    if (!image.isValid())
        return;
    const auto src = frameBounds(pickFrame(n));
    g.drawImage(image, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), src.getX(),
                src.getY(), src.getWidth(), src.getHeight());
}
