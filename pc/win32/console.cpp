// The Windows console as the PC's console.
//
// The program draws into a screen buffer of its own, 80 x 25, made active at
// the first present(); the user's buffer is never written, so switching back
// gives the user's screen, size, cursor and title back as they were. Only the
// cells that changed since the last present() are written (WriteConsoleOutputW,
// CP437 shown as Unicode, the PC attribute byte as the console attribute: both
// use the same bits). Keys come from ReadConsoleInputW through the key table
// of winkeys.h; waits block in WaitForMultipleObjects on the input handle and
// the Ctrl-Break event, so an idle program uses no CPU.
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "pc/break_wake.h"
#include "pc/cell_style.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/cp437.h"
#include "pc/screen.h"
#include "pc/size_notice.h"
#include "pc/terminal.h"
#include "pc/win32/break_wake.h"
#include "pc/win32/console.h"
#include "pc/win32/wide.h"
#include "pc/winkeys.h"

namespace pc {
namespace {

// What is put back on every way out, kept where the control handler, the
// crash filter and atexit can reach it.
struct UserConsole {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;  // the user's own screen buffer
  DWORD in_mode = 0;
  bool have_in_mode = false;
  CONSOLE_CURSOR_INFO cursor{};
  std::wstring title;
  volatile LONG armed = 0;
};
UserConsole g_user;

// Closing the console window ends the program cleanly: the handler asks the
// main thread to end and waits (Windows ends the process when it returns).
HANDLE g_close_event = nullptr;  // set by the handler: end now
HANDLE g_done_event = nullptr;   // set when the console has been given back
volatile LONG g_closing = 0;

void restore_user_console() {
  if (InterlockedExchange(&g_user.armed, 0) == 0) return;
  SetConsoleActiveScreenBuffer(g_user.out);
  if (g_user.have_in_mode) SetConsoleMode(g_user.in, g_user.in_mode);
  SetConsoleCursorInfo(g_user.out, &g_user.cursor);
  SetConsoleTitleW(g_user.title.c_str());
  // Some console hosts (wine's on a terminal) do not repaint on the switch:
  // writing the user's visible cells back shows them again.
  CONSOLE_SCREEN_BUFFER_INFO bi;
  if (GetConsoleScreenBufferInfo(g_user.out, &bi)) {
    SMALL_RECT r = bi.srWindow;
    COORD size{static_cast<SHORT>(r.Right - r.Left + 1), static_cast<SHORT>(r.Bottom - r.Top + 1)};
    if (size.X > 0 && size.Y > 0 && size.X <= 1000 && size.Y <= 1000) {
      std::vector<CHAR_INFO> cells(static_cast<size_t>(size.X) * size.Y);
      SMALL_RECT rr = r;
      if (ReadConsoleOutputW(g_user.out, cells.data(), size, COORD{0, 0}, &rr)) {
        rr = r;
        WriteConsoleOutputW(g_user.out, cells.data(), size, COORD{0, 0}, &rr);
      }
    }
    SetConsoleCursorPosition(g_user.out, bi.dwCursorPosition);
  }
}

BOOL WINAPI control_handler(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: raise_break(); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      InterlockedExchange(&g_closing, 1);
      if (g_close_event) SetEvent(g_close_event);
      // Windows gives a closing console's programs about 5 seconds.
      if (g_done_event) WaitForSingleObject(g_done_event, 4000);
      restore_user_console();
      return TRUE;
    default: return FALSE;
  }
}

LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = nullptr;

LONG WINAPI crash_filter(EXCEPTION_POINTERS* info) {
  restore_user_console();
  return g_previous_filter ? g_previous_filter(info) : EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int) { restore_user_console(); }

std::wstring program_title() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path, n < MAX_PATH ? n : 0);
  size_t slash = p.find_last_of(L"\\/");
  if (slash != std::wstring::npos) p = p.substr(slash + 1);
  if (p.size() > 4 && _wcsicmp(p.c_str() + p.size() - 4, L".exe") == 0) p.resize(p.size() - 4);
  return p;
}

class Win32Console : public Console {
 public:
  explicit Win32Console(const win32::ConsoleHandles& h) : in_(h.in), out_(h.out) {
    DWORD mode;
    usable_ = in_ != INVALID_HANDLE_VALUE && out_ != INVALID_HANDLE_VALUE &&
              GetConsoleMode(in_, &mode) && GetConsoleMode(out_, &mode);
  }
  ~Win32Console() override { shutdown(); }

  int video_mode() override { return usable_ && !start_failed_ ? kModeColour : kModeNotText; }
  void present(const Screen& s) override;
  std::optional<Key> wait_key(int timeout_ms) override;
  void take_key() override {
    if (!keys_.empty()) keys_.pop_front();
  }
  void bell() override;
  void shutdown() override;
  void keep_after_exit(int x, int y, int w, int h) override {
    keep_x_ = std::clamp(x, 0, kCols);
    keep_y_ = std::clamp(y, 0, kRows);
    keep_w_ = std::clamp(w, 0, kCols - keep_x_);
    keep_h_ = std::clamp(h, 0, kRows - keep_y_);
  }

 private:
  bool start();
  void fit_buffer();
  void draw(const Screen& s, bool all);
  bool window_too_small();
  void draw_notice();
  void read_input();

  HANDLE in_, out_;
  HANDLE buf_ = INVALID_HANDLE_VALUE;
  bool usable_ = false;
  bool started_ = false;
  bool start_failed_ = false;
  bool ended_ = false;
  Screen shown_;  // what the console shows (valid when shown_valid_)
  bool shown_valid_ = false;
  Screen last_;
  bool have_last_ = false;
  bool notice_ = false;  // the window is smaller than 80 x 25: the notice is up
  int win_cols_ = kCols, win_rows_ = kRows;
  std::deque<Key> keys_;
  int keep_x_ = 0, keep_y_ = 0, keep_w_ = 0, keep_h_ = 0;  // kept after the end

  std::wstring kept_text() const;
};

// The kept cells of the last screen shown, as lines for the user's console.
std::wstring Win32Console::kept_text() const {
  std::wstring out;
  if (!have_last_ || notice_) return out;
  for (int y = keep_y_; y < keep_y_ + keep_h_; ++y) {
    std::wstring line;
    for (int x = keep_x_; x < keep_x_ + keep_w_; ++x) {
      const uint8_t ch = last_.ch(x, y);
      const char32_t u = ch == 0 ? U' ' : cp437_to_unicode(ch);
      line += static_cast<wchar_t>(u <= 0xFFFF ? u : U'?');
    }
    while (!line.empty() && line.back() == L' ') line.pop_back();
    out += line + L"\r\n";
  }
  return out;
}

bool Win32Console::start() {
  if (started_ || start_failed_ || !usable_) return started_;
  g_user.in = in_;
  // The user's own screen buffer, by a handle of its own: a standard output
  // handle may follow whichever buffer is active (wine's does), and switching
  // back to it would then switch to nothing.
  g_user.out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  if (g_user.out == INVALID_HANDLE_VALUE) g_user.out = out_;
  g_user.have_in_mode = GetConsoleMode(in_, &g_user.in_mode);
  if (!GetConsoleCursorInfo(g_user.out, &g_user.cursor)) g_user.cursor = CONSOLE_CURSOR_INFO{25, TRUE};
  wchar_t title[1024];
  DWORD tn = GetConsoleTitleW(title, 1024);
  g_user.title.assign(title, tn);
  buf_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buf_ == INVALID_HANDLE_VALUE) {
    start_failed_ = true;
    return false;
  }
  // Keys as events; Ctrl-C through the control handler (processed input);
  // no quick-edit selection, which would stop the program while it is on.
  SetConsoleMode(in_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  SetConsoleMode(buf_, ENABLE_PROCESSED_OUTPUT);
  fit_buffer();
  SetConsoleTitleW(program_title().c_str());
  if (!SetConsoleActiveScreenBuffer(buf_)) {
    CloseHandle(buf_);
    buf_ = INVALID_HANDLE_VALUE;
    if (g_user.have_in_mode) SetConsoleMode(in_, g_user.in_mode);
    SetConsoleTitleW(g_user.title.c_str());
    start_failed_ = true;
    return false;
  }
  InterlockedExchange(&g_user.armed, 1);
  started_ = true;
  shown_valid_ = false;
  return true;
}

// The buffer and its window 80 x 25: the window first shrinks to fit, then the
// buffer takes the size, then the window grows to it. A console that cannot
// (a host that keeps the size of its terminal) keeps its own; the screen is
// drawn at the top left of it.
void Win32Console::fit_buffer() {
  SMALL_RECT tiny{0, 0, 0, 0};
  SetConsoleWindowInfo(buf_, TRUE, &tiny);
  SetConsoleScreenBufferSize(buf_, COORD{kCols, kRows});
  SMALL_RECT full{0, 0, kCols - 1, kRows - 1};
  SetConsoleWindowInfo(buf_, TRUE, &full);
}

void Win32Console::draw(const Screen& s, bool all) {
  std::vector<CHAR_INFO> cells(kCols * kRows);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kCols; ++x) {
      CHAR_INFO& c = cells[static_cast<size_t>(y * kCols + x)];
      uint8_t ch = s.ch(x, y);
      char32_t u = ch == 0 ? U' ' : cp437_to_unicode(ch);
      c.Char.UnicodeChar = static_cast<WCHAR>(u <= 0xFFFF ? u : U'?');
      // The console has no blink: bit 7 shows as a bright background either
      // way; its colours have the PC's numbering.
      const CellStyle st = cell_style(s.attr(x, y), ColourDepth::Sixteen, s.blink_enabled, false);
      c.Attributes = static_cast<WORD>(st.fg | (st.bg << 4));
    }
  }
  COORD size{kCols, kRows};
  for (int y = 0; y < kRows; ++y) {
    const RowChanges row = changed_spans(all ? nullptr : &shown_, s, y);
    for (int i = 0; i < row.count; ++i) {
      const auto first = static_cast<SHORT>(row.spans[i].x);
      const auto last = static_cast<SHORT>(row.spans[i].x + row.spans[i].n - 1);
      SMALL_RECT r{first, static_cast<SHORT>(y), last, static_cast<SHORT>(y)};
      WriteConsoleOutputW(buf_, cells.data(), size, COORD{first, static_cast<SHORT>(y)}, &r);
    }
  }
  std::memcpy(shown_.mem, s.mem, sizeof s.mem);
  shown_valid_ = true;

  CONSOLE_CURSOR_INFO ci{};
  ci.bVisible = s.cursor_shape != CursorShape::Hidden;
  ci.dwSize = s.cursor_shape == CursorShape::Block ? 100 : 15;
  SetConsoleCursorInfo(buf_, &ci);
  if (Screen::inside(s.cursor_x, s.cursor_y))
    SetConsoleCursorPosition(buf_,
                             COORD{static_cast<SHORT>(s.cursor_x), static_cast<SHORT>(s.cursor_y)});
}

// The window shows less than 80 x 25 (a console that keeps its window
// smaller than the buffer, or a terminal under wine's console).
bool Win32Console::window_too_small() {
  CONSOLE_SCREEN_BUFFER_INFO bi;
  if (!GetConsoleScreenBufferInfo(buf_, &bi)) return false;
  win_cols_ = bi.srWindow.Right - bi.srWindow.Left + 1;
  win_rows_ = bi.srWindow.Bottom - bi.srWindow.Top + 1;
  return win_cols_ < kCols || win_rows_ < kRows;
}

// The notice of the size needed, in place of the screen; the program goes on
// when the window is large enough again.
void Win32Console::draw_notice() {
  const int cols = std::max(1, std::min<int>(win_cols_, kCols));
  const int rows = std::max(1, std::min<int>(win_rows_, kRows));
  std::vector<CHAR_INFO> cells(static_cast<size_t>(kCols) * kRows);
  for (CHAR_INFO& c : cells) {
    c.Char.UnicodeChar = L' ';
    c.Attributes = 0x07;
  }
  int y = 0;
  for (const std::string& line : size_notice(cols, rows)) {
    std::wstring w = win32::widen(line);
    for (int x = 0; x < static_cast<int>(w.size()) && x < kCols; ++x)
      cells[static_cast<size_t>(y * kCols + x)].Char.UnicodeChar = w[static_cast<size_t>(x)];
    if (++y >= rows) break;
  }
  SMALL_RECT r{0, 0, kCols - 1, kRows - 1};
  WriteConsoleOutputW(buf_, cells.data(), COORD{kCols, kRows}, COORD{0, 0}, &r);
  CONSOLE_CURSOR_INFO ci{15, FALSE};
  SetConsoleCursorInfo(buf_, &ci);
  shown_valid_ = false;  // the whole screen is drawn once the window is large enough
}

void Win32Console::present(const Screen& s) {
  if (ended_ || !start()) return;
  last_ = s;
  have_last_ = true;
  if (window_too_small()) {
    if (!notice_) draw_notice();
    notice_ = true;
    return;
  }
  notice_ = false;
  draw(s, !shown_valid_);
}

void Win32Console::read_input() {
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(in_, &count) || count == 0) return;
  INPUT_RECORD recs[64];
  DWORD n = 0;
  if (!ReadConsoleInputW(in_, recs, 64, &n)) return;
  for (DWORD i = 0; i < n; ++i) {
    const INPUT_RECORD& r = recs[i];
    if (r.EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
      WinKeyEvent e{k.bKeyDown != FALSE, k.wVirtualKeyCode, static_cast<char16_t>(k.uChar.UnicodeChar),
                    k.dwControlKeyState};
      // Keys typed while the notice hides the screen are dropped: nobody
      // can see what they would do.
      if (notice_) continue;
      if (auto key = win_console_key(e)) {
        int repeat = std::clamp<int>(k.wRepeatCount, 1, 32);
        for (int j = 0; j < repeat; ++j) keys_.push_back(*key);
      }
    } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT && started_) {
      // The user resized the window: take the 80 x 25 again and draw it all
      // (or the notice, while the window is too small).
      fit_buffer();
      shown_valid_ = false;
      notice_ = false;
      if (have_last_) present(last_);
    }
  }
}

std::optional<Key> Win32Console::wait_key(int timeout_ms) {
  if (!keys_.empty()) return keys_.front();
  if (!usable_) {
    // No console to read from: nothing will ever come.
    if (timeout_ms >= 0) return std::nullopt;
    WaitForSingleObject(win32::break_event(), INFINITE);
    return std::nullopt;
  }
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms < 0 ? 0 : timeout_ms);
  HANDLE handles[3] = {in_, win32::break_event(), g_close_event};
  const DWORD nh = g_close_event ? 3 : 2;
  for (;;) {
    if (g_closing) exit_program(129);
    if (break_pending()) return std::nullopt;
    DWORD wait = INFINITE;
    if (timeout_ms >= 0) {
      ULONGLONG now = GetTickCount64();
      wait = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    }
    // While the notice is up, look at the window twice a second: a window
    // made larger again sends no event of its own.
    if (notice_ && wait > 500) wait = 500;
    DWORD r = WaitForMultipleObjects(nh, handles, FALSE, wait);
    if (notice_ && have_last_ && !window_too_small()) {
      notice_ = false;
      present(last_);
    }
    if (r == WAIT_TIMEOUT && timeout_ms < 0) continue;
    if (r == WAIT_TIMEOUT && GetTickCount64() < deadline) continue;
    if (r == WAIT_OBJECT_0) {
      read_input();
      if (!keys_.empty()) return keys_.front();
      continue;  // events that are no keys (releases, focus, mouse)
    }
    if (r == WAIT_OBJECT_0 + 1) {
      if (break_pending()) return std::nullopt;
      clear_break_wakes();  // a stale wake-up: the break was taken already
      continue;
    }
    if (r == WAIT_OBJECT_0 + 2) exit_program(129);
    if (r == WAIT_TIMEOUT) return std::nullopt;
    // The input handle failed (the console went away): end as a hang-up does.
    exit_program(129);
  }
}

void Win32Console::bell() {
  HANDLE h = started_ ? buf_ : out_;
  DWORD n;
  if (h != INVALID_HANDLE_VALUE) WriteConsoleW(h, L"\a", 1, &n, nullptr);
}

void Win32Console::shutdown() {
  if (ended_) return;
  ended_ = true;
  if (started_) {
    // A window kept on the screen is written on the user's console once it
    // is back, below what was there, as on a terminal.
    const std::wstring kept = kept_text();
    restore_user_console();
    if (!kept.empty()) {
      DWORD n;
      WriteConsoleW(out_, kept.data(), static_cast<DWORD>(kept.size()), &n, nullptr);
    }
    CloseHandle(buf_);
    buf_ = INVALID_HANDLE_VALUE;
    started_ = false;
  }
  // Text for the DOS console comes after the full screen, so it stays readable.
  std::fflush(stdout);
  const std::string& text = dos_output();
  if (!text.empty()) {
    DWORD mode, n;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (GetConsoleMode(out, &mode)) {
      std::wstring w = win32::widen(text);
      WriteConsoleW(out, w.data(), static_cast<DWORD>(w.size()), &n, nullptr);
    } else if (out != INVALID_HANDLE_VALUE && out != nullptr) {
      WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    }
  }
  if (g_done_event) SetEvent(g_done_event);
}

}  // namespace

win32::ConsoleHandles win32::standard_console() {
  return {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE)};
}

std::unique_ptr<Console> win32::make_console(const ConsoleHandles& h) {
  return std::make_unique<Win32Console>(h);
}

void install_terminal() {
  static bool installed = false;
  if (!installed) {
    installed = true;
    g_close_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_done_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(control_handler, TRUE);
    g_previous_filter = SetUnhandledExceptionFilter(crash_filter);
    std::signal(SIGABRT, on_abort);
    std::atexit(restore_user_console);
  }
  set_clock(make_real_clock());
  set_console(win32::make_console(win32::standard_console()));
}

}  // namespace pc
