#include "EditorWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pe;

TEST(EditorScreenshot, Draft)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    InstallArt();
    Ri6Processor proc;
    proc.prepareToPlay(48000, 512);
    juce::AudioBuffer<float> buf(2, 512);
    juce::MidiBuffer midi;
    for (int k = 0; k < 20; ++k)
    {
        for (int i = 0; i < 512; ++i)
        {
            buf.setSample(0, i, 0.9f * (float)std::sin(i * 0.05));
            buf.setSample(1, i, 0.6f * (float)std::sin(i * 0.05));
        }
        proc.processBlock(buf, midi);
    }
    proc.setParamValueNotifyingHost(7, 4.0f);
    EditorWindow w(proc);
    const juce::Image shot = w.Grab();
    const juce::File out = juce::File(BRIMLINE_TEST_OUTPUT_DIR).getChildFile("editor-window.png");
    out.deleteFile();
    juce::FileOutputStream stream(out);
    juce::PNGImageFormat().writeImageToStream(shot, stream);
}
