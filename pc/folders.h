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
// POSIX: links are followed only as a save follows them, and the folder
// must be the user's own, written by no one else; so must every folder on
// the way from `own_from` (a folder above dir, such as state_folder()) down,
// and a link among them must be the user's own, or another user could move
// what lies below to where they choose. A refusal gives EACCES and says why
// in *reason. Windows: no such rule.
int make_folders(const std::string& dir, std::string* reason = nullptr,
                 const std::string& own_from = {});

}  // namespace pc
