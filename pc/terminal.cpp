#include "pc/terminal.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <vector>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
// term.h names every capability as a macro; these would clash with ours.
#undef bell
#undef lines
#undef columns
#undef set_clock

#include "pc/clock.h"
#include "pc/cp437.h"
#include "pc/signals.h"
#include "pc/termkeys.h"

namespace pc {
namespace {

uint64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

void write_all(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    ssize_t w = write(fd, s.data() + off, s.size() - off);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    off += static_cast<size_t>(w);
  }
}

const char* program_name() {
  return program_invocation_short_name ? program_invocation_short_name : "program";
}

// A terminfo string capability without its padding ($<5>), or "".
std::string cap(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* e = std::strchr(p, '>');
      if (e) { p = e; continue; }
    }
    out += *p;
  }
  return out;
}

bool same_tty(int a, int b) {
  struct stat sa{}, sb{};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

bool utf8_locale() {
  const char* cs = nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// PC colour numbers have blue in bit 0 and red in bit 2; ANSI the other way.
int ansi_colour(int pc) { return (pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// Where the locale cannot show a CP437 glyph: the nearest line-drawing
// character of the terminal's alternate set, or a plain ASCII stand-in.
char acs_letter(uint8_t c) {
  switch (c) {
    case 0xC4: case 0xCD: return 'q';
    case 0xB3: case 0xBA: return 'x';
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return 'l';
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return 'k';
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return 'm';
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return 'j';
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return 't';
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return 'u';
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return 'w';
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return 'v';
    case 0xC5: case 0xCE: case 0xD8: case 0xD7: return 'n';
    case 0xB0: case 0xB1: case 0xB2: return 'a';
    case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: return '0';
    case 0x18: case 0x1E: return '-';
    case 0x19: case 0x1F: return '.';
    case 0x1A: case 0x10: return '+';
    case 0x1B: case 0x11: return ',';
    case 0xF8: return 'f';
    case 0xF1: return 'g';
    case 0xF3: return 'y';
    case 0xF2: return 'z';
    case 0xE3: return '{';
    case 0x9C: return '}';
    case 0x07: case 0xF9: case 0xFA: return '~';
    case 0x04: return '`';
    default: return 0;
  }
}

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(const TerminalOptions& o) : opt_(o) {}
  ~TerminalConsole() override { shutdown(); }

  int video_mode() override;
  void present(const Screen& s) override;
  std::optional<Key> wait_key(int timeout_ms) override;
  void take_key() override {
    if (!keys_.empty()) keys_.pop_front();
  }
  void bell() override;
  void shutdown() override;

 private:
  struct Glyph {
    wchar_t wc = L' ';
    bool acs = false;
  };

  bool interactive() const { return isatty(opt_.in_fd) && isatty(opt_.out_fd); }
  int tty_fd() const { return isatty(opt_.in_fd) ? opt_.in_fd : opt_.out_fd; }
  void probe();
  bool start();
  void setup_stderr_capture(TerminalRestore& r);
  void handle_events();
  void relayout();
  void show_notice();
  bool draw_changes(const Screen& s);
  void place_cursor(const Screen& s, bool& changed);
  cchar_t cell(uint8_t ch, uint8_t attr);
  void decode_input(bool final);
  void read_input();

  TerminalOptions opt_;
  // Found by probe().
  bool probed_ = false;
  bool usable_ = false;
  std::string term_name_;
  int colours_ = 0;
  int pairs_ = 0;
  bool has_blink_ = false;
  std::string leave_;
  // The full screen.
  bool started_ = false;
  bool start_failed_ = false;
  bool ended_ = false;
  SCREEN* scr_ = nullptr;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  int colour_mode_ = 0;  // 16, 8, or 0 (monochrome attributes)
  short pair_of_[256] = {};  // colour pair of each (background, foreground)
  bool pair_ready_[256] = {};
  Glyph glyphs_[256];
  Screen back_;             // what the program last presented
  Screen front_;            // what the terminal shows (valid when front_valid_)
  bool front_valid_ = false;
  bool too_small_ = false;
  int cursor_vis_ = -1;     // curs_set value in force
  // Keyboard.
  std::string inbuf_;
  uint64_t last_byte_ms_ = 0;
  std::deque<Key> keys_;
  int esc_delay_ = esc_delay_ms();
};

void TerminalConsole::probe() {
  if (probed_) return;
  probed_ = true;
  const char* env = std::getenv("TERM");
  std::string wanted = !opt_.term.empty() ? opt_.term : (env ? env : "");
  std::vector<std::string> names;
  if (!wanted.empty()) names.push_back(wanted);
  for (const char* f : {"xterm", "vt100"})
    if (wanted != f) names.push_back(f);
  TERMINAL* before = cur_term;
  for (const std::string& name : names) {
    int err = 0;
    if (setupterm(name.c_str(), opt_.out_fd, &err) != OK) continue;
    // A full screen needs cursor addressing.
    const bool can = !cap("cup").empty() && !cap("clear").empty();
    if (can) {
      colours_ = tigetnum("colors");
      pairs_ = tigetnum("pairs");
      has_blink_ = !cap("blink").empty();
      std::string rmcup = cap("rmcup");
      leave_ = cap("sgr0") + (colours_ > 0 ? cap("op") : "") + cap("cnorm") + rmcup;
      if (rmcup.empty()) leave_ += "\r\n";
    }
    TERMINAL* t = cur_term;
    set_curterm(before);
    del_curterm(t);
    if (!can) {
      std::fprintf(stderr, "%s: terminal type \"%s\" cannot show a full screen (no cursor addressing); "
                   "set TERM to the terminal's type, such as xterm\n", program_name(), name.c_str());
      return;
    }
    if (wanted.empty())
      std::fprintf(stderr, "%s: TERM is not set; using \"%s\"\n", program_name(), name.c_str());
    else if (name != wanted)
      std::fprintf(stderr, "%s: terminal type \"%s\" is unknown; using \"%s\"\n", program_name(),
                   wanted.c_str(), name.c_str());
    term_name_ = name;
    usable_ = true;
    return;
  }
  std::fprintf(stderr, "%s: no terminal description for \"%s\", nor for xterm or vt100; set TERM\n",
               program_name(), wanted.c_str());
}

int TerminalConsole::video_mode() {
  if (!interactive()) return kModeNotText;
  probe();
  if (!usable_ || start_failed_) return kModeNotText;
  return (colours_ >= 8 && pairs_ >= 64) ? kModeColour : kModeMono;
}

void TerminalConsole::setup_stderr_capture(TerminalRestore& r) {
  if (!opt_.capture_stderr || !isatty(STDERR_FILENO) || !same_tty(STDERR_FILENO, opt_.out_fd)) return;
  int cap_fd = memfd_create("stderr", MFD_CLOEXEC);
  if (cap_fd < 0) return;
  int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved < 0 || dup2(cap_fd, STDERR_FILENO) < 0) {
    if (saved >= 0) close(saved);
    close(cap_fd);
    return;
  }
  r.saved_stderr = saved;
  r.capture_fd = cap_fd;
}

bool TerminalConsole::start() {
  if (started_) return true;
  if (start_failed_ || ended_ || !interactive()) return false;
  probe();
  if (!usable_) {
    start_failed_ = true;
    return false;
  }
  TerminalRestore r;
  r.tty_fd = tty_fd();
  if (tcgetattr(r.tty_fd, &r.shell) != 0) {
    start_failed_ = true;
    return false;
  }
  std::fflush(stdout);
  int ofd = fcntl(opt_.out_fd, F_DUPFD_CLOEXEC, 3);
  int ifd = fcntl(opt_.in_fd, F_DUPFD_CLOEXEC, 3);
  out_ = ofd >= 0 ? fdopen(ofd, "w") : nullptr;
  in_ = ifd >= 0 ? fdopen(ifd, "r") : nullptr;
  if (out_ && in_) {
    use_env(TRUE);
    use_tioctl(TRUE);
    scr_ = newterm(term_name_.c_str(), out_, in_);
  }
  if (!scr_) {
    if (out_) std::fclose(out_); else if (ofd >= 0) close(ofd);
    if (in_) std::fclose(in_); else if (ifd >= 0) close(ifd);
    out_ = in_ = nullptr;
    tcsetattr(r.tty_fd, TCSADRAIN, &r.shell);
    start_failed_ = true;
    return false;
  }
  set_term(scr_);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  typeahead(-1);  // draw everything even while keys are waiting
  scrollok(stdscr, FALSE);
  // Ctrl-C stays SIGINT (the break); Ctrl-S, Ctrl-Q, Ctrl-V, Ctrl-O reach
  // the program as keys; Enter arrives as CR.
  termios t{};
  tcgetattr(r.tty_fd, &t);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ISTRIP | INLCR | IGNCR | ICRNL);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  t.c_lflag |= ISIG;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(r.tty_fd, TCSADRAIN, &t);
  def_prog_mode();
  r.prog = t;
  r.out_fd = opt_.out_fd;
  r.leave = leave_;
  setup_stderr_capture(r);
  arm_terminal_restore(r);

  colour_mode_ = 0;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 256) colour_mode_ = 16;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64) colour_mode_ = 8;
  }
  if (colour_mode_) {
    const int combos = colour_mode_ * colour_mode_;
    for (int i = 0; i < combos; ++i) pair_of_[i] = static_cast<short>(i + 1);
    if (COLOR_PAIRS > combos) {
      // Pair 0 stays the terminal's own colours: the reset after an update is short.
      use_default_colors();
    } else {
      // No pair to spare (8 colours, 64 pairs): pair 0 serves as white on black.
      // (This costs a colour reset after each update, so only here.)
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
      pair_of_[7] = 0;
      pair_of_[0] = 7;
    }
  }
  // Glyphs: Unicode where the locale can carry it, else the line-drawing set.
  const bool utf8 = utf8_locale();
  for (int c = 0; c < 256; ++c) {
    char32_t u = cp437_to_unicode(static_cast<uint8_t>(c));
    Glyph g;
    if (u == 0) {
      g.wc = L' ';
    } else if (u < 0x7F || utf8) {
      g.wc = static_cast<wchar_t>(u);
    } else if (char a = acs_letter(static_cast<uint8_t>(c))) {
      g.wc = static_cast<wchar_t>(a);
      g.acs = true;
    } else {
      char mb[MB_LEN_MAX];
      std::mbstate_t st{};
      g.wc = std::wcrtomb(mb, static_cast<wchar_t>(u), &st) != static_cast<size_t>(-1)
                 ? static_cast<wchar_t>(u) : L'?';
    }
    glyphs_[c] = g;
  }
  started_ = true;
  relayout();
  return true;
}

cchar_t TerminalConsole::cell(uint8_t ch, uint8_t at) {
  int fg = at & 0x0F, bg = (at >> 4) & 7;
  const bool blink = at & 0x80;
  attr_t a = A_NORMAL;
  short pair = 0;
  Glyph g = glyphs_[ch];
  if (colour_mode_ == 0) {
    // Monochrome, as the MDA showed attributes: 70h reverse, x1h underline,
    // bit 3 bright; black on black is invisible.
    if (bg == 7 || (bg != 0 && (fg & 7) == 0)) a |= A_REVERSE;
    else if ((fg & 7) == 1) a |= A_UNDERLINE;
    if (fg & 8) a |= A_BOLD;
    if (blink && front_.blink_enabled && has_blink_) a |= A_BLINK;
    if ((fg & 7) == 0 && bg == 0 && !(fg & 8)) g = Glyph{};
  } else {
    if (blink) {
      if (front_.blink_enabled && has_blink_) a |= A_BLINK;
      else if (colour_mode_ == 16) bg |= 8;  // as the VGA did with blinking off
    }
    int afg = ansi_colour(fg), abg = ansi_colour(bg);
    if (colour_mode_ == 8) {
      if (afg & 8) a |= A_BOLD;
      afg &= 7;
      abg &= 7;
    }
    const int idx = abg * colour_mode_ + afg;
    pair = pair_of_[idx];
    if (pair != 0 && !pair_ready_[idx]) {
      init_pair(pair, static_cast<short>(afg), static_cast<short>(abg));
      pair_ready_[idx] = true;
    }
  }
  wchar_t wc[2] = {g.wc, 0};
  if (g.acs) {
    // The terminal's own line-drawing character for this ACS letter.
    const cchar_t* w = nullptr;
    switch (g.wc) {
      case 'q': w = WACS_HLINE; break;      case 'x': w = WACS_VLINE; break;
      case 'l': w = WACS_ULCORNER; break;   case 'k': w = WACS_URCORNER; break;
      case 'm': w = WACS_LLCORNER; break;   case 'j': w = WACS_LRCORNER; break;
      case 't': w = WACS_LTEE; break;       case 'u': w = WACS_RTEE; break;
      case 'w': w = WACS_TTEE; break;       case 'v': w = WACS_BTEE; break;
      case 'n': w = WACS_PLUS; break;       case 'a': w = WACS_CKBOARD; break;
      case '0': w = WACS_BLOCK; break;      case '-': w = WACS_UARROW; break;
      case '.': w = WACS_DARROW; break;     case '+': w = WACS_RARROW; break;
      case ',': w = WACS_LARROW; break;     case 'f': w = WACS_DEGREE; break;
      case 'g': w = WACS_PLMINUS; break;    case 'y': w = WACS_LEQUAL; break;
      case 'z': w = WACS_GEQUAL; break;     case '{': w = WACS_PI; break;
      case '}': w = WACS_STERLING; break;   case '~': w = WACS_BULLET; break;
      case '`': w = WACS_DIAMOND; break;
      default: break;
    }
    if (w) {
      attr_t wa = 0;
      short wp = 0;
      wchar_t ww[CCHARW_MAX + 1] = {};
      if (getcchar(w, ww, &wa, &wp, nullptr) != ERR) {
        wc[0] = ww[0];
        a |= wa & A_ALTCHARSET;
      }
    } else {
      wc[0] = L'?';
    }
  }
  cchar_t out{};
  setcchar(&out, wc, a, pair, nullptr);
  return out;
}

bool TerminalConsole::draw_changes(const Screen& s) {
  bool any = false;
  // Bit 7 changes meaning with the blink switch: every cell is drawn again.
  if (front_.blink_enabled != s.blink_enabled) front_valid_ = false;
  front_.blink_enabled = s.blink_enabled;
  cchar_t run[kCols];
  for (int y = 0; y < kRows; ++y) {
    int x = 0;
    while (x < kCols) {
      auto same = [&](int cx) {
        const int o = Screen::offset(cx, y);
        return front_valid_ && front_.mem[o] == s.mem[o] && front_.mem[o + 1] == s.mem[o + 1];
      };
      if (same(x)) {
        ++x;
        continue;
      }
      const int x0 = x;
      int n = 0;
      while (x < kCols && !same(x)) {
        run[n++] = cell(s.ch(x, y), s.attr(x, y));
        ++x;
      }
      mvadd_wchnstr(y, x0, run, n);
      any = true;
    }
  }
  std::memcpy(front_.mem, s.mem, sizeof s.mem);
  front_valid_ = true;
  return any;
}

void TerminalConsole::place_cursor(const Screen& s, bool& changed) {
  const int vis = s.cursor_shape == CursorShape::Hidden ? 0
                  : s.cursor_shape == CursorShape::Block ? 2 : 1;
  if (vis != cursor_vis_) {
    if (curs_set(vis) == ERR && vis == 2) curs_set(1);
    cursor_vis_ = vis;
    changed = true;
  }
  // A hidden cursor stays where drawing left it: no bytes to move it.
  leaveok(stdscr, vis == 0 ? TRUE : FALSE);
  if (vis == 0) return;
  const int cx = std::clamp(s.cursor_x, 0, kCols - 1), cy = std::clamp(s.cursor_y, 0, kRows - 1);
  if (cx != front_.cursor_x || cy != front_.cursor_y) changed = true;
  front_.cursor_x = cx;
  front_.cursor_y = cy;
  move(cy, cx);
}

void TerminalConsole::show_notice() {
  char now[64];
  std::snprintf(now, sizeof now, "This terminal is %d\x01x\x01%d.", COLS, LINES);
  // \x01 is a space that does not break the line.
  const std::string lines_of_text[] = {
      "Please make the terminal at least 80\x01x\x01" "25 characters.", now};
  int y = 0;
  for (const std::string& text : lines_of_text) {
    // Word-wrap into the width there is.
    size_t pos = 0;
    while (pos < text.size() && y < LINES) {
      size_t len = std::min(text.size() - pos, static_cast<size_t>(std::max(COLS, 1)));
      if (pos + len < text.size()) {
        size_t sp = text.rfind(' ', pos + len);
        if (sp != std::string::npos && sp > pos) len = sp - pos;
      }
      std::string piece = text.substr(pos, len);
      std::replace(piece.begin(), piece.end(), '\x01', ' ');
      mvaddnstr(y++, 0, piece.c_str(), static_cast<int>(piece.size()));
      pos += len;
      while (pos < text.size() && text[pos] == ' ') ++pos;
    }
  }
  leaveok(stdscr, TRUE);
  curs_set(0);
  cursor_vis_ = 0;
}

// Draws everything again: after a resize, a stop, or at the start.
void TerminalConsole::relayout() {
  too_small_ = LINES < kRows || COLS < kCols;
  attrset(A_NORMAL);
  erase();
  clearok(curscr, TRUE);
  front_valid_ = false;
  if (too_small_) {
    show_notice();
  } else {
    draw_changes(back_);
    cursor_vis_ = -1;
    bool changed = false;
    place_cursor(back_, changed);
  }
  refresh();
}

void TerminalConsole::handle_events() {
  TerminalEvents ev = take_terminal_events();
  if (!started_ || (!ev.resized && !ev.resumed)) return;
  if (ev.resumed) endwin();  // the next refresh enters the full screen again
  winsize ws{};
  if (ioctl(opt_.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  relayout();
}

void TerminalConsole::present(const Screen& s) {
  if (&s != &back_) back_ = s;
  if (!start()) return;
  handle_events();
  if (too_small_) return;  // shown when the terminal is large enough again
  bool changed = draw_changes(back_);
  place_cursor(back_, changed);
  if (changed) refresh();
}

void TerminalConsole::decode_input(bool final) {
  while (!inbuf_.empty()) {
    KeyParse r = parse_key(inbuf_, final);
    if (r.kind == KeyParse::Kind::NeedMore) return;
    // Keys typed while the size notice is up would act unseen: drop them.
    if (r.kind == KeyParse::Kind::Key && !too_small_) keys_.push_back(r.key);
    inbuf_.erase(0, r.used);
  }
}

void TerminalConsole::read_input() {
  char buf[512];
  ssize_t n = read(opt_.in_fd, buf, sizeof buf);
  if (n > 0) {
    inbuf_.append(buf, static_cast<size_t>(n));
    last_byte_ms_ = now_ms();
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of input or the terminal hung up: nothing can come any more.
  shutdown();
  throw ProgramExit{128 + SIGHUP};
}

std::optional<Key> TerminalConsole::wait_key(int timeout_ms) {
  start();
  const uint64_t t0 = now_ms();
  for (;;) {
    handle_events();
    if (break_pending()) return std::nullopt;
    decode_input(false);
    if (!keys_.empty()) return keys_.front();

    int wait = -1;
    bool timed_out = false;
    if (timeout_ms >= 0) {
      const uint64_t el = now_ms() - t0;
      timed_out = el >= static_cast<uint64_t>(timeout_ms);
      wait = timed_out ? 0 : static_cast<int>(static_cast<uint64_t>(timeout_ms) - el);
    }
    if (!inbuf_.empty()) {
      // An unfinished sequence: decide it once the Escape delay has passed.
      const uint64_t since = now_ms() - last_byte_ms_;
      if (since >= static_cast<uint64_t>(esc_delay_)) {
        decode_input(true);
        continue;
      }
      const int left = static_cast<int>(static_cast<uint64_t>(esc_delay_) - since);
      if (timed_out) return std::nullopt;  // the next wait decides it
      wait = wait < 0 ? left : std::min(wait, left);
    } else if (timed_out) {
      return std::nullopt;
    }

    pollfd fds[3];
    int nfds = 0;
    fds[nfds++] = {opt_.in_fd, POLLIN, 0};
    const int brk = break_wake_fd();
    if (brk >= 0) fds[nfds++] = {brk, POLLIN, 0};
    const int ev = terminal_event_fd();
    if (ev >= 0) fds[nfds++] = {ev, POLLIN, 0};
    const int r = poll(fds, static_cast<nfds_t>(nfds), wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (r == 0) {
      if (inbuf_.empty() && timeout_ms >= 0) return std::nullopt;
      continue;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) read_input();
    if (brk >= 0 && (fds[1].revents & POLLIN) && !break_pending()) {
      char b[64];  // a stale wake byte: drain it so poll does not spin
      while (read(brk, b, sizeof b) > 0) {
      }
    }
  }
}

void TerminalConsole::bell() {
  if (started_) {
    beep();
  } else if (isatty(opt_.out_fd)) {
    write_all(opt_.out_fd, "\a");
  }
}

void TerminalConsole::shutdown() {
  if (ended_) return;
  ended_ = true;
  if (started_) {
    endwin();
    release_terminal(false);  // the user's settings exactly, and stderr back
    delscreen(scr_);
    scr_ = nullptr;
    std::fclose(out_);
    std::fclose(in_);
    out_ = in_ = nullptr;
    started_ = false;
  }
  // Text for the DOS console comes after the full screen, so it stays readable.
  if (opt_.out_fd == STDOUT_FILENO) std::fflush(stdout);
  write_all(opt_.out_fd, dos_output());
}

}  // namespace

std::unique_ptr<Console> make_terminal_console(const TerminalOptions& opt) {
  return std::make_unique<TerminalConsole>(opt);
}

void install_terminal() {
  // Only the character type: numbers keep printing with a '.' whatever the
  // user's locale. A plain "C" locale is taken for a UTF-8 terminal, as
  // nearly every terminal is; a real non-UTF-8 locale is honoured.
  const char* loc = std::setlocale(LC_CTYPE, "");
  if (!utf8_locale()) {
    std::string name = loc ? loc : "C";
    if (name == "C" || name == "POSIX") {
      if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C");
    }
  }
  install_signal_handlers();
  set_clock(make_real_clock());
  set_console(make_terminal_console());
}

}  // namespace pc
