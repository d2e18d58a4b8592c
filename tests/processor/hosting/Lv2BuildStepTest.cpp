// JUCE's LV2 build step loads the plug-in to describe it: the processor made
// there must leave nothing in the home folder of whoever builds it.
#include "TestHome.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Lv2BuildStep, DescribingThePluginWritesNothingIntoHome)
{
    const juce::File home{juce::String(TestHomeDir())};
    const juce::File bundle = home.getChildFile("build-step/Brimline 6.lv2");
    ASSERT_TRUE(juce::File(BRIMLINE_LV2_BUNDLE).copyDirectoryTo(bundle));
    const juce::File library = bundle.getChildFile("libBrimline 6.so");
    ASSERT_TRUE(library.existsAsFile());
    bundle.getChildFile("dsp.ttl").deleteFile();

    // Logging asked for in the builder's preferences must not open a log.
    const juce::File prefs = home.getChildFile(".config/Kovaro/Brimline 6/Brimline 6 Prefs.xml");
    ASSERT_TRUE(prefs.create());
    ASSERT_TRUE(prefs.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                      "  <VALUE name=\"LogLevel\" val=\"5\"/>\n</PROPERTIES>\n"));
    const auto before = prefs.getLastModificationTime();

    const juce::String cmd = juce::String("\"") + BRIMLINE_LV2_HELPER + "\" \"" +
                             library.getFullPathName() + "\" > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.toRawUTF8()), 0);
    EXPECT_TRUE(bundle.getChildFile("dsp.ttl").existsAsFile());

    const juce::File folder = prefs.getParentDirectory();
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    EXPECT_FALSE(folder.getChildFile("Brimline 6 log.txt").exists());
    EXPECT_EQ(prefs.getLastModificationTime(), before);
    folder.getParentDirectory().deleteRecursively();
    bundle.getParentDirectory().deleteRecursively();
}
