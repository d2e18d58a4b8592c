/*
 * Checks that the manual exists and hands it to the opener. Both failure cases, a missing manual
 * and an opener failure, reach failed with the path appended.
 */
#include "KoUserManual.h"

#include "KoDocumentOpener.h"
#include "log/KoLog.h"

void KoOpenUserManual(const juce::File& manual, KoDocumentOpener& opener,
                      std::function<void(const juce::String& message)> failed)
{
    if (gKoLogLevel >= 3)
        KoLog3("KoPluginMenuBar", "doOpenManual");
    const juce::String path = manual.getFullPathName();
    if (!manual.existsAsFile())
    {
        if (gKoLogLevel >= 2)
            KoLog2("KoPluginMenuBar", "no user manual at %s", path.toRawUTF8());
        failed("The user manual was not found. It is expected at:\n" + path);
        return;
    }
    opener.open(manual,
                [failed, path](const juce::String& why) {
                    failed("The user manual could not be opened: " + why + ".\nIt is at:\n" + path);
                });
}
