#pragma once

// Helpers of the dialog tests: an editor with the preset state the product
// editor has, the user preset file and the preferences file of the test home.

#include "EditorUiFixture.h"
#include "KoFolders.h"
#include "KoPluginPresetMgr.h"
#include "KoPresetMgr.h"
#include "Ri6Def.h"

#include <memory>
#include <string>
#include <vector>

namespace ui
{
// A probe editor with the main group and the plug-in preset manager, which
// reads the user preset file.
class PresetEditor : public ProbeEditor
{
public:
    explicit PresetEditor(KoProcessor& p) : ProbeEditor(p)
    {
        presets = std::make_unique<KoPluginPresetMgr>(*this);
        presets->AddGroup(&main);
        presets->LoadUserPresets();
    }
    ~PresetEditor() override { presets.reset(); }

    KoPresetMgr main{gKoRi6Def};
    std::unique_ptr<KoPluginPresetMgr> presets;
};

// A processor and its editor, as a host holds one instance.
struct Instance
{
    Ri6Processor processor;
    PresetEditor editor{processor};
};

inline std::vector<std::string> UserNames(KoPresetMgr& g)
{
    std::vector<std::string> names;
    for (const p_tag* p : g.GetUserList())
        names.push_back(p->name);
    return names;
}

// Change messages between editors of the process arrive on the message thread.
inline void Deliver()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}

inline juce::File PrefsFile()
{
    const juce::String name(gKoRi6Def.name);
    return KoGetUserAppDataDir("Kovaro").getChildFile(name).getChildFile(name + " Prefs.xml");
}

// The preferences as the file on disk holds them.
inline std::unique_ptr<juce::PropertiesFile> PrefsOnDisk()
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.doNotSave = true;
    return std::make_unique<juce::PropertiesFile>(PrefsFile(), o);
}

// Writes a preferences file with the given keys, before any processor reads it.
inline void WritePrefs(const juce::StringPairArray& keys)
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    PrefsFile().deleteFile();
    PrefsFile().getParentDirectory().createDirectory();
    juce::PropertiesFile p(PrefsFile(), o);
    for (const auto& k : keys.getAllKeys())
        p.setValue(k, keys[k]);
    p.save();
}

// A user preset file of plain entries with the Default values.
inline void WriteUserPresets(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& n : names)
        text += "preset name = \"" + n +
                "\", plug = Brimline 6, version = 617, numparam = 10\n"
                "1 1 -6 100 -0.1 0\n16 3 0 1\n";
    const juce::File f = KoGetUserPresetFile();
    f.getParentDirectory().createDirectory();
    f.replaceWithData(text.data(), text.size());
}

inline juce::MemoryBlock FileBytes(const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData(m);
    return m;
}
} // namespace ui
