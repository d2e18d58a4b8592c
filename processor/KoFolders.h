#pragma once

#include <juce_core/juce_core.h>

// The maker's folders. Per user (preferences, log file, user presets): the
// XDG configuration folder, $XDG_CONFIG_HOME or ~/.config. Shared (images,
// user manual): the XDG data folders in their search order, $XDG_DATA_HOME
// (default ~/.local/share) and then each of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share). A per-user install therefore puts the shared
// files under ~/.local/share, a system-wide one under /usr/local/share or
// /usr/share.

// The XDG data folders in search order, each once.
juce::Array<juce::File> KoGetCommonDataDirs();
// The first data folder's sub that exists; when none does, the per-user one.
juce::File KoGetCommonAppDataDir(const char* sub);
// A shared file, looked up by itself: <data folder>/sub/relativePath in the
// first data folder that holds that file. Found nowhere: where
// KoGetCommonAppDataDir(sub) would have it (the path to tell the user).
juce::File KoFindCommonFile(const char* sub, const juce::String& relativePath);
juce::File KoGetUserAppDataDir(const char* sub);

// An image of the editor: Kovaro/<product name>/gui/<fileName>, looked up by
// KoFindCommonFile.
juce::File KoGetPlugGuiPath(juce::String fileName);

// When this build was made: "May 26 2023 15:20:18".
juce::String KoGetPlugBuildDate();
