#include "pc/posix/terminfo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace pc {
namespace {

const char* program_name() {
  return program_invocation_short_name ? program_invocation_short_name : "program";
}

// The PC keys a terminal description may name, by capability.
struct KeyCap {
  const char* cap;
  BaseKey key;
  unsigned mods;
};
constexpr KeyCap kKeyCaps[] = {
    {"kf1", BaseKey::F1, 0},      {"kf2", BaseKey::F2, 0},        {"kf3", BaseKey::F3, 0},
    {"kf4", BaseKey::F4, 0},      {"kf5", BaseKey::F5, 0},        {"kf6", BaseKey::F6, 0},
    {"kf7", BaseKey::F7, 0},      {"kf8", BaseKey::F8, 0},        {"kf9", BaseKey::F9, 0},
    {"kf10", BaseKey::F10, 0},    {"kf11", BaseKey::F11, 0},      {"kf12", BaseKey::F12, 0},
    {"kcuu1", BaseKey::Up, 0},    {"kcud1", BaseKey::Down, 0},    {"kcub1", BaseKey::Left, 0},
    {"kcuf1", BaseKey::Right, 0}, {"khome", BaseKey::Home, 0},    {"kend", BaseKey::End, 0},
    {"kpp", BaseKey::PgUp, 0},    {"knp", BaseKey::PgDn, 0},      {"kich1", BaseKey::Ins, 0},
    {"kdch1", BaseKey::Del, 0},   {"kcbt", BaseKey::Tab, kShift},
};

}  // namespace

std::vector<TerminalKey> terminfo_keys() {
  std::vector<TerminalKey> out;
  for (const KeyCap& k : kKeyCaps) {
    std::string s = terminfo_string(k.cap);
    // Only escape sequences: a single byte (kbs ^H) is the built-in table's.
    if (s.size() >= 2 && s[0] == '\x1b') out.push_back({std::move(s), bios_key(k.key, k.mods)});
  }
  return out;
}

std::string terminfo_string(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* e = std::strchr(p, '>');
      if (e) {
        p = e;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

TerminalCaps probe_terminal(const std::string& term, int out_fd) {
  TerminalCaps caps;
  const char* env = std::getenv("TERM");
  std::string wanted = !term.empty() ? term : (env ? env : "");
  std::vector<std::string> names;
  if (!wanted.empty()) names.push_back(wanted);
  for (const char* f : {"xterm", "vt100"})
    if (wanted != f) names.push_back(f);
  TERMINAL* before = cur_term;
  for (const std::string& name : names) {
    int err = 0;
    if (setupterm(name.c_str(), out_fd, &err) != OK) continue;
    // A full screen needs cursor addressing.
    const bool can = !terminfo_string("cup").empty() && !terminfo_string("clear").empty();
    if (can) {
      caps.colours = tigetnum("colors");
      caps.pairs = tigetnum("pairs");
      caps.blinks = !terminfo_string("blink").empty();
      std::string rmcup = terminfo_string("rmcup");
      caps.leave = terminfo_string("sgr0") + (caps.colours > 0 ? terminfo_string("op") : "") +
                   terminfo_string("cnorm") + rmcup;
      if (rmcup.empty()) {
        caps.leave += "\r\n";
        caps.clear_at_exit = terminfo_string("clear");
      }
      caps.keys = terminfo_keys();
    }
    TERMINAL* t = cur_term;
    set_curterm(before);
    del_curterm(t);
    if (!can) {
      std::fprintf(stderr,
                   "%s: terminal type \"%s\" cannot show a full screen (no cursor addressing); "
                   "set TERM to the terminal's type, such as xterm\n",
                   program_name(), name.c_str());
      return caps;
    }
    if (wanted.empty())
      std::fprintf(stderr, "%s: TERM is not set; using \"%s\"\n", program_name(), name.c_str());
    else if (name != wanted)
      std::fprintf(stderr, "%s: terminal type \"%s\" is unknown; using \"%s\"\n", program_name(),
                   wanted.c_str(), name.c_str());
    caps.name = name;
    caps.usable = true;
    return caps;
  }
  std::fprintf(stderr, "%s: no terminal description for \"%s\", nor for xterm or vt100; set TERM\n",
               program_name(), wanted.c_str());
  return caps;
}

}  // namespace pc
