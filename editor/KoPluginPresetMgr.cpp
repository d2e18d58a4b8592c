#include "KoPluginPresetMgr.h"

#include "KoEditor.h"
#include "KoFileChooser.h"
#include "KoFolders.h"
#include "KoPluginDef.h"
#include "KoProcessor.h"
#include "PresetFileTarget.h"
#include "fx/FxUIParam.h"
#include "log/KoLog.h"

namespace
{
const char kTag[] = "KoPresetMgr";
} // namespace

juce::File KoGetUserPresetFile()
{
    const juce::String name(gKoPluginDef.name);
    return KoGetUserAppDataDir("Kovaro").getChildFile(name).getChildFile(name + " Presets.txt");
}

KoPluginPresetMgr::KoPluginPresetMgr(KoEditor& ed)
    : KoPresetBanks(gKoPluginDef), editor(&ed), userPresetFile(KoGetUserPresetFile()),
      processor(ed.processor)
{
    SetUserPresetPath(userPresetFile.getFullPathName().toStdString());
    if (processor.presetChangeMgr != nullptr)
        processor.presetChangeMgr->addChangeListener(this);
    processor.editListener = this;
}

KoPluginPresetMgr::~KoPluginPresetMgr()
{
    if (processor.presetChangeMgr != nullptr)
        processor.presetChangeMgr->removeChangeListener(this);
    if (processor.editListener == this)
        processor.editListener = nullptr;
}

void KoPluginPresetMgr::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (gKoLogLevel >= 4)
        KoLog4(kTag, "changeListenerCallback");
    const bool own = ignoreNextChange;
    ignoreNextChange = false;
    // Change messages sent before delivery merge into one: our own echo may
    // carry another editor's save too, which the file's bytes show. The
    // refresh reads the file once and leaves it when it is unchanged; only
    // the log looks a second time.
    if (own && gKoLogLevel >= 4 && !IsUserPresetFileUnchanged())
        KoLog4(kTag, "the preset file changed since our save: reading it again");
    RefreshUserPresets();
}

KoPresetResult KoPluginPresetMgr::LoadUserPresetsFromFile(juce::File& file)
{
    return LoadUserPresetsFromFile(file.getFullPathName().toStdString());
}

KoPresetResult KoPluginPresetMgr::RunImport()
{
    const juce::File file = KoChooseFile("Select file to open", false);
    if (file == juce::File())
        return {};
    return ImportUserPresets(file.getFullPathName().toStdString());
}

KoPresetResult KoPluginPresetMgr::RunExport()
{
    // Refused in the chooser, before it offers to replace the file.
    const juce::File file = KoChooseFile(
        "Save file as", true, {},
        // The path, not this: the chooser may still take a press after the
        // editor, and this with it, went.
        [user = GetUserPresetPath()](const juce::File& f)
        {
            return PresetFileIsUserFileOrKin(user, f.getFullPathName().toStdString())
                       ? "The user presets cannot be exported onto the user preset file, its "
                         "lock file or one of its backups:\n" +
                             f.getFullPathName() + "\nChoose another file."
                       : juce::String();
        });
    if (file == juce::File())
        return {};
    return ExportUserPresets(file.getFullPathName().toStdString());
}

void KoPluginPresetMgr::PutParam(int index, float value)
{
    if (editor != nullptr)
        editor->putParam(index, value);
}

float KoPluginPresetMgr::MapParamToCtl(int index, float value) const
{
    if (index < 0 || index >= processor.getNumParam())
        return value;
    // Re-creation of the effect initialises the views afresh under this lock.
    const juce::ScopedLock sl(processor.callbackLock);
    const FxUIParam* p = processor.getKofxParamPtr(index);
    return p != nullptr ? p->MapParamToCtl(value) : value;
}

void KoPluginPresetMgr::OnPresetLoad(bool mainGroup)
{
    if (editor != nullptr)
        editor->onPresetLoad(mainGroup);
}

void KoPluginPresetMgr::OnUserPresetsSaved()
{
    ignoreNextChange = true;
    if (processor.presetChangeMgr != nullptr)
        processor.presetChangeMgr->sendChangeMessage();
}
