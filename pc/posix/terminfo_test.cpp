#include "pc/posix/terminfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "pc/key_input.h"

namespace pc {
namespace {

// The key strings of terminal type `term` from its terminfo description.
std::vector<TerminalKey> keys_of(const char* term) {
  const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int err = 0;
  TERMINAL* before = cur_term;
  std::vector<TerminalKey> keys;
  if (setupterm(term, fd, &err) == OK) {
    keys = terminfo_keys();
    TERMINAL* t = cur_term;
    set_curterm(before);
    del_curterm(t);
  }
  close(fd);
  return keys;
}

std::vector<Key> decode(const std::vector<TerminalKey>& keys, const std::string& bytes) {
  KeyInput in(100);
  in.set_terminal_keys(keys);
  in.add(bytes, 0);
  in.decode(false, true);
  in.decode(true, true);
  std::vector<Key> out;
  while (in.has_key()) {
    out.push_back(in.front());
    in.take();
  }
  return out;
}

const Key F1{0, 0x3B}, F2{0, 0x3C}, F4{0, 0x3E}, F5{0, 0x3F}, F6{0, 0x40}, F7{0, 0x41}, F8{0, 0x42},
    F9{0, 0x43}, F10{0, 0x44}, Home{0, 0x47}, Up{0, 0x48}, End{0, 0x4F}, Down{0, 0x50}, PgDn{0, 0x51},
    Del{0, 0x53}, ShiftTab{0, 0x0F};

// What each terminal sends for the PC's keys: its own strings, and the forms
// every terminal that works today sends, in the same session.
TEST(TerminfoKeys, EachTerminalsKeysDecode) {
  struct Case {
    const char* term;
    std::string bytes;
    Key key;
  };
  const Case cases[] = {
      // vt100: the PF keys, and F5-F10 on the keypad keys of its description.
      {"vt100", "\x1bOP", F1},
      {"vt100", "\x1bOS", F4},
      {"vt100", "\x1bOt", F5},
      {"vt100", "\x1bOu", F6},
      {"vt100", "\x1bOv", F7},
      {"vt100", "\x1bOl", F8},
      {"vt100", "\x1bOw", F9},
      {"vt100", "\x1bOx", F10},
      {"vt100", "\x1bOB", Down},
      {"vt100", "\x1b[B", Down},
      {"vt100", "\x1b[15~", F5},
      // vt220
      {"vt220", "\x1bOP", F1},
      {"vt220", "\x1b[17~", F6},
      {"vt220", "\x1b[19~", F8},
      {"vt220", "\x1b[21~", F10},
      {"vt220", "\x1b[3~", Del},
      {"vt220", "\x1b[6~", PgDn},
      {"vt220", "\x1b[A", Up},
      // the Linux console
      {"linux", "\x1b[[A", F1},
      {"linux", "\x1b[[E", F5},
      {"linux", "\x1b[19~", F8},
      {"linux", "\x1b[1~", Home},
      {"linux", "\x1b[4~", End},
      {"linux", "\x1b\t", ShiftTab},
      // screen
      {"screen", "\x1bOP", F1},
      {"screen", "\x1b[15~", F5},
      {"screen", "\x1b[19~", F8},
      {"screen", "\x1b[1~", Home},
      {"screen", "\x1b[4~", End},
      {"screen", "\x1b[Z", ShiftTab},
      // xterm
      {"xterm", "\x1bOP", F1},
      {"xterm", "\x1bOQ", F2},
      {"xterm", "\x1b[15~", F5},
      {"xterm", "\x1b[19~", F8},
      {"xterm", "\x1b[21~", F10},
      {"xterm", "\x1bOH", Home},
      {"xterm", "\x1bOF", End},
      {"xterm", "\x1b[H", Home},
      {"xterm", "\x1bOB", Down},
  };
  for (const auto& c : cases) {
    const auto keys = keys_of(c.term);
    ASSERT_FALSE(keys.empty()) << "no terminfo description for " << c.term;
    EXPECT_EQ(decode(keys, c.bytes), std::vector<Key>{c.key}) << c.term << " " << c.bytes.substr(1);
  }
}

// Every key string a description names comes out as one key, and a run of
// them as that many keys, whole and in order.
TEST(TerminfoKeys, EveryNamedStringIsOneKey) {
  for (const char* term : {"vt100", "vt220", "linux", "screen", "xterm"}) {
    const auto keys = keys_of(term);
    std::string all;
    std::vector<Key> want;
    for (const TerminalKey& k : keys) {
      EXPECT_EQ(decode(keys, k.bytes), std::vector<Key>{k.key}) << term << " " << k.bytes.substr(1);
      all += k.bytes;
      want.push_back(k.key);
    }
    EXPECT_EQ(decode(keys, all), want) << term;
  }
}

// A string of the description that has only begun to arrive waits for the
// rest, as any sequence does; typed text is not touched.
TEST(TerminfoKeys, ABegunStringWaitsAndTextStaysText) {
  const auto keys = keys_of("vt100");
  KeyInput in(100);
  in.set_terminal_keys(keys);
  in.add("\x1bO", 0);
  in.decode(false, true);
  EXPECT_FALSE(in.has_key());
  in.add("l4", 300);
  in.decode(false, true);
  ASSERT_TRUE(in.has_key());
  EXPECT_EQ(in.front(), F8);
  in.take();
  ASSERT_TRUE(in.has_key());
  EXPECT_EQ(in.front().ch, '4');
}

}  // namespace
}  // namespace pc
