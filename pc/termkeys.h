// Terminal input bytes to BIOS keys. A pure function: it never reads, waits or
// keeps state, so the terminal back end decides about time (the lone-Escape
// delay) and tests can feed it any byte string.
//
// Decoded forms: xterm/VT220 CSI and SS3 sequences by their parameters
// (modifier m-1: bit 0 Shift, bit 1 Alt, bit 2 Ctrl), rxvt's ~ ^ $ @ finals,
// the Linux console's ESC [ [ A-E, CSI u and xterm's modifyOtherKeys form,
// ESC + key as Alt+key, control bytes, and UTF-8 characters that code page 437
// has. Sequences it does not know are dropped whole, never typed as text.
#pragma once
#include <cstddef>
#include <string_view>

#include "pc/keys.h"

namespace pc {

struct KeyParse {
  enum class Kind {
    Key,       // `key` decoded from the first `used` bytes
    NeedMore,  // the bytes so far begin a key that is not complete yet
    Dropped,   // the first `used` bytes are no key: discard them
  };
  Kind kind = Kind::NeedMore;
  Key key{};
  size_t used = 0;
};

// Decodes the next key at the start of `in`. With `final` set, no further
// bytes are coming soon (the Escape delay has passed), so a lone ESC is the
// Escape key and an unfinished sequence is decided now. Never NeedMore for a
// non-empty input when `final` is set.
KeyParse parse_key(std::string_view in, bool final = false);

// How long a lone ESC waits for the rest of a sequence: PC_ESCDELAY in
// milliseconds (0-10000), else 100.
int esc_delay_ms();

}  // namespace pc
