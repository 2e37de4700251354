// Code page 437, the PC's character set, to Unicode and back. One table serves
// both directions so what is drawn and what tests read always agree.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

char32_t cp437_to_unicode(uint8_t c);
// The CP437 code of a Unicode character, if the code page has it.
std::optional<uint8_t> unicode_to_cp437(char32_t u);
void append_utf8(std::string& out, char32_t u);
// Decodes UTF-8 text into CP437 bytes; characters outside the code page become '?'.
std::string utf8_to_cp437(const std::string& text);

}  // namespace pc
