#pragma once

#include <juce_core/juce_core.h>

// The maker's folders. Per user (preferences, log file, user presets): the
// XDG configuration folder, $XDG_CONFIG_HOME or ~/.config. Shared (images,
// user manual): the XDG data folders in their search order, $XDG_DATA_HOME
// (default ~/.local/share) and then each of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share), taking the first that holds sub; when none
// does, the per-user data folder. A per-user install therefore puts the
// shared files under ~/.local/share, a system-wide one under /usr/local/share.

juce::File KoGetCommonAppDataDir(const char* sub);
juce::File KoGetUserAppDataDir(const char* sub);

// An image of the editor: <shared>/Kovaro/<product name>/gui/<fileName>.
juce::File KoGetPlugGuiPath(juce::String fileName);

// When this build was made: "May 26 2023 15:20:18".
juce::String KoGetPlugBuildDate();
