// The user's home folder, for names typed as "~/...".
#pragma once
#include <string>

namespace pc {

// $HOME, else the user's entry in the password file (on Windows
// %USERPROFILE%); empty when there is none.
std::string home_folder();

}  // namespace pc
