// The folder where a program keeps the user's own data (backups), and making
// a folder with those above it.
#pragma once
#include <string>

namespace pc {

// POSIX: $XDG_STATE_HOME when it is an absolute path, else ~/.local/state;
// Windows: %LOCALAPPDATA%. Empty when there is none (no home folder).
std::string state_folder();

// Makes the folder and those above it that are missing, for the user alone.
// 0, or the errno of the step that failed (ENOTDIR: a file is in the way).
int make_folders(const std::string& dir);

}  // namespace pc
