// The console proper on ncursesw: entering the full screen, drawing what
// changed, and waiting for keys, resizes and the break.
#include "pc/posix/terminal_console.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "pc/cell_style.h"
#include "pc/clock.h"
#include "pc/cp437.h"
#include "pc/glyphs.h"
#include "pc/key_input.h"
#include "pc/posix/colour_pairs.h"
#include "pc/posix/poll.h"
#include "pc/posix/stderr_capture.h"
#include "pc/terminal.h"
#include "pc/posix/terminfo.h"
#include "pc/posix/tty.h"
#include "pc/posix/signals.h"
#include "pc/size_notice.h"

namespace pc {
namespace {

// How long a terminal that was asked for 80 x 25 has to answer with a resize:
// an emulator does it within a frame or two; one that ignores the request
// costs the user this moment before the notice.
constexpr int kResizeWaitMs = 300;

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(const TerminalOptions& o) : opt_(o) {}
  ~TerminalConsole() override { shutdown(); }

  int video_mode() override;
  void present(const Screen& s) override;
  std::optional<Key> wait_key(int timeout_ms) override;
  void take_key() override { input_.take(); }
  void bell() override;
  void shutdown() override;
  void keep_after_exit(int x, int y, int w, int h) override;
  void set_monochrome(bool on) override;

 private:
  bool interactive() const { return isatty(opt_.in_fd) && isatty(opt_.out_fd); }
  int tty_fd() const { return isatty(opt_.in_fd) ? opt_.in_fd : opt_.out_fd; }
  void probe();
  bool start();
  void handle_events();
  void quiet_endwin();
  void relayout();
  bool ask_for_size();
  void show_notice();
  bool draw_changes(const Screen& s);
  void place_cursor(const Screen& s, bool& changed);
  cchar_t cell(uint8_t ch, uint8_t attr, bool mark_merges);
  void read_input();
  std::string kept_text() const;

  TerminalOptions opt_;
  bool probed_ = false;
  TerminalCaps caps_;
  // The full screen.
  bool started_ = false;
  bool start_failed_ = false;
  bool ended_ = false;
  SCREEN* scr_ = nullptr;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  ColourDepth depth_ = ColourDepth::Mono;
  ColourDepth display_depth_ = ColourDepth::Mono;  // what the terminal has
  bool monochrome_ = false;                        // the program asked for monochrome
  ColourPairs pairs_;
  std::array<Glyph, 256> glyphs_{};
  Screen back_;   // what the program last presented
  Screen front_;  // what the terminal shows (valid when front_valid_)
  bool front_valid_ = false;
  bool too_small_ = false;
  bool size_asked_ = false;  // the terminal was asked once to become 80 x 25
  int cursor_vis_ = -1;      // curs_set value in force
  int keep_x_ = 0, keep_y_ = 0, keep_w_ = 0, keep_h_ = 0;  // left on the screen at the end
  KeyInput input_;
};

void TerminalConsole::probe() {
  if (probed_) return;
  probed_ = true;
  caps_ = probe_terminal(opt_.term, opt_.out_fd);
  input_.set_terminal_keys(caps_.keys);
}

int TerminalConsole::video_mode() {
  if (!interactive()) return kModeNotText;
  probe();
  if (!caps_.usable || start_failed_) return kModeNotText;
  return (caps_.colours >= 8 && caps_.pairs >= 64) ? kModeColour : kModeMono;
}

bool TerminalConsole::start() {
  if (started_) return true;
  if (start_failed_ || ended_ || !interactive()) return false;
  probe();
  if (!caps_.usable) {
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
    scr_ = newterm(caps_.name.c_str(), out_, in_);
  }
  if (!scr_) {
    if (out_)
      std::fclose(out_);
    else if (ofd >= 0)
      close(ofd);
    if (in_)
      std::fclose(in_);
    else if (ifd >= 0)
      close(ifd);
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
  r.prog = set_program_modes(r.tty_fd);
  def_prog_mode();
  r.out_fd = opt_.out_fd;
  r.leave = caps_.leave;
  r.clear_at_exit = caps_.clear_at_exit;
  if (opt_.capture_stderr) capture_stderr(opt_.out_fd, r);
  arm_terminal_restore(r);

  display_depth_ = pairs_.start();
  depth_ = monochrome_ ? ColourDepth::Mono : display_depth_;
  // Unicode where the locale can carry it, else the line-drawing set.
  glyphs_ = choose_glyphs(utf8_locale(), locale_can_encode);
  started_ = true;
  relayout();
  return true;
}

cchar_t TerminalConsole::cell(uint8_t ch, uint8_t at, bool mark_merges) {
  const CellStyle st = cell_style(at, depth_, front_.blink_enabled, caps_.blinks, mark_merges);
  attr_t a = A_NORMAL;
  short pair = 0;
  if (st.reverse) a |= A_REVERSE;
  if (st.underline) a |= A_UNDERLINE;
  if (st.bold) a |= A_BOLD;
  if (st.blink) a |= A_BLINK;
  if (depth_ != ColourDepth::Mono) pair = pairs_.pair(st.fg, st.bg, depth_);
  const Glyph g = st.blank ? Glyph{} : glyphs_[ch];
  wchar_t wc[2] = {static_cast<wchar_t>(g.ch), 0};
  if (g.line) {
    // The terminal's own line-drawing character for this letter.
    attr_t wa = 0;
    short wp = 0;
    wchar_t ww[CCHARW_MAX + 1] = {};
    if (getcchar(NCURSES_WACS(g.line), ww, &wa, &wp, nullptr) != ERR) {
      wc[0] = ww[0];
      a |= wa & A_ALTCHARSET;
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
  // On 8 colours a mark's look depends on the cells beside its run: a change
  // next to a run draws the run again.
  const bool eight = depth_ == ColourDepth::Eight;
  bool merges[kCols] = {};
  uint8_t attrs[kCols];
  for (int y = 0; y < kRows; ++y) {
    const RowChanges row = changed_spans(front_valid_ ? &front_ : nullptr, s, y);
    if (row.count == 0) continue;
    if (eight) {
      for (int x = 0; x < kCols; ++x) attrs[x] = s.attr(x, y);
      mark_merges_in_row(attrs, kCols, s.blink_enabled, caps_.blinks, merges);
    }
    auto marked = [&](int x) { return eight && x >= 0 && x < kCols && (attrs[x] & 0x80); };
    for (int i = 0; i < row.count; ++i) {
      int x0 = row.spans[i].x, x1 = x0 + row.spans[i].n;
      while (marked(x0 - 1)) --x0;
      while (marked(x1)) ++x1;
      for (int x = x0; x < x1; ++x) run[x - x0] = cell(s.ch(x, y), s.attr(x, y), merges[x]);
      mvadd_wchnstr(y, x0, run, x1 - x0);
      any = true;
    }
  }
  std::memcpy(front_.mem, s.mem, sizeof s.mem);
  front_valid_ = true;
  return any;
}

void TerminalConsole::place_cursor(const Screen& s, bool& changed) {
  const int vis = s.cursor_shape == CursorShape::Hidden  ? 0
                  : s.cursor_shape == CursorShape::Block ? 2
                                                         : 1;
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
  int y = 0;
  for (const std::string& line : size_notice(COLS, LINES))
    mvaddnstr(y++, 0, line.c_str(), static_cast<int>(line.size()));
  leaveok(stdscr, TRUE);
  curs_set(0);
  cursor_vis_ = 0;
}

// Too small: asks the terminal to become large enough (xterm's window
// operation, which most emulators honour and the others ignore) and waits a
// moment for the resize. True when it came and the screen is drawn anew.
bool TerminalConsole::ask_for_size() {
  size_asked_ = true;
  char request[32];
  std::snprintf(request, sizeof request, "\x1b[8;%d;%dt", std::max(LINES, kRows), std::max(COLS, kCols));
  write_all(opt_.out_fd, request, std::strlen(request));
  const int ev = terminal_event_fd();
  if (ev < 0) return false;
  if (poll_for(ev, POLLIN, deadline_in(kResizeWaitMs), {.watch_break = false}).status != Polled::Ready)
    return false;
  handle_events();  // the new size, drawn (or the notice, when it is still too small)
  return true;
}

// Draws everything again: after a resize, a stop, or at the start.
void TerminalConsole::relayout() {
  too_small_ = LINES < kRows || COLS < kCols;
  if (too_small_ && !size_asked_ && ask_for_size()) return;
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

// endwin() with its output (and its terminal settings) sent nowhere: for when
// the terminal already shows the shell's screen.
void TerminalConsole::quiet_endwin() {
  const int fd = fileno(out_);
  const int keep = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (keep < 0 || null < 0 || dup3(null, fd, O_CLOEXEC) < 0) {
    if (keep >= 0) close(keep);
    if (null >= 0) close(null);
    endwin();
    return;
  }
  endwin();
  dup3(keep, fd, O_CLOEXEC);
  close(keep);
  close(null);
}

void TerminalConsole::handle_events() {
  TerminalEvents ev = take_terminal_events();
  if (!started_ || (!ev.resized && !ev.resumed)) return;
  if (ev.resumed) {
    // The next refresh enters the full screen again. After a stop the
    // handler has already left it; leaving again would bring back the
    // cursor saved at the start, above the shell's job lines.
    if (ev.left)
      quiet_endwin();
    else
      endwin();
  }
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

void TerminalConsole::read_input() {
  char buf[512];
  ssize_t n = read(opt_.in_fd, buf, sizeof buf);
  if (n > 0) {
    input_.add(std::string_view(buf, static_cast<size_t>(n)), os_monotonic_ms());
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of input or the terminal hung up: nothing can come any more.
  shutdown();
  throw ProgramExit{128 + SIGHUP};
}

std::optional<Key> TerminalConsole::wait_key(int timeout_ms) {
  start();
  const uint64_t t0 = os_monotonic_ms();
  for (;;) {
    handle_events();
    if (break_pending()) return std::nullopt;
    // Keys typed while the size notice is up would act unseen: drop them.
    input_.decode(false, !too_small_);
    if (input_.has_key()) return input_.front();

    int wait = -1;
    bool timed_out = false;
    if (timeout_ms >= 0) {
      const uint64_t el = os_monotonic_ms() - t0;
      timed_out = el >= static_cast<uint64_t>(timeout_ms);
      wait = timed_out ? 0 : static_cast<int>(static_cast<uint64_t>(timeout_ms) - el);
    }
    const int left = input_.undecided_ms(os_monotonic_ms());
    if (left == 0) {
      // An unfinished sequence whose Escape delay has passed: decide it.
      input_.decode(true, !too_small_);
      continue;
    }
    if (left > 0) {
      if (timed_out) return std::nullopt;  // the next wait decides it
      wait = wait < 0 ? left : std::min(wait, left);
    } else if (timed_out) {
      return std::nullopt;
    }

    const uint64_t deadline = wait < 0 ? kNoDeadline : os_monotonic_ms() + static_cast<uint64_t>(wait);
    const PollResult r = poll_for(opt_.in_fd, POLLIN, deadline, {.wake_fd = terminal_event_fd()});
    if (r.status == Polled::Failed) return std::nullopt;
    if (r.status == Polled::Timeout) {
      if (left < 0 && timeout_ms >= 0) return std::nullopt;
      continue;
    }
    if (r.status == Polled::Ready) read_input();
  }
}

void TerminalConsole::bell() {
  if (started_) {
    beep();
  } else if (isatty(opt_.out_fd)) {
    write_all(opt_.out_fd, "\a", 1);
  }
}

void TerminalConsole::set_monochrome(bool on) {
  monochrome_ = on;
  if (!started_) return;
  const ColourDepth d = on ? ColourDepth::Mono : display_depth_;
  if (d != depth_) {
    depth_ = d;
    front_valid_ = false;  // every cell again, in the new rendering
  }
}

void TerminalConsole::keep_after_exit(int x, int y, int w, int h) {
  keep_x_ = std::clamp(x, 0, kCols);
  keep_y_ = std::clamp(y, 0, kRows);
  keep_w_ = std::clamp(w, 0, kCols - keep_x_);
  keep_h_ = std::clamp(h, 0, kRows - keep_y_);
}

// The kept cells as lines of text for the shell's screen: the glyphs of the
// full screen where the locale has them, ASCII lines where it has not.
std::string TerminalConsole::kept_text() const {
  std::string out;
  const bool unicode = utf8_locale();
  for (int y = keep_y_; y < keep_y_ + keep_h_; ++y) {
    std::string line;
    for (int x = keep_x_; x < keep_x_ + keep_w_; ++x) {
      const uint8_t c = back_.ch(x, y);
      const Glyph& g = glyphs_[c];
      if (unicode && g.line == 0) {
        append_utf8(line, g.ch);
      } else if (c >= 0x20 && c < 0x7F) {
        line += static_cast<char>(c);
      } else {
        const char l = line_drawing_letter(c);
        line += l == 'q' ? '-' : l == 'x' ? '|' : l != 0 ? '+' : ' ';
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\r\n";
  }
  return out;
}

void TerminalConsole::shutdown() {
  if (ended_) return;
  ended_ = true;
  if (started_) {
    // A window kept on the screen is written after the full screen has been
    // left, below the shell's lines.
    const std::string kept = keep_w_ > 0 && keep_h_ > 0 && !too_small_ ? kept_text() : "";
    endwin();
    // No second screen gave the shell's lines back: what the program showed
    // goes, so that only what it leaves (and prints) is there, from the top.
    write_all(opt_.out_fd, caps_.clear_at_exit.data(), caps_.clear_at_exit.size());
    release_terminal(false);  // the user's settings exactly, and stderr back
    write_all(opt_.out_fd, kept.data(), kept.size());
    delscreen(scr_);
    scr_ = nullptr;
    std::fclose(out_);
    std::fclose(in_);
    out_ = in_ = nullptr;
    started_ = false;
  }
  // Text for the DOS console comes after the full screen, so it stays readable.
  if (opt_.out_fd == STDOUT_FILENO) std::fflush(stdout);
  write_all(opt_.out_fd, dos_output().data(), dos_output().size());
}

}  // namespace

std::unique_ptr<Console> make_terminal_console(const TerminalOptions& opt) {
  return std::make_unique<TerminalConsole>(opt);
}

void install_terminal() {
  choose_ctype_locale();
  install_signal_handlers();
  set_clock(make_real_clock());
  set_console(make_terminal_console());
}

}  // namespace pc
