#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The log file of the process: opened by the first processor (when the
// preference "LogLevel" is 1 or more), shared by all, closed by the last.

// A log file grows without bound otherwise: the part kept when it is opened.
constexpr juce::int64 kKoLogFileMaxBytes = 1048576;

// <per-user folder>/Kovaro/<product>/<product> log.txt
juce::File KoLogFilePath();

// Sets the log level from the preferences and, at level 1 or more, the
// decorations and flush level, trims and opens the log file, installs the
// file sink and writes the banner. A null prefs means level 0.
void KoLogFileSetUp(juce::PropertiesFile* prefs);

// Removes the sink and then closes the file.
void KoLogFileRelease();

// Cuts a file larger than maxBytes to its last maxBytes, starting at the
// first line break in that part. The file stays as it was when it is not
// larger, when that part holds no line break (or a 0 byte before it), or when
// anything fails; true only when it was cut.
bool KoLogFileTrim(const juce::File& file, juce::int64 maxBytes);
