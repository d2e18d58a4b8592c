#pragma once

// What a hosted plug-in finds in the test home: its preferences (the
// interface scale, the log level), and its drawn images where it looks for
// them; and where the tests leave their pictures for a reviewer.

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

// The plug-in's folder in the test home.
inline juce::File HostedPluginFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Kovaro/Brimline 6");
}

// One value of the plug-in's preferences file, as the next instance reads it.
inline void StorePreference(const char* key, int value)
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    const juce::File file = HostedPluginFolder().getChildFile("Brimline 6 Prefs.xml");
    file.getParentDirectory().createDirectory();
    juce::PropertiesFile prefs(file, o);
    prefs.setValue(key, value);
    ASSERT_TRUE(prefs.saveIfNeeded()) << file.getFullPathName();
}

inline void StoreInterfaceScale(int percent)
{
    StorePreference("InterfaceScale", percent);
}

#ifdef BRIMLINE_ART_DIR
// Copies the drawn images where the plug-in looks for them in the test home.
inline void InstallArt()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    const juce::File gui = juce::File(data).getChildFile("Kovaro/Brimline 6/gui");
    gui.createDirectory();
    for (const auto& f : juce::File(BRIMLINE_ART_DIR)
                             .getChildFile("gui")
                             .findChildFiles(juce::File::findFiles, false, "*.png"))
        f.copyFileTo(gui.getChildFile(f.getFileName()));
}
#endif

// Writes a picture into the build tree as name.png, for a reviewer to look
// at; false when it could not be written.
inline bool WritePicture(const juce::Image& image, const juce::String& name)
{
#ifdef BRIMLINE_TEST_OUTPUT_DIR
    const juce::File out = juce::File(BRIMLINE_TEST_OUTPUT_DIR).getChildFile(name + ".png");
    out.deleteFile();
    juce::FileOutputStream stream(out);
    return juce::PNGImageFormat().writeImageToStream(image, stream);
#else
    juce::ignoreUnused(image, name);
    return false;
#endif
}
