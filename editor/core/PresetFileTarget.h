#pragma once

#include <string>

// Whether writing target would write one of the files that belong to the
// user preset file at userFile: the file itself, its lock file
// "<file>.lock" or one of its backups "<name> backup <date>.txt" (beside
// the file, or beside the path userFile when that is a link to it). Files
// are compared as the system finds them, not as spelled: a link to one of
// them, another spelling of its folder or a second hard link counts as the
// file, whether it exists yet or not.
bool PresetFileIsUserFileOrKin(const std::string& userFile, const std::string& target);

// Whether target is the user preset file at userFile itself, however named
// (a link to it, another spelling of its folder, a second hard link).
bool PresetFileIsUserFile(const std::string& userFile, const std::string& target);
