#include "ui/windows.h"

#include <cstring>
#include <new>

#include "pc/console.h"
#include "pc/screen.h"
#include "ui/errors.h"
#include "ui/keyboard.h"

namespace ui {
namespace {

struct WindowDef {
  const char* header;
  int text0, text1, text2, border, header_colour, x, y, dx, dy;
};

// The windows of the program, in the order of their ids (window::Id names
// them in windows.h).
constexpr WindowDef kDefs[kWindowIds] = {
    {"ERROR", 0x4E, 0x4B, 0x49, 0x4B, 0x4B, 10, 7, 60, 6},
    {"MODGEN", 0x0F, 0x1F, 0x0A, 0x00, 0x09, 0, 0, 79, 24},
    {"PRINT STATUS", 0x70, 0x1E, 0x71, 0x7F, 0x70, 10, 7, 60, 6},
    {"CREDITS", 0x1F, 0x1C, 0x1E, 0x1B, 0x1E, 12, 7, 50, 9},
    {"RAW DATA", 0x70, 0x74, 0x71, 0x7F, 0x70, 10, 4, 60, 16},
    {"SCAN CONTROL", 0x1E, 0x4E, 0x19, 0x1B, 0x1B, 10, 7, 18, 5},
    {"PROGRAMMING INFORMATION", 0x70, 0x1E, 0x71, 0x7F, 0x70, 9, 3, 62, 15},
    {"SUBAUDIBLE TONE", 0x1E, 0x4E, 0x19, 0x1B, 0x1B, 10, 4, 60, 15},
    {"OUTPUT FILESPEC", 0x1E, 0x4E, 0x19, 0x1B, 0x1B, 10, 7, 60, 6},
    {"DEST", 0x1E, 0x4E, 0x19, 0x1B, 0x1B, 30, 10, 10, 4},
    {"PROGRAMMER INFORMATION", 0x1F, 0x1C, 0x1E, 0x1B, 0x1E, 5, 5, 70, 12},
    {"PROGRAM OPTIONS", 0x70, 0x1E, 0x71, 0x7F, 0x70, 17, 7, 46, 7},
    {"NUMERIC ENTRY", 0x70, 0x1E, 0x71, 0x7F, 0x70, 25, 11, 30, 4},
    {"TRANSMITTER TIMEOUT TIMER", 0x1E, 0x4E, 0x19, 0x1B, 0x1B, 15, 5, 50, 12},
    {"FREQUENCY ENTRY", 0x1E, 0x4E, 0x1F, 0x1B, 0x1B, 27, 9, 30, 4},
    {"DISCLAIMER", 0x4E, 0x4F, 0x1F, 0x4B, 0x4B, 6, 2, 68, 19},
    {"HELP", 0x1E, 0x1C, 0x1A, 0x1F, 0x1F, 10, 5, 60, 13},
    {"PRINTER SELECTION", 0x1E, 0x4E, 0x1A, 0x1B, 0x1B, 30, 6, 30, 16},
    {"READ THIS", 0x4E, 0x4B, 0x49, 0x4B, 0x4B, 10, 7, 60, 6},
    {"PORT", 0x1E, 0x4E, 0x1F, 0x1B, 0x1B, 51, 7, 8, 4},
    {"PRINTER ERROR", 0x4E, 0x4B, 0x49, 0x4B, 0x4B, 5, 5, 70, 12},
    {"PORT", 0x1E, 0x4E, 0x1F, 0x1B, 0x1B, 51, 7, 8, 5},
    {"FREE MEMORY", 0x70, 0x1E, 0x71, 0x7F, 0x70, 20, 7, 20, 4},
    {"SYNTHESIZER STEP", 0x1E, 0x4E, 0x19, 0x1B, 0x1B, 20, 7, 42, 6},
    {"SCANLIST", 0x1E, 0x1F, 0x1C, 0x1B, 0x1B, 5, 7, 70, 6},
    {"CHARACTER ENTRY", 0x70, 0x1E, 0x71, 0x7F, 0x70, 5, 7, 70, 4},
    {"AUTOSELECT", 0x1E, 0x4E, 0x19, 0x1B, 0x1B, 14, 7, 30, 5},
    {"MODE ENTRY", 0x1E, 0x4E, 0x1F, 0x1B, 0x1B, 27, 7, 30, 4},
    {"SELECT OUTPUT", 0x70, 0x1E, 0x71, 0x7F, 0x70, 23, 7, 32, 5},
    {"SELECT INPUT", 0x70, 0x1E, 0x71, 0x7F, 0x70, 20, 7, 35, 4},
    {"AUTO OFFSET", 0x1E, 0x4E, 0x1F, 0x1B, 0x1B, 14, 7, 50, 9},
    {"PROGRAMMER STATUS", 0x70, 0x1E, 0x71, 0x7F, 0x70, 10, 7, 60, 6},
    {"FILE FORMAT", 0x70, 0x1E, 0x71, 0x7F, 0x70, 17, 10, 46, 6},
};

void build_tables(State& s) {
  for (int id = 0; id < kWindowIds; ++id) {
    const WindowDef& d = kDefs[id];
    int* r = &s.window_data[id * kFields];
    const int v[kFields] = {d.text0, d.text1, d.text2, d.border, d.header_colour, d.x, d.y, d.dx, d.dy};
    std::memcpy(r, v, sizeof v);
    std::memset(s.headers[id], 0, sizeof s.headers[id]);
    std::strncpy(s.headers[id], d.header, sizeof s.headers[id] - 1);
  }
  s.window_data[kWindowIds * kFields] = -1;
}

State& raw_state() {
  static State s;
  static bool built = (build_tables(s), s.vid_mem = pc::screen().mem, true);
  (void)built;
  return s;
}

// The current text attribute: the low byte of tcolor.
uint8_t text_attr() { return static_cast<uint8_t>(state().tcolor & 0xFF); }

// Every cell write of the library goes through here: video memory is exactly
// 80 x 25 cells, and the shadow band of a window that touches the right or
// bottom edge lies outside it.
void put_cell(int x, int y, uint8_t ch, uint8_t attr) {
  if (!pc::Screen::inside(x, y)) return;
  uint8_t* m = state().vid_mem + pc::Screen::offset(x, y);
  m[0] = ch;
  m[1] = attr;
}

uint8_t cell_attr(int x, int y) { return state().vid_mem[pc::Screen::offset(x, y) + 1]; }

// The active top window, or nullptr: writes and reads on a window that is
// not displayed do nothing.
window_frame* active_top() {
  window_frame* f = top_window();
  return f && f->active ? f : nullptr;
}

[[noreturn]] void fail(int code) {
  doerror(code);
  pc::exit_program(1);
}

void apply_mono_colours() {
  State& s = state();
  for (int row = 0; s.window_data[row * kFields] != -1; ++row) {
    int* r = &s.window_data[row * kFields];
    r[kText0] = mono_data[0];
    r[kText1] = mono_data[1];
    r[kText2] = mono_data[2];
    r[kBorder] = mono_data[3];
    // The set has no header colour: headers take the border's, so they read as part of the frame.
    r[kHeaderColour] = mono_data[3];
  }
}

}  // namespace

const int mono_data[4] = {0x0F, 0x78, 0x21, 0x1F};

State& state() { return raw_state(); }

void reset() {
  State& s = raw_state();
  for (auto& f : s.frame) delete[] f.p;
  s = State{};
  build_tables(s);
  s.vid_mem = pc::screen().mem;
}

int* window_row(int id) { return &state().window_data[id * kFields]; }

window_frame* top_window() {
  State& s = state();
  if (s.num_onscreen < 1 || s.num_onscreen >= MAX_FRAME) return nullptr;
  return &s.frame[s.num_onscreen];
}

// --- Screen and cursor --------------------------------------------------

int video_mode() { return pc::has_console() ? pc::console().video_mode() : pc::kModeNotText; }

void goto_xy(int x, int y) {
  pc::screen().cursor_x = x;
  pc::screen().cursor_y = y;
}

void cls() {
  pc::screen().clear(0x07);
  goto_xy(0, 0);
}

void text_cursor_off() { pc::screen().cursor_shape = pc::CursorShape::Hidden; }
void text_cursor_on() { pc::screen().cursor_shape = pc::CursorShape::Underline; }
void big_text_cursor() { pc::screen().cursor_shape = pc::CursorShape::Block; }

void videoinit() {
  State& s = state();
  s.num_onscreen = 0;
  int mode = video_mode();
  if (mode != 2 && mode != 3 && mode != 7) fail(7);
  s.vid_mem = pc::screen().mem;
  s.mono_buffer = (mode == 7 || s.monoscreen == 1);
  // MONO on a colour display: shown as the monochrome display it is meant for.
  if (s.monoscreen == 1) pc::set_monochrome(true);
  if (s.mono_buffer) apply_mono_colours();
  if (mode != 7 && s.lcdscreen == 1) apply_mono_colours();
}

// --- Direct writes ------------------------------------------------------

void write_string(int x, int y, const char* s) {
  for (; *s; ++s, ++x) write_char(x, y, *s);
}

void write_char(int x, int y, char ch) { put_cell(x, y, static_cast<uint8_t>(ch), text_attr()); }

void write_char_a(int x, int y, char ch, char attr) {
  put_cell(x, y, static_cast<uint8_t>(ch), static_cast<uint8_t>(attr));
}

void save_video(int slot) {
  State& s = state();
  window_frame& f = s.frame[slot];
  uint8_t* p = f.p;
  for (int y = f.starty; y <= f.endy + 1; ++y) {
    for (int x = f.startx; x <= f.endx + 1; ++x) {
      if (pc::Screen::inside(x, y)) {
        const uint8_t* m = s.vid_mem + pc::Screen::offset(x, y);
        p[0] = m[0];
        p[1] = m[1];
      } else {
        p[0] = p[1] = 0;
      }
      p += 2;
    }
  }
}

void restore_video() {
  window_frame* f = top_window();
  if (!f || !f->active) return;
  const uint8_t* p = f->p;
  for (int y = f->starty; y <= f->endy + 1; ++y) {
    for (int x = f->startx; x <= f->endx + 1; ++x) {
      put_cell(x, y, p[0], p[1]);
      p += 2;
    }
  }
  f->active = 0;
}

// --- Windows ------------------------------------------------------------

void open_window(int id) {
  State& s = state();
  if (s.mouse) cursor_off();
  if (id < 0 || id >= kWindowIds) fail(5);
  s.curscreen = id;
  const int* r = window_row(id);
  s.num_onscreen += 1;
  if (s.num_onscreen >= MAX_FRAME) {
    s.num_onscreen -= 1;  // keep the stack consistent for whatever runs on the way out
    fail(6);
  }
  s.wstack[s.num_onscreen] = id;
  if (!make_window(s.headers[id], r[kX], r[kY], r[kX] + r[kDx], r[kY] + r[kDy])) {
    s.num_onscreen -= 1;
    fail(5);
  }
  windowdisp(r[kBorder], r[kHeaderColour]);
  setwcolor(0);
  if (s.mouse) cursor_on();
}

void close_window() {
  State& s = state();
  window_frame* f = top_window();
  if (!f) return;
  if (s.mouse) cursor_off();
  f->curx = f->cury = 0;
  restore_video();
  delete[] f->p;
  f->p = nullptr;
  s.goob[s.num_onscreen] = nullptr;
  s.num_onscreen -= 1;
  setwcolor(0);
  if (s.mouse) cursor_on();
}

void cleanup() {
  while (top_window()) close_window();
}

int make_window(const char* header, int startx, int starty, int endx, int endy) {
  State& s = state();
  if (s.num_onscreen >= MAX_FRAME) {
    doerror(1);
    return 0;
  }
  if (starty < 0 || starty > 24 || startx < 0 || startx > 79 || endx < startx || endy < starty) {
    doerror(2);
    return 0;
  }
  if (endy > 24 || endx > 79) {
    doerror(3);
    return 0;
  }
  size_t size = static_cast<size_t>(endy - starty + 2) * static_cast<size_t>((endx - startx) * 2 + 4);
  uint8_t* buf = new (std::nothrow) uint8_t[size];
  if (!buf) fail(4);
  window_frame& f = s.frame[s.num_onscreen];
  delete[] f.p;  // a slot reused without a close (only possible by calling make_window directly)
  s.goob[s.num_onscreen] = buf;
  f = window_frame{};
  f.p = buf;
  f.startx = startx;
  f.starty = starty;
  f.endx = endx;
  f.endy = endy;
  f.header = header;
  return 1;
}

void windowdisp(int border_color, int header_color) {
  State& s = state();
  window_frame* f = top_window();
  if (!f) return;
  if (!f->active) {
    save_video(s.num_onscreen);
    f->active = 1;
  }
  draw_border(border_color);
  display_header(header_color);
  goto_xy(f->startx + 1 + f->curx, f->starty + 1 + f->cury);
  w_cls();
}

void draw_border(int border_color) {
  window_frame* f = top_window();
  if (!f) return;
  State& s = state();
  s.tcolor = border_color;
  for (int x = f->startx + 1; x < f->endx; ++x) {
    write_char(x, f->starty, '\xC4');
    write_char(x, f->endy, '\xC4');
  }
  for (int y = f->starty + 1; y < f->endy; ++y) {
    write_char(f->startx, y, '\xB3');
    write_char(f->endx, y, '\xB3');
  }
  write_char(f->startx, f->starty, '\xDA');
  write_char(f->endx, f->starty, '\xBF');
  write_char(f->startx, f->endy, '\xC0');
  write_char(f->endx, f->endy, '\xD9');
  if (f->endy - f->starty < 24 && f->endx - f->startx < 79) draw_shadow();
}

void draw_shadow() {
  window_frame* f = top_window();
  if (!f) return;
  auto darken = [](int x, int y) {
    if (pc::Screen::inside(x, y))
      state().vid_mem[pc::Screen::offset(x, y) + 1] =
          static_cast<uint8_t>((cell_attr(x, y) | 0x08) & 0x88);
  };
  for (int y = f->starty + 1; y <= f->endy + 1; ++y) darken(f->endx + 1, y);
  for (int x = f->startx + 2; x <= f->endx; ++x) darken(x, f->endy + 1);
}

void display_header(int header_color) {
  window_frame* f = top_window();
  if (!f || !f->header) return;
  int offset = (f->endx - f->startx - static_cast<int>(std::strlen(f->header))) / 2;
  if (offset < 0) return;
  int x = f->startx + offset;
  for (const char* h = f->header; *h; ++h, ++x)
    write_char_a(x, f->starty, *h, static_cast<char>(header_color));
}

void setwcolor(int n) {
  if (n < 0 || n > 2) return;
  State& s = state();
  s.tcolor = window_row(s.wstack[s.num_onscreen])[n];
}

int w_xy(int x, int y) {
  window_frame* f = top_window();
  if (!f) return 0;
  if (x < 0 || x + f->startx >= f->endx - 1 || y < 0 || y + f->starty >= f->endy - 1) return 0;
  f->curx = x;
  f->cury = y;
  goto_xy(f->startx + 1 + x, f->starty + 1 + y);
  return 1;
}

void put_at(int x, int y, const char* s) {
  w_xy(x, y);
  w_puts(s);
}

int w_putchar(char ch) {
  window_frame* f = active_top();
  if (!f) return 0;
  uint8_t c = static_cast<uint8_t>(ch);
  if (c >= 0xF8 && c <= 0xFA) {
    setwcolor(c - 0xF8);
    return 1;
  }
  int col = f->curx + f->startx + 1;
  int row = f->cury + f->starty + 1;
  if (row >= f->endy) return 1;
  if (col >= f->endx && c != '\n') return 1;
  if (c == '\n') {
    f->cury += 1;
    f->curx = 0;
  } else {
    put_cell(col, row, c, text_attr());
    f->curx += 1;
  }
  w_xy(f->curx, f->cury);
  return 1;
}

int w_puts(const char* s) {
  if (!active_top()) return 0;
  for (; *s; ++s) w_putchar(*s);
  return 1;
}

void w_cls() {
  window_frame* f = top_window();
  if (!f) return;
  setwcolor(0);
  uint8_t a = text_attr();
  for (int y = f->starty + 1; y < f->endy; ++y)
    for (int x = f->startx + 1; x < f->endx; ++x) put_cell(x, y, ' ', a);
  f->curx = f->cury = 0;
  goto_xy(f->startx + 1, f->starty + 1);
}

void w_scroll(int n) {
  window_frame* f = top_window();
  if (!f) return;
  State& s = state();
  for (int i = 0; i < n; ++i) {
    for (int y = f->starty + 2; y < f->endy; ++y)
      for (int x = f->startx + 1; x < f->endx; ++x) {
        if (!pc::Screen::inside(x, y)) continue;
        const uint8_t* m = s.vid_mem + pc::Screen::offset(x, y);
        put_cell(x, y - 1, m[0], m[1]);
      }
    for (int x = f->startx + 1; x < f->endx; ++x) put_cell(x, f->endy - 1, ' ', text_attr());
    f->curx = 0;
    f->cury = f->endy - f->starty - 3;
    goto_xy(f->startx + 1, f->starty + 1 + f->cury);
  }
}

int w_getch() {
  window_frame* f = active_top();
  if (!f) return 0;
  w_xy(f->curx, f->cury);
  int ch = 0, sc = 0;
  read_key(&ch, &sc);
  if ((ch >= 1 && ch <= 7) || (ch >= 9 && ch <= 12) || (ch >= 14 && ch <= 26)) ch += 0x60;
  return (sc << 8) | ch;
}

int w_getns(char* s, int n) {
  window_frame* f = active_top();
  if (!f) return -1;
  if (n < 0) n = 0;
  const uint8_t a = text_attr();
  int count = 0;
  // Characters past the visible part of the line are stored but not echoed;
  // Backspace over one of them must leave the screen alone.
  int shown = 0;
  for (;;) {
    int c = w_getch() & 0xFF;
    if (c == 13) {
      s[count] = '\0';
      if (f->cury >= f->endy - f->starty - 2) w_scroll(1);
      return count;
    }
    if (c == 27) return -1;
    if (c == 8) {
      if (count == 0) continue;
      count -= 1;
      if (count < shown) {
        shown -= 1;
        if (f->curx < 0) f->curx = 0;
        if (f->curx > 0) f->curx -= 1;
        int col = f->startx + 1 + f->curx, row = f->starty + 1 + f->cury;
        put_cell(col, row, ' ', a);
        goto_xy(col, row);
      }
      continue;
    }
    if (count >= n) continue;
    s[count++] = static_cast<char>(c);
    int col = f->startx + 1 + f->curx, row = f->starty + 1 + f->cury;
    if (col < f->endx - 1 && row < f->endy && shown == count - 1) {
      put_cell(col, row, static_cast<uint8_t>(c), a);
      goto_xy(col, row);
      f->curx += 1;
      shown += 1;
    }
  }
}

// --- Offered helpers ----------------------------------------------------

int w_getche() {
  int k = w_getch();
  window_frame* f = active_top();
  if (!f) return k;
  uint8_t c = static_cast<uint8_t>(k & 0xFF);
  int col = f->startx + 1 + f->curx, row = f->starty + 1 + f->cury;
  if (c != 0 && c != 8 && c != 13 && col < f->endx - 1 && row < f->endy) {
    put_cell(col, row, c, text_attr());
    f->curx += 1;
    goto_xy(col + 1, row);
  }
  return k;
}

int w_gets(char* buf, size_t size) {
  window_frame* f = active_top();
  if (!f || size == 0) return 0;
  size_t count = 0, shown = 0;
  for (;;) {
    int k = w_getch();
    if (k == 0) break;  // the window went away
    uint8_t c = static_cast<uint8_t>(k & 0xFF);
    if (c == 13) break;
    if (c == 8) {
      if (count > 0) {
        count -= 1;
        if (count < shown) {
          shown -= 1;
          w_bksp();
        }
      }
      continue;
    }
    // Keys without a character carry nothing to store; past the caller's
    // buffer nothing is stored, so nothing is echoed either.
    if (c == 0 || count + 1 >= size) continue;
    buf[count++] = static_cast<char>(c);
    int col = f->startx + 1 + f->curx, row = f->starty + 1 + f->cury;
    if (col < f->endx - 1 && row < f->endy && shown + 1 == count) {
      put_cell(col, row, c, text_attr());
      f->curx += 1;
      shown += 1;
      goto_xy(col + 1, row);
    }
  }
  buf[count] = '\0';
  if (f->cury >= f->endy - f->starty - 2) w_scroll(1);
  return static_cast<int>(count);
}

void w_cleol() {
  window_frame* f = active_top();
  if (!f) return;
  int row = f->starty + 1 + f->cury;
  if (row >= f->endy) return;
  for (int x = f->startx + 1 + f->curx; x < f->endx; ++x) put_cell(x, row, ' ', text_attr());
  w_xy(f->curx, f->cury);
}

int w_clputs(const char* s) {
  if (!active_top()) return 0;
  w_cleol();
  return w_puts(s);
}

int w_upline() {
  window_frame* f = active_top();
  if (!f || f->cury <= 0) return 0;
  f->cury -= 1;
  w_xy(f->curx, f->cury);
  return 1;
}

int w_downline() {
  window_frame* f = active_top();
  if (!f || f->cury >= f->endy - f->starty - 2) return 0;
  f->cury += 1;
  w_xy(f->curx, f->cury);
  return 1;
}

void w_bksp() {
  window_frame* f = active_top();
  if (!f || f->curx <= 0) return;
  f->curx -= 1;
  int col = f->startx + 1 + f->curx, row = f->starty + 1 + f->cury;
  put_cell(col, row, ' ', text_attr());
  goto_xy(col, row);
}

int is_in(const char* s, char ch) {
  if (ch == '\0') return 0;
  const char* p = std::strchr(s, ch);
  return p ? static_cast<int>(p - s) + 1 : 0;
}

}  // namespace ui
