#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

class KofxC;

// The process-wide log manager; its existence marks the log as set up.
class KoLogMgr
{
public:
    virtual ~KoLogMgr() = default;
};

// The process-wide preset-change broadcaster: every open editor's preset
// manager listens to it, so that a save in one editor reloads the others.
class KoPresetChangeMgr : public juce::ChangeBroadcaster
{
};

// What a product supplies to the framework's processor: its effect
// container, its shared singletons and its user manual. The framework never
// names the product otherwise.
class KoProcessorConfig
{
public:
    virtual ~KoProcessorConfig() = default;
    // A new effect container, owned by the caller; null when it cannot be made.
    virtual KofxC* CreateKofx() = 0;
    // Counted references to the process-wide singletons: every get is paired
    // with one release, and the last release destroys the object.
    virtual KoLogMgr* GetLogMgrInstance(juce::PropertiesFile* prefs) = 0;
    virtual void ReleaseLogMgrInstance() = 0;
    virtual KoPresetChangeMgr* GetPresetChangeMgrInstance() = 0;
    virtual void ReleasePresetChangeMgrInstance() = 0;
    // Where the user manual is; the file need not exist.
    virtual juce::File GetUserManual() = 0;
};
