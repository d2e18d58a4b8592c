/*
 * Picks the log file's place, trims it and installs it as the log sink. KoLogFileSetUp reads the
 * level from the preferences, cuts the file to its last kKoLogFileMaxBytes, opens it for appending
 * and points the log globals at it. KoLogFileRelease clears those globals before closing.
 */
#include "KoLogFile.h"

#include "KoFolders.h"
#include "KoPluginDef.h"
#include "log/KoLog.h"

#include <cstdio>

juce::File KoLogFilePath()
{
    const juce::String name(gKoPluginDef.name);
    return KoGetUserAppDataDir("Kovaro").getChildFile(name).getChildFile(name + " log.txt");
}

bool KoLogFileTrim(const juce::File& file, juce::int64 maxBytes)
{
    const juce::int64 size = file.getSize();
    // A path-less or small enough file is left alone and reported as not cut.
    if (file.getFullPathName().isEmpty() || size <= maxBytes)
        return false;

    // The streams live in the inner block so they are closed before the temporary replaces the
    // log.
    juce::TemporaryFile temp(file);
    {
        juce::FileOutputStream out(temp.getFile(), 16384);
        juce::FileInputStream in(file);
        if (out.failedToOpen() || in.failedToOpen())
            return false;
        // For example, size 1,500,000 and maxBytes 1,048,576 start the reading at byte 451,424,
        // inside whatever line is cut there.
        if (!in.setPosition(size - maxBytes))
            return false;

        // The kept part starts with the line break that ends the cut line.
        char c = 0;
        for (;;)
        {
            if (in.read(&c, 1) != 1 || c == 0)
                return false;
            if (c == '\n' || c == '\r')
                break;
        }
        // The break that ended the cut line is written first, so the kept part starts with it.
        out.writeByte(c);
        char buf[8192];
        for (;;)
        {
            const int n = in.read(buf, sizeof(buf));
            if (n <= 0)
                break;
            if (!out.write(buf, (size_t)n))
                return false;
        }
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

void KoLogFileSetUp(juce::PropertiesFile* prefs)
{
    const int requested = prefs != nullptr ? prefs->getIntValue("LogLevel", 0) : 0;
    gKoLogLevel = juce::jlimit(0, 5, requested);
    // Below level 1 no file is opened; at 1 or more prefs cannot be null, so the reads below are
    // sound.
    if (requested < 1)
        return;

    gKoLogFlags = (unsigned int)prefs->getIntValue("LogDecor", (int)gKoLogFlags);
    gKoLogFlushLevel = juce::jlimit(0, 5, prefs->getIntValue("LogFlushLevel", gKoLogFlushLevel));

    const juce::File log = KoLogFilePath();
    log.getParentDirectory().createDirectory();
    KoLogFileTrim(log, kKoLogFileMaxBytes);

    FILE* fp = std::fopen(log.getFullPathName().toRawUTF8(), "a");
    if (fp == nullptr)
        return;
    gKoLogFp = fp;
    gKoLogFnArg = fp;
    gKoLogFn = KoLogToFileFn;

    // The banner always carries date, time and source, whatever "LogDecor"
    // asks of the other lines.
    const unsigned int flags = gKoLogFlags;
    gKoLogFlags = kKoLogLeadingBreak | kKoLogDate | kKoLogTime | kKoLogSource | kKoLogFinalBreak;
    KoLog0("KoLog", "============================== Log started at level %d", (int)gKoLogLevel);
    gKoLogFlags = flags;
}

void KoLogFileRelease()
{
    // A line being written must never reach a closed file: the sink goes
    // first.
    FILE* fp = gKoLogFp;
    gKoLogFn = nullptr;
    gKoLogFp = nullptr;
    gKoLogFnArg = nullptr;
    // stdout is never closed here.
    if (fp != nullptr && fp != stdout)
        std::fclose(fp);
}
