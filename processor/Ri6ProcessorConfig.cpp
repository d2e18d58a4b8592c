/*
 * Supplies Brimline 6's pieces to the framework: a KoMaxiC as effect container, the log and
 * preset-change managers counted through KoSingleton, and the manual's location. The log is opened
 * from the preferences given to the first get; the preferences passed to later gets are ignored.
 */
#include "Ri6ProcessorConfig.h"

#include "KoFolders.h"
#include "KoLogFile.h"
#include "KoMaxiC.h"
#include "KoPluginDef.h"

Ri6LogMgr::Ri6LogMgr(juce::PropertiesFile* prefs)
{
    KoLogFileSetUp(prefs);
}

Ri6LogMgr::~Ri6LogMgr()
{
    KoLogFileRelease();
}

KofxC* Ri6ProcessorConfig::CreateKofx()
{
    return new KoMaxiC();
}

KoLogMgr* Ri6ProcessorConfig::GetLogMgrInstance(juce::PropertiesFile* prefs)
{
    return Ri6LogMgr::Get(prefs);
}

void Ri6ProcessorConfig::ReleaseLogMgrInstance()
{
    Ri6LogMgr::Release();
}

KoPresetChangeMgr* Ri6ProcessorConfig::GetPresetChangeMgrInstance()
{
    return Ri6PresetChangeMgr::Get();
}

void Ri6ProcessorConfig::ReleasePresetChangeMgrInstance()
{
    Ri6PresetChangeMgr::Release();
}

juce::File Ri6ProcessorConfig::GetUserManual()
{
    return KoFindCommonFile("Kovaro", juce::String(gKoPluginDef.name) + "/Tidewell 6 Manual.pdf");
}
