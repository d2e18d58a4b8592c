#pragma once

#include "KoProcessorConfig.h"
#include "KoSingleton.h"

// The log of the process: set up by the first Brimline 6 instance from its
// preferences, closed by the last.
class Ri6LogMgr : public KoLogMgr, public KoSingleton<Ri6LogMgr>
{
public:
    explicit Ri6LogMgr(juce::PropertiesFile* prefs);
    ~Ri6LogMgr() override;
};

class Ri6PresetChangeMgr : public KoPresetChangeMgr, public KoSingleton<Ri6PresetChangeMgr>
{
};

class Ri6ProcessorConfig : public KoProcessorConfig
{
public:
    KofxC* CreateKofx() override;
    KoLogMgr* GetLogMgrInstance(juce::PropertiesFile* prefs) override;
    void ReleaseLogMgrInstance() override;
    KoPresetChangeMgr* GetPresetChangeMgrInstance() override;
    void ReleasePresetChangeMgrInstance() override;
    juce::File GetUserManual() override;
};
