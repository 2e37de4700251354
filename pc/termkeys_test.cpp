#include "pc/termkeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace pc {
namespace {

using Kind = KeyParse::Kind;

std::string hex(std::string_view s) {
  std::string out;
  char buf[8];
  for (unsigned char c : s) {
    snprintf(buf, sizeof buf, c >= 0x21 && c < 0x7F ? "%c" : "\\x%02X", c);
    out += buf;
  }
  return out;
}

// Every byte string here is one complete key as some terminal sends it.
TEST(TermKeys, DecodesEveryKnownForm) {
  struct Case {
    std::string bytes;
    Key key;
  };
  const Key F1{0, 0x3B}, F2{0, 0x3C}, F3{0, 0x3D}, F4{0, 0x3E}, F5{0, 0x3F}, F6{0, 0x40}, F7{0, 0x41},
      F8{0, 0x42}, F9{0, 0x43}, F10{0, 0x44};
  const Key Home{0, 0x47}, Up{0, 0x48}, PgUp{0, 0x49}, Left{0, 0x4B}, Right{0, 0x4D}, End{0, 0x4F},
      Down{0, 0x50}, PgDn{0, 0x51}, Ins{0, 0x52}, Del{0, 0x53};
  const std::vector<Case> cases = {
      // Plain characters and control bytes.
      {"a", {'a', 0x1E}},
      {"A", {'A', 0x1E}},
      {"1", {'1', 0x02}},
      {" ", {' ', 0x39}},
      {"+", {'+', 0x0D}},
      {"\r", {0x0D, 0x1C}},
      {"\n", {0x0D, 0x1C}},
      {"\t", {0x09, 0x0F}},
      {"\x7f", {0x08, 0x0E}},
      {"\x08", {0x08, 0x0E}},
      {"\x01", {0x01, 0x1E}},
      {"\x02", {0x02, 0x30}},
      {"\x13", {0x13, 0x1F}},
      {"\x11", {0x11, 0x10}},
      {"\x1a", {0x1A, 0x2C}},
      {std::string(1, '\0'), {0x00, 0x03}},
      // UTF-8 of characters that code page 437 has arrive as the CP437 byte.
      {"\xc3\xa4", {0x84, 0}},
      {"\xc3\x9f", {0xE1, 0}},
      {"\xc2\xb0", {0xF8, 0}},
      // F1-F10: xterm, VT220/rxvt/PuTTY, Linux console.
      {"\x1bOP", F1},
      {"\x1bOQ", F2},
      {"\x1bOR", F3},
      {"\x1bOS", F4},
      {"\x1b[15~", F5},
      {"\x1b[17~", F6},
      {"\x1b[18~", F7},
      {"\x1b[19~", F8},
      {"\x1b[20~", F9},
      {"\x1b[21~", F10},
      {"\x1b[11~", F1},
      {"\x1b[12~", F2},
      {"\x1b[13~", F3},
      {"\x1b[14~", F4},
      {"\x1b[[A", F1},
      {"\x1b[[B", F2},
      {"\x1b[[C", F3},
      {"\x1b[[D", F4},
      {"\x1b[[E", F5},
      {"\x1b[P", F1},
      {"\x1b[23~", {0, 0x85}},
      {"\x1b[24~", {0, 0x86}},
      // Cursor block: CSI, SS3 (application mode), ~ codes (VT220, rxvt).
      {"\x1b[A", Up},
      {"\x1b[B", Down},
      {"\x1b[C", Right},
      {"\x1b[D", Left},
      {"\x1bOA", Up},
      {"\x1bOB", Down},
      {"\x1bOC", Right},
      {"\x1bOD", Left},
      {"\x1b[H", Home},
      {"\x1b[F", End},
      {"\x1bOH", Home},
      {"\x1bOF", End},
      {"\x1b[1~", Home},
      {"\x1b[4~", End},
      {"\x1b[7~", Home},
      {"\x1b[8~", End},
      {"\x1b[2~", Ins},
      {"\x1b[3~", Del},
      {"\x1b[5~", PgUp},
      {"\x1b[6~", PgDn},
      // xterm modifiers (m-1: Shift 1, Alt 2, Ctrl 4), in CSI and old SS3 form.
      {"\x1b[1;2P", {0, 0x54}},
      {"\x1b[1;5P", {0, 0x5E}},
      {"\x1b[1;3P", {0, 0x68}},
      {"\x1bO2P", {0, 0x54}},
      {"\x1bO5Q", {0, 0x5F}},
      {"\x1b[1;2S", {0, 0x57}},
      {"\x1b[15;2~", {0, 0x58}},
      {"\x1b[18;2~", {0, 0x5A}},
      {"\x1b[21;5~", {0, 0x67}},
      {"\x1b[21;3~", {0, 0x71}},
      {"\x1b[24;5~", {0, 0x8A}},
      {"\x1b[1;6P", {0, 0x5E}},
      {"\x1b[1;9P", {0, 0x68}},
      {"\x1b[1;5A", {0, 0x8D}},
      {"\x1b[1;3B", {0, 0xA0}},
      {"\x1b[1;5D", {0, 0x73}},
      {"\x1b[1;5C", {0, 0x74}},
      {"\x1b[1;2A", Up},
      {"\x1b[1;5H", {0, 0x77}},
      {"\x1b[1;5F", {0, 0x75}},
      {"\x1b[5;5~", {0, 0x84}},
      {"\x1b[6;5~", {0, 0x76}},
      {"\x1b[3;3~", {0, 0xA3}},
      {"\x1b[2;5~", {0, 0x92}},
      // rxvt: ^ Ctrl, $ Shift, @ Ctrl+Shift; F13-F20 as Shift-F3..F10; arrows.
      {"\x1b[11^", {0, 0x5E}},
      {"\x1b[21^", {0, 0x67}},
      {"\x1b[12$", {0, 0x55}},
      {"\x1b[2$", Ins},
      {"\x1b[7^", {0, 0x77}},
      {"\x1b[11@", {0, 0x5E}},
      {"\x1b[25~", {0, 0x56}},
      {"\x1b[26~", {0, 0x57}},
      {"\x1b[28~", {0, 0x58}},
      {"\x1b[29~", {0, 0x59}},
      {"\x1b[31~", {0, 0x5A}},
      {"\x1b[34~", {0, 0x5D}},
      {"\x1b[23$", {0, 0x87}},
      {"\x1b[a", Up},
      {"\x1bOa", {0, 0x8D}},
      {"\x1bOd", {0, 0x73}},
      {"\x1b\x1b[A", {0, 0x98}},
      {"\x1b\x1bOP", {0, 0x68}},
      {"\x1b\x1b[5~", {0, 0x99}},
      // Shift-Tab, CSI u and modifyOtherKeys.
      {"\x1b[Z", {0, 0x0F}},
      {"\x1b[9;2u", {0, 0x0F}},
      {"\x1b[97;5u", {0x01, 0x1E}},
      {"\x1b[13;3u", {0, 0x1C}},
      {"\x1b[120;3u", {0, 0x2D}},
      {"\x1b[27;3;120~", {0, 0x2D}},
      {"\x1b[27;5;13~", {0x0A, 0x1C}},
      {"\x1b[228u", {0x84, 0}},
      // Keypad in application mode.
      {"\x1bOM", {0x0D, 0x1C}},
      {"\x1bOp", {'0', 0x0B}},
      {"\x1bOk", {'+', 0x0D}},
      {"\x1bOX", {'=', 0x0D}},
      // ESC + key is Alt + key: Alt-Q..P, A..L, Z..M, 1..0; keys with no Alt
      // code of their own stay plain.
      {"\x1bq", {0, 0x10}},
      {"\x1bp", {0, 0x19}},
      {"\x1b"
       "a",
       {0, 0x1E}},
      {"\x1bl", {0, 0x26}},
      {"\x1bz", {0, 0x2C}},
      {"\x1bm", {0, 0x32}},
      {"\x1bX", {0, 0x2D}},
      {"\x1b"
       "1",
       {0, 0x78}},
      {"\x1b"
       "0",
       {0, 0x81}},
      {"\x1b"
       "5",
       {0, 0x7C}},
      {"\x1b\r", {0, 0x1C}},
      {"\x1b\x7f", {0, 0x0E}},
      {"\x1b\t", {0, 0xA5}},
      {"\x1b\x18", {0, 0x2D}},
      {"\x1b ", {' ', 0x39}},
      {"\x1b\xc3\xa4", {0x84, 0}},
  };
  for (const auto& c : cases) {
    KeyParse r = parse_key(c.bytes);
    EXPECT_EQ(r.kind, Kind::Key) << hex(c.bytes);
    EXPECT_EQ(r.used, c.bytes.size()) << hex(c.bytes);
    EXPECT_EQ(r.key, c.key) << hex(c.bytes) << " gave " << std::hex << r.key.word();
  }
}

// Whatever a terminal splits across reads decodes the same once complete:
// every proper prefix asks for more bytes.
TEST(TermKeys, SplitReadsWaitForTheRest) {
  const std::string forms[] = {"\x1b[15;2~",     "\x1b[[A",      "\x1bOP",      "\x1b\x1b[A",
                               "\x1b[27;3;120~", "\xe2\x96\x91", "\x1b\xc3\xa4"};
  for (const auto& s : forms) {
    for (size_t n = 1; n < s.size(); ++n)
      EXPECT_EQ(parse_key(s.substr(0, n)).kind, Kind::NeedMore) << hex(s) << " cut at " << n;
    EXPECT_EQ(parse_key(s).kind, Kind::Key) << hex(s);
  }
  // Trailing bytes are left for the next call.
  KeyParse r = parse_key("\x1b[Ax");
  EXPECT_EQ(r.key, (Key{0, 0x48}));
  EXPECT_EQ(r.used, 3u);
}

TEST(TermKeys, LoneEscapeIsDecidedByTheDelay) {
  EXPECT_EQ(parse_key("\x1b").kind, Kind::NeedMore);
  KeyParse r = parse_key("\x1b", true);
  EXPECT_EQ(r.kind, Kind::Key);
  EXPECT_EQ(r.key, (Key{0x1B, 0x01}));
  EXPECT_EQ(r.used, 1u);
  // Two Escapes in one read are two Escape keys, not Alt+Escape.
  r = parse_key("\x1b\x1b", true);
  EXPECT_EQ(r.key, (Key{0x1B, 0x01}));
  EXPECT_EQ(r.used, 1u);
  r = parse_key("\x1b\x1bx");
  EXPECT_EQ(r.key, (Key{0x1B, 0x01}));
  EXPECT_EQ(r.used, 1u);
  // ESC [ with nothing after it, once the delay is over, is Alt+[.
  r = parse_key("\x1b[", true);
  EXPECT_EQ(r.key, (Key{0, 0x1A}));
  EXPECT_EQ(r.used, 2u);
}

// Unknown or foreign sequences vanish whole; none of their bytes is typed.
TEST(TermKeys, UnknownSequencesAreDroppedWhole) {
  struct Case {
    std::string bytes;
    size_t used;
    bool final;
  };
  const Case cases[] = {
      {"\x1b[99~", 5, false},       {"\x1b[200~", 6, false},
      {"\x1b[I", 3, false},         {"\x1b[E", 3, false},
      {"\x1b[<0;12;5M", 10, false}, {"\x1b[M !!", 6, false},
      {"\x1b[?1;2c", 7, false},     {"\x1b[1 q", 5, false},
      {"\x1bOz", 3, false},         {"\x1b[[Z", 4, false},
      {"\x1b[57399u", 8, false},    {"\x80", 1, false},
      {"\xff", 1, false},           {"\xe2\x98\xba", 3, false},
      {"\xe2\x82\xac", 3, false},   {"\xe2\x8c\x82", 3, false},
      {"\xed\xa0\x80", 3, false},   {"\xe0\x80\x80", 3, false},
      {"\x1b[1;", 4, true},         {"\xc3", 1, true},
      {"\x1b[M !", 5, true},        {"\x1b[1\x03", 3, false},
      {"\xc3(", 1, false},
  };
  for (const auto& c : cases) {
    KeyParse r = parse_key(c.bytes, c.final);
    EXPECT_EQ(r.kind, Kind::Dropped) << hex(c.bytes);
    EXPECT_EQ(r.used, c.used) << hex(c.bytes);
  }
  // A run-away sequence is cut off rather than buffered for ever.
  std::string longseq = "\x1b[" + std::string(100, '1');
  KeyParse r = parse_key(longseq);
  EXPECT_EQ(r.kind, Kind::Dropped);
  EXPECT_EQ(r.used, longseq.size());
}

// Random bytes: every call makes progress once the delay is over, and
// never asks for more.
TEST(TermKeys, AnyBytesAlwaysMakeProgress) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    int len = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < len; ++i) {
      unsigned v = rng() % 6 == 0 ? 0x1B : rng() % 256;
      s.push_back(static_cast<char>(v));
    }
    std::string_view rest = s;
    while (!rest.empty()) {
      KeyParse r = parse_key(rest, true);
      ASSERT_NE(r.kind, Kind::NeedMore) << hex(s);
      ASSERT_GT(r.used, 0u) << hex(s);
      ASSERT_LE(r.used, rest.size()) << hex(s);
      rest.remove_prefix(r.used);
    }
  }
}

TEST(TermKeys, EscapeDelayFromEnvironment) {
  unsetenv("PC_ESCDELAY");
  EXPECT_EQ(esc_delay_ms(), 100);
  setenv("PC_ESCDELAY", "25", 1);
  EXPECT_EQ(esc_delay_ms(), 25);
  setenv("PC_ESCDELAY", "junk", 1);
  EXPECT_EQ(esc_delay_ms(), 100);
  setenv("PC_ESCDELAY", "-5", 1);
  EXPECT_EQ(esc_delay_ms(), 100);
  unsetenv("PC_ESCDELAY");
}

}  // namespace
}  // namespace pc
