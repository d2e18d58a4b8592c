#pragma once

// An editor with the preset state and the toolbar that the product editor
// has: the main group, the preset manager reading the user preset file, and
// the toolbar along the top.
#include "EditorUiFixture.h"
#include "KoPluginMenuBar.h"
#include "KoPluginPresetMgr.h"
#include "KoPresetMgr.h"
#include "Ri6Def.h"

#include <memory>

namespace ui
{
class MenuBarEditor : public ProbeEditor
{
public:
    explicit MenuBarEditor(KoProcessor& p) : ProbeEditor(p)
    {
        presets = std::make_unique<KoPluginPresetMgr>(*this);
        presets->AddGroup(&main);
        presets->LoadUserPresets();
        bar = std::make_unique<KoPluginMenuBar>(*presets, *this, &font);
        bar->setBounds(0, 0, 561, 30);
        getContent().addAndMakeVisible(*bar);
    }
    // The toolbar goes before the preset manager it acts on.
    ~MenuBarEditor() override
    {
        bar.reset();
        presets.reset();
    }
    void onPresetLoad(bool) override { ++presetLoads; }

    KoPresetMgr main{gKoRi6Def};
    KoFontStrip font{FontFile()};
    std::unique_ptr<KoPluginPresetMgr> presets;
    std::unique_ptr<KoPluginMenuBar> bar;
    int presetLoads = 0;
};
} // namespace ui
