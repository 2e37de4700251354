// The key-name decoder every screen of plugedit uses: a key as read (one
// character, or two for an extended key: a zero byte and the scan code)
// becomes the name the dispatcher and the screens compare with.
#pragma once
#include <string>

#include "pc/keys.h"

namespace plugedit {

// The key as read: one character, or "\0" + scan code for an extended key.
std::string key_text(pc::Key k);

// The name of an extended key: "F1".."F10", "SF1".."SF10", "CF1".."CF9",
// "UP", "Left", "Right", "Down"; empty for any other key.
std::string extended_key_name(const std::string& key);

// The decoder: returns the key's name when it has one, else `current`
// unchanged.
std::string decode_key_name(const std::string& key, const std::string& current);

// What a screen leaves in the shared key name for a key it does not handle:
// the key as read, replaced by its name when it has one.
std::string key_name_of(pc::Key k);
// Stores key_name_of(k) as the shared key name.
void set_key_name(pc::Key k);

// Keys as the screens compare them: a one-character key upper-cased.
char upper_char(pc::Key k);

}  // namespace plugedit
