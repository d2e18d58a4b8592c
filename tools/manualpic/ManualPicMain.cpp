// Paints the product's editor for the user manual:
//   brimline-manual-picture <art folder> <picture.pdf>
// The real processor and editor, with the images the art program drew, in a
// known state (a factory preset loaded, a loud mix through the limiter so
// that the meters and readouts show levels and gain reduction), painted
// without a display at twice the window's size, so that it stays sharp in
// print, and written as a one-page PDF that groff places in the manual.
// Two runs write the same bytes.
#include "KoMeterClock.h"
#include "KoPluginMenuBar.h"
#include "KoPluginPresetMgr.h"
#include "PdfImageOut.h"
#include "Ri6Editor.h"
#include "Ri6Processor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// "CD Mastering": limiter and dither both at work.
constexpr int kPictureFactoryPreset = 1;

// Everything the plug-in reads or writes goes to a folder of the build tree,
// never to the builder's home; the drawn images become the shared folder's.
bool MakeHome(const juce::File& home, const juce::File& art)
{
    home.deleteRecursively();
    const juce::File config = home.getChildFile("config");
    const juce::File data = home.getChildFile("data");
    const juce::File gui = data.getChildFile("Kovaro/Brimline 6/gui");
    if (!config.createDirectory() || !gui.createDirectory())
        return false;
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_DIRS", data.getFullPathName().toRawUTF8(), 1);
    // Painting needs no display; a builder's own must not matter.
    unsetenv("DISPLAY");
    int copied = 0;
    for (const auto& f : art.findChildFiles(juce::File::findFiles, false, "*.png"))
        copied += f.copyFileTo(gui.getChildFile(f.getFileName())) ? 1 : 0;
    return copied > 0;
}

juce::Image Paint()
{
    // The meters' hold and decay run on a clock that stands still here.
    KoMeterClockSet([] { return 100.0; });
    Ri6Processor proc;
    proc.prepareToPlay(48000.0, 480);
    auto* ed = dynamic_cast<Ri6Editor*>(proc.createEditorIfNeeded());
    if (ed == nullptr)
        return {};
    ed->stopTimer();
    // The manual's caption describes this preset as it stands in the menu.
    ed->mainGroup->SelectPreset(kPictureFactoryPreset);

    // A mix peaking at -2 dBFS left and -5 dBFS right, limited by the
    // preset's threshold of -6 dB.
    juce::AudioBuffer<float> buf(2, 480);
    juce::MidiBuffer midi;
    for (int b = 0; b < 40; ++b)
    {
        for (int i = 0; i < 480; ++i)
        {
            const float s = (float)std::sin(2.0 * M_PI * 220.0 * (b * 480 + i) / 48000.0);
            buf.setSample(0, i, 0.794f * s);
            buf.setSample(1, i, 0.562f * s);
        }
        proc.processBlock(buf, midi);
    }
    ed->timerCallback();
    ed->toolbar->timerCallback();
    const juce::Image image = ed->createComponentSnapshot(ed->getLocalBounds(), true, 2.0f);
    proc.editorBeingDeleted(ed);
    delete ed;
    KoMeterClockSet(nullptr);
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: brimline-manual-picture <art folder> <picture.pdf>\n");
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const juce::File art = cwd.getChildFile(argv[1]);
    const juce::File out = cwd.getChildFile(argv[2]);
    const juce::File home = out.getParentDirectory().getChildFile("picture-home");
    if (!MakeHome(home, art))
    {
        std::fprintf(stderr, "brimline-manual-picture: no images in %s\n", argv[1]);
        return 1;
    }
    int rc = 1;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const juce::Image image = Paint();
        if (image.isValid() && PdfImageOutWrite(image, out))
            rc = 0;
    }
    home.deleteRecursively();
    return rc;
}
