#pragma once

// The built plug-in loaded through JUCE's own hosting with its editor open in
// a window of the host, as a DAW holds a plug-in's view.

#include "HostedPluginHome.h"
#include "MessagePump.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>

struct Format
{
    const char* name;
    const char* bundle;
};

// Listed and reported by its name, not by its bytes (pointers that change
// from build to build).
inline void PrintTo(const Format& f, std::ostream* os)
{
    *os << f.name;
}

inline const Format kFormats[] = {{"VST3", BRIMLINE_VST3_BUNDLE}, {"LV2", BRIMLINE_LV2_BUNDLE}};

// One instance with its editor open in a window of the host, as a DAW holds
// a plug-in's view; with open false, the instance alone until Open.
struct OpenView
{
    OpenView(PluginHost& host, const Format& f, bool open = true)
        : lv2(juce::String(f.name) == "LV2")
    {
        juce::String error;
        plugin = host.Load(juce::File(f.bundle), 48000.0, 256, error);
        if (plugin == nullptr)
        {
            ADD_FAILURE() << error;
            return;
        }
        if (open)
            Open();
    }
    void Open()
    {
        editor.reset(plugin->createEditorIfNeeded());
        if (editor == nullptr)
        {
            ADD_FAILURE() << "no editor";
            return;
        }
        editor->addToDesktop(0);
        editor->setVisible(true);
        opened = juce::Time::getCurrentTime();
        Pump(100);
    }
    ~OpenView()
    {
        // JUCE 7.0.5's host side answers the plug-in's window changing size
        // with a call that it posts to itself and that outlives it: those
        // land while the host's editor is still there.
        if (editor != nullptr)
            WhileThePlugInsWindowMayChange();
        Pump(100);
        if (editor != nullptr)
            plugin->editorBeingDeleted(editor.get());
        editor.reset();
        plugin.reset();
        Pump(50);
    }
    // An LV2 editor matches its window to the host's for two seconds after
    // it opened or took a new scale, which it finds in the preferences
    // within half a second of their change.
    void WhileThePlugInsWindowMayChange()
    {
        if (!lv2)
            return;
        const juce::Time changed =
            HostedPluginFolder().getChildFile("Brimline 6 Prefs.xml").getLastModificationTime();
        const juce::Time calm = std::max(opened, changed) + juce::RelativeTime::milliseconds(2700);
        PumpUntil([&] { return juce::Time::getCurrentTime() >= calm; }, 3000);
    }
    bool Is(int w, int h) const
    {
        return editor != nullptr && std::abs(editor->getWidth() - w) <= 1 &&
               std::abs(editor->getHeight() - h) <= 1;
    }
    juce::String Size() const
    {
        return editor == nullptr
                   ? juce::String("none")
                   : juce::String(editor->getWidth()) + " x " + juce::String(editor->getHeight());
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const bool lv2 = false;
    juce::Time opened;
};
