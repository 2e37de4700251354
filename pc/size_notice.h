// What a display too small for the 80x25 screen shows instead of it: the size
// it needs, the size it has and how to get 25 rows, word-wrapped into the
// room there is.
#pragma once
#include <string>
#include <vector>

namespace pc {

// The notice's lines for a display of cols x rows, at most `rows` of them,
// none longer than `cols` (at least one character).
std::vector<std::string> size_notice(int cols, int rows);

// Breaks text into lines of at most `width` characters at spaces (a word
// longer than the width is cut). '\x01' is a space that does not break the
// line; it comes out as a space.
std::vector<std::string> word_wrap(const std::string& text, int width);

}  // namespace pc
