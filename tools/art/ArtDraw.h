#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing helpers shared by the pictures: recessed wells, raised faces, LEDs
// and text set on whole-pixel baselines so that small labels stay crisp.
namespace ArtDraw
{
// A transparent ARGB image in memory (the software renderer, so that every
// machine produces the same pixels).
juce::Image NewImage(int width, int height);

void FillVertical(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top,
                  juce::Colour bottom);

// A dark box sunk into the panel: the given area is the box itself, its
// bevel (shadow above and left, light below and right) lies one pixel around.
void Well(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour fill, float radius = 2.0f);

// A raised button face filling area; pressed faces are darker and flatter.
void Face(juce::Graphics& g, juce::Rectangle<float> area, float radius, bool pressed);

// A round LED; lit ones glow in colour.
void Led(juce::Graphics& g, juce::Point<float> centre, float radius, bool lit, juce::Colour colour);

// Single-line text whose capitals are centred on centreY, anchored at x by
// justification (left, right or horizontally centred).
void Text(juce::Graphics& g, const juce::Font& font, const juce::String& text, float x,
          float centreY, juce::Justification justification, juce::Colour colour);

// The font at the largest height up to height whose text fits width.
juce::Font Fit(const juce::Font& font, const juce::String& text, float width);

// Capital height of a DejaVu font.
float CapHeight(const juce::Font& font);
} // namespace ArtDraw
