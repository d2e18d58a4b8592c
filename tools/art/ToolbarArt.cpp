/*
 * Builds one frame strip per entry of the button table. ArtStrip makes frames of the entry's width
 * and the bar's 30-pixel height. Each frame's toggle state, from ToggleFrameOf, decides how
 * DrawButton paints it. Every frame first repeats Background, the same function the panel uses for
 * the toolbar, then draws a raised or pressed face, an amber bar when on, and either a centred
 * word or a triangle.
 */
#include "ToolbarArt.h"

#include "ArtLayout.h"
#include "ArtPalette.h"
#include "ArtStrip.h"

namespace ToolbarArt
{
namespace
{
// The toolbar's height, which every frame repeats so the buttons line up with the panel's strip.
const int barHeight = 30;

enum class Icon
{
    none,
    left,
    right
};

struct ButtonDef
{
    const char* file;
    int width;
    // Four frames for the toggles (bypass, A, B) and two for the others.
    int frames;
    const char* text;
    Icon icon;
};

// In the toolbar's order; the sizes are the bounds the toolbar gives them.
const ButtonDef buttons[] = {
    {"Kovaro_STANDARDS_TB_BYPASS.png", 47, 4, "BYPASS", Icon::none},
    {"Kovaro_STANDARDS_TB_UNDO.png", 41, 2, "UNDO", Icon::none},
    {"Kovaro_STANDARDS_TB_COPY.png", 41, 2, "COPY", Icon::none},
    {"Kovaro_STANDARDS_TB_CACHE_A.png", 21, 4, "A", Icon::none},
    {"Kovaro_STANDARDS_TB_CACHE_B.png", 21, 4, "B", Icon::none},
    {"Kovaro_STANDARDS_TB_PREVIOUS.png", 21, 2, "", Icon::left},
    {"Kovaro_STANDARDS_TB_NEXT.png", 21, 2, "", Icon::right},
    {"Kovaro_STANDARDS_TB_PRESET_2st.png", 41, 2, "PRESET", Icon::none},
    {"Kovaro_STANDARDS_TB_TOOLS_2st.png", 41, 2, "TOOLS", Icon::none},
};

// The base is at centre.x - dx and the tip at centre.x + dx, so flipping dx's sign turns the
// triangle. It is 6 pixels wide and 8 tall.
void Triangle(juce::Graphics& g, juce::Point<float> centre, bool pointsRight)
{
    const float dx = pointsRight ? 3.0f : -3.0f;
    juce::Path p;
    p.addTriangle(centre.x - dx, centre.y - 4.0f, centre.x - dx, centre.y + 4.0f, centre.x + dx,
                  centre.y);
    g.fillPath(p);
}

void DrawButton(juce::Graphics& g, const ButtonDef& def, const ArtFonts& fonts, ToggleFrame state)
{
    Background(g, {0, 0, def.width, barHeight});
    // The face covers rows 4 to 25, leaving 4 rows of the bar's background above and below it.
    const auto face = juce::Rectangle<float>(1.0f, 4.0f, (float)def.width - 2.0f, 22.0f);
    ArtDraw::Face(g, face, 3.0f, state.pressed);
    if (state.on)
    {
        // A lit toggle: an amber bar along the face's lower edge.
        g.setColour(ArtPalette::accent.withAlpha(state.pressed ? 0.7f : 0.9f));
        // A 1-pixel bar at row 22, over a 3-pixel glow that starts one row higher.
        g.fillRect(face.getX() + 4.0f, face.getBottom() - 3.0f, face.getWidth() - 8.0f, 1.0f);
        g.setColour(ArtPalette::accent.withAlpha(0.25f));
        g.fillRect(face.getX() + 3.0f, face.getBottom() - 4.0f, face.getWidth() - 6.0f, 3.0f);
    }
    const float shift = state.pressed ? 1.0f : 0.0f;
    const auto ink =
        state.on ? ArtPalette::accentText
                 : (state.pressed ? ArtPalette::label : ArtPalette::labelDim.brighter(0.3f));
    // Pressed content drops one pixel and lit content rises one, so each state is visibly
    // distinct.
    const float centreY = face.getCentreY() - (state.on ? 1.0f : 0.0f) + shift;
    if (def.icon != Icon::none)
    {
        g.setColour(ink);
        Triangle(g, {face.getCentreX(), centreY}, def.icon == Icon::right);
        // Arrow buttons show only the triangle, so no text is drawn.
        return;
    }
    const juce::String text(def.text);
    // Every word in the size that lets the widest fit its 41-pixel button.
    const auto word =
        ArtDraw::Fit(fonts.Label(10.0f).withExtraKerningFactor(0.03f), "PRESET", 41.0f - 8.0f);
    // Single letters (A, B) use a fixed 12-point font. Every other word uses the size fitted to
    // PRESET in 33 pixels (41 minus 8), so all words share one size.
    const auto font = text.length() == 1 ? fonts.Label(12.0f) : word;
    ArtDraw::Text(g, font, text, face.getCentreX(), centreY,
                  juce::Justification::horizontallyCentred, ink);
}
} // namespace

void Background(juce::Graphics& g, juce::Rectangle<int> area)
{
    ArtDraw::FillVertical(g, area.toFloat(), ArtPalette::toolbarTop, ArtPalette::toolbarBottom);
    g.setColour(juce::Colours::white.withAlpha(0.05f));
    // A faint light top row and a dark bottom row border the gradient.
    g.fillRect(area.getX(), area.getY(), area.getWidth(), 1);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillRect(area.getX(), area.getBottom() - 1, area.getWidth(), 1);
}

void Add(ArtFiles& files, const ArtFonts& fonts)
{
    for (const auto& def : buttons)
    {
        // Each button's strip draws all of its frames from its own table entry.
        auto strip = ArtStrip(def.width, barHeight, def.frames,
                              [&](juce::Graphics& g, int f)
                              { DrawButton(g, def, fonts, ToggleFrameOf(def.frames, f)); });
        files.push_back({def.file, strip});
    }
}
} // namespace ToolbarArt
