#pragma once

#include <string>

// Creates a temporary folder and points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME, XDG_STATE_HOME and XDG_DATA_DIRS into it.
void TestHomeInstall();

// The temporary home folder made by TestHomeInstall.
const std::string& TestHomeDir();

// Removes the temporary folder and everything in it.
void TestHomeRemove();
