#include "pc/termkeys.h"

#include <cstdlib>
#include <optional>

#include "pc/cp437.h"

namespace pc {
namespace {

using Kind = KeyParse::Kind;

constexpr uint8_t kEsc = 0x1B;
// A sequence longer than this without its final byte is garbage, not a key.
constexpr size_t kMaxSeq = 64;

KeyParse key_of(Key k, size_t used) { return {Kind::Key, k, used}; }
KeyParse need_more() { return {Kind::NeedMore, {}, 0}; }
KeyParse dropped(size_t n) { return {Kind::Dropped, {}, n}; }

// xterm sends the modifier as 1 + bits (Shift 1, Alt 2, Ctrl 4, Meta 8).
unsigned mods_from(long p) {
  if (p < 2 || p > 256) return 0;
  unsigned m = static_cast<unsigned>(p - 1);
  unsigned r = m & (kShift | kAlt | kCtrl);
  if (m & 8) r |= kAlt;  // Meta counts as Alt: the PC has no Meta
  return r;
}

BaseKey fkey(int n) { return static_cast<BaseKey>(static_cast<int>(BaseKey::F1) + n - 1); }

// The outcome of decoding an ESC [ or ESC O sequence, before the modifiers are
// turned into a BIOS code (so that an extra ESC in front can add Alt).
struct Seq {
  enum class What { Base, Char, NeedMore, Dropped, Lone } what;
  BaseKey base = BaseKey::Escape;
  unsigned mods = 0;
  Key key{};
  size_t used = 0;
};

Seq seq_base(BaseKey k, unsigned mods, size_t used) { return {Seq::What::Base, k, mods, {}, used}; }
Seq seq_char(Key k, size_t used) { return {Seq::What::Char, BaseKey::Escape, 0, k, used}; }
Seq seq_need() { return {Seq::What::NeedMore}; }
Seq seq_drop(size_t n) { return {Seq::What::Dropped, BaseKey::Escape, 0, {}, n}; }
Seq seq_lone() { return {Seq::What::Lone}; }

// A character code with modifiers (CSI u, xterm's modifyOtherKeys).
std::optional<Key> modified_char(long code, unsigned mods) {
  switch (code) {
    case 9: return bios_key(BaseKey::Tab, mods);
    case 13: return bios_key(BaseKey::Enter, mods);
    case 27: return bios_key(BaseKey::Escape, mods);
    case 8:
    case 127: return bios_key(BaseKey::Backspace, mods);
    default: break;
  }
  if (code < 0) return std::nullopt;
  if (code < 0x20) return char_key(static_cast<uint8_t>(code));
  if (code < 0x7F) {
    auto c = static_cast<uint8_t>(code);
    if (mods & kAlt) {
      if (auto k = alt_char_key(c)) return k;
      return char_key(c);
    }
    if (mods & kCtrl) {
      if (c >= 0x40) return char_key(static_cast<uint8_t>(c & 0x1F));
      if (c == ' ' || c == '2') return char_key(0);
      return char_key(c);
    }
    if ((mods & kShift) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    return char_key(c);
  }
  if (code > 0x10FFFF) return std::nullopt;
  auto cp = unicode_to_cp437(static_cast<char32_t>(code));
  if (cp && *cp >= 0x80) return char_key(*cp);
  return std::nullopt;
}

// Up to four numeric parameters of a CSI sequence; -1 where absent. A ':'
// sub-parameter is ignored (only its first value counts).
struct Params {
  long v[4] = {-1, -1, -1, -1};
  int count = 0;
  long get(int i) const { return i < count ? v[i] : -1; }
};

Params parse_params(std::string_view p) {
  Params out;
  if (p.empty()) return out;
  int idx = 0;
  bool in_sub = false;
  out.count = 1;
  for (char ch : p) {
    if (ch == ';') {
      if (++idx >= 4) break;
      out.count = idx + 1;
      in_sub = false;
    } else if (ch == ':') {
      in_sub = true;
    } else if (ch >= '0' && ch <= '9' && !in_sub) {
      long& v = out.v[idx];
      if (v < 0) v = 0;
      if (v < 100000) v = v * 10 + (ch - '0');
    }
  }
  return out;
}

// The ~ codes of VT220, xterm, rxvt, PuTTY and the Linux console.
Seq tilde_code(long code, unsigned mods, size_t used) {
  switch (code) {
    case 1:
    case 7: return seq_base(BaseKey::Home, mods, used);
    case 2: return seq_base(BaseKey::Ins, mods, used);
    case 3: return seq_base(BaseKey::Del, mods, used);
    case 4:
    case 8: return seq_base(BaseKey::End, mods, used);
    case 5: return seq_base(BaseKey::PgUp, mods, used);
    case 6: return seq_base(BaseKey::PgDn, mods, used);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return seq_base(fkey(static_cast<int>(code - 10)), mods, used);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return seq_base(fkey(static_cast<int>(code - 11)), mods, used);
    case 23: return seq_base(BaseKey::F11, mods, used);
    case 24: return seq_base(BaseKey::F12, mods, used);
    // rxvt and the Linux console send Shift-F3..F10 as F13..F20.
    case 25:
    case 26: return seq_base(fkey(static_cast<int>(code - 22)), mods | kShift, used);
    case 28:
    case 29: return seq_base(fkey(static_cast<int>(code - 23)), mods | kShift, used);
    case 31:
    case 32:
    case 33:
    case 34: return seq_base(fkey(static_cast<int>(code - 24)), mods | kShift, used);
    default: return seq_drop(used);
  }
}

Seq letter_key(char c, unsigned mods, size_t used) {
  switch (c) {
    case 'A': return seq_base(BaseKey::Up, mods, used);
    case 'B': return seq_base(BaseKey::Down, mods, used);
    case 'C': return seq_base(BaseKey::Right, mods, used);
    case 'D': return seq_base(BaseKey::Left, mods, used);
    case 'H': return seq_base(BaseKey::Home, mods, used);
    case 'F': return seq_base(BaseKey::End, mods, used);
    case 'P': return seq_base(BaseKey::F1, mods, used);
    case 'Q': return seq_base(BaseKey::F2, mods, used);
    case 'R': return seq_base(BaseKey::F3, mods, used);
    case 'S': return seq_base(BaseKey::F4, mods, used);
    default: return seq_drop(used);
  }
}

// in starts with ESC [.
Seq parse_csi(std::string_view in, bool final) {
  const size_t n = in.size();
  if (n == 2) return final ? seq_lone() : seq_need();
  if (in[2] == '[') {  // Linux console: ESC [ [ A..E are F1..F5
    if (n == 3) return final ? seq_drop(3) : seq_need();
    char c = in[3];
    if (c >= 'A' && c <= 'E') return seq_base(fkey(c - 'A' + 1), 0, 4);
    return seq_drop(c >= 0x40 && c <= 0x7E ? 4 : 3);
  }
  size_t i = 2;
  while (i < n && in[i] >= 0x30 && in[i] <= 0x3F) ++i;
  const size_t pend = i;
  // rxvt ends Shift+key with '$', which CSI syntax counts as an intermediate.
  while (i < n && in[i] >= 0x20 && in[i] <= 0x2F && in[i] != '$') ++i;
  if (i == n) return (final || n > kMaxSeq) ? seq_drop(n) : seq_need();
  const char c = in[i];
  if (c != '$' && !(c >= 0x40 && c <= 0x7E)) return seq_drop(i);  // broken off: keep the byte
  const size_t used = i + 1;
  std::string_view params = in.substr(2, pend - 2);
  const bool inter = i > pend;

  if (c == 'M' && params.empty() && !inter) {  // X10 mouse report: three raw bytes follow
    if (n < used + 3) return final ? seq_drop(n) : seq_need();
    return seq_drop(used + 3);
  }
  if (inter) return seq_drop(used);
  if (!params.empty() && params[0] >= 0x3C) return seq_drop(used);  // private: replies, SGR mouse
  Params p = parse_params(params);

  switch (c) {
    case '~':
      if (p.get(0) == 27) {  // xterm modifyOtherKeys: ESC [ 27 ; mods ; code ~
        if (auto k = modified_char(p.get(2), mods_from(p.get(1)))) return seq_char(*k, used);
        return seq_drop(used);
      }
      return tilde_code(p.get(0), mods_from(p.get(1)), used);
    case '^': return tilde_code(p.get(0), kCtrl, used);           // rxvt Ctrl
    case '$': return tilde_code(p.get(0), kShift, used);          // rxvt Shift
    case '@': return tilde_code(p.get(0), kCtrl | kShift, used);  // rxvt Ctrl+Shift
    case 'u':
      if (auto k = modified_char(p.get(0), mods_from(p.get(1)))) return seq_char(*k, used);
      return seq_drop(used);
    case 'Z': return seq_base(BaseKey::Tab, kShift | mods_from(p.get(1)), used);
    case 'a': return seq_base(BaseKey::Up, kShift, used);  // rxvt Shift+arrows
    case 'b': return seq_base(BaseKey::Down, kShift, used);
    case 'c': return seq_base(BaseKey::Right, kShift, used);
    case 'd': return seq_base(BaseKey::Left, kShift, used);
    default: return letter_key(c, mods_from(p.get(1)), used);
  }
}

// in starts with ESC O.
Seq parse_ss3(std::string_view in, bool final) {
  const size_t n = in.size();
  if (n == 2) return final ? seq_lone() : seq_need();
  size_t i = 2;
  long m = -1;
  // Older xterms and konsole put the modifier here: ESC O 2 P is Shift-F1.
  while (i < n && in[i] >= '0' && in[i] <= '9') {
    if (m < 0) m = 0;
    if (m < 1000) m = m * 10 + (in[i] - '0');
    ++i;
  }
  if (i == n) return (final || n > kMaxSeq) ? seq_drop(n) : seq_need();
  const char c = in[i];
  if (!(c >= 0x40 && c <= 0x7E)) return seq_drop(i);
  const size_t used = i + 1;
  const unsigned mods = mods_from(m);
  static constexpr char kKeypad[] = "*+,-./0123456789";  // ESC O j .. ESC O y
  switch (c) {
    case 'a': return seq_base(BaseKey::Up, kCtrl, used);  // rxvt Ctrl+arrows
    case 'b': return seq_base(BaseKey::Down, kCtrl, used);
    case 'c': return seq_base(BaseKey::Right, kCtrl, used);
    case 'd': return seq_base(BaseKey::Left, kCtrl, used);
    case 'M': return seq_base(BaseKey::Enter, mods, used);  // keypad Enter
    case 'X': return seq_char(char_key('='), used);
    default: break;
  }
  if (c >= 'j' && c <= 'y') return seq_char(char_key(static_cast<uint8_t>(kKeypad[c - 'j'])), used);
  return letter_key(c, mods, used);
}

Seq parse_seq(std::string_view in, bool final) {
  return in[1] == '[' ? parse_csi(in, final) : parse_ss3(in, final);
}

KeyParse finish(const Seq& s, unsigned extra_mods, size_t extra_used) {
  switch (s.what) {
    case Seq::What::Base: return key_of(bios_key(s.base, s.mods | extra_mods), s.used + extra_used);
    case Seq::What::Char: return key_of(s.key, s.used + extra_used);
    case Seq::What::NeedMore: return need_more();
    case Seq::What::Dropped: return dropped(s.used + extra_used);
    case Seq::What::Lone: break;
  }
  return need_more();  // Lone is handled by the callers
}

// A typed character that does not begin with ESC: ASCII or UTF-8.
KeyParse typed(std::string_view in, bool final) {
  const auto b = static_cast<uint8_t>(in[0]);
  if (b < 0x80) return key_of(char_key(b), 1);
  size_t len;
  char32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    cp = b & 0x07;
  } else
    return dropped(1);
  for (size_t j = 1; j < len; ++j) {
    if (j >= in.size()) return final ? dropped(j) : need_more();
    const auto cb = static_cast<uint8_t>(in[j]);
    if ((cb & 0xC0) != 0x80) return dropped(j);  // keep the byte that broke it off
    cp = cp << 6 | (cb & 0x3F);
  }
  const bool bad = (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                   (len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
  if (bad) return dropped(len);
  // Only characters above ASCII: U+263A is CP437's 01h glyph but must never
  // arrive as Ctrl-A, nor U+2302 as Backspace.
  auto c437 = unicode_to_cp437(cp);
  if (!c437 || *c437 < 0x80) return dropped(len);
  return key_of(char_key(*c437), len);
}

// ESC + a typed key: Alt+that key where the BIOS has an Alt code for it.
Key with_alt(Key plain, uint8_t first_byte) {
  switch (first_byte) {
    case 0x0D:
    case 0x0A: return bios_key(BaseKey::Enter, kAlt);
    case 0x09: return bios_key(BaseKey::Tab, kAlt);
    case 0x08:
    case 0x7F: return bios_key(BaseKey::Backspace, kAlt);
    default: break;
  }
  if (first_byte >= 0x01 && first_byte <= 0x1A) {  // Ctrl+Alt+letter
    if (auto k = alt_char_key(static_cast<uint8_t>(first_byte + 0x60))) return *k;
    return plain;
  }
  if (first_byte >= 0x20 && first_byte < 0x7F) {
    if (auto k = alt_char_key(first_byte)) return *k;
  }
  return plain;
}

}  // namespace

KeyParse parse_key(std::string_view in, bool final) {
  const size_t n = in.size();
  if (n == 0) return need_more();
  if (static_cast<uint8_t>(in[0]) != kEsc) return typed(in, final);
  const Key escape = bios_key(BaseKey::Escape);
  if (n == 1) return final ? key_of(escape, 1) : need_more();
  const char b1 = in[1];
  if (b1 == '[' || b1 == 'O') {
    Seq s = parse_seq(in, final);
    if (s.what == Seq::What::Lone) {  // ESC [ or ESC O and nothing more: Alt+[ / Alt+O
      auto k = alt_char_key(static_cast<uint8_t>(b1));
      return key_of(k ? *k : escape, 2);
    }
    return finish(s, 0, 0);
  }
  if (static_cast<uint8_t>(b1) == kEsc) {
    // ESC ESC [ ... is Alt+key in rxvt; any other ESC ESC is Escape, then the rest.
    if (n == 2) return final ? key_of(escape, 1) : need_more();
    if (in[2] == '[' || in[2] == 'O') {
      Seq s = parse_seq(in.substr(1), final);
      if (s.what == Seq::What::Lone) return key_of(escape, 1);
      return finish(s, kAlt, 1);
    }
    return key_of(escape, 1);
  }
  KeyParse r = typed(in.substr(1), final);
  if (r.kind == Kind::NeedMore) return r;
  if (r.kind == Kind::Dropped) return key_of(escape, 1);
  return key_of(with_alt(r.key, static_cast<uint8_t>(b1)), r.used + 1);
}

int esc_delay_ms() {
  const char* v = std::getenv("PC_ESCDELAY");
  if (v && *v) {
    char* end = nullptr;
    long ms = std::strtol(v, &end, 10);
    if (end && *end == '\0' && ms >= 0 && ms <= 10000) return static_cast<int>(ms);
  }
  // Every press of the Escape key waits this long before it acts, so it is
  // the cost of the rule; too short, and a key whose bytes a remote link
  // splits (ssh, a serial console: one packet gap, tens of milliseconds)
  // becomes an Escape, which quits modgen's main menu. 100 ms covers those
  // gaps and is about where a delay starts to be noticed; vim's ttimeoutlen
  // is the same.
  return 100;
}

}  // namespace pc
