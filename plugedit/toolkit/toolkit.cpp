#include "plugedit/toolkit/toolkit.h"

#include <algorithm>
#include <array>

#include "pc/console.h"
#include "pc/keys.h"
#include "pc/screen.h"

namespace toolkit {
namespace {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
};

// Single and double frame characters: corners TL TR BL BR, horizontal,
// vertical, and the tees a single separator line meets the sides with.
struct FrameChars {
  uint8_t tl, tr, bl, br, h, v, tee_left, tee_right;
};
constexpr FrameChars kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4};
constexpr FrameChars kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xC7, 0xB6};

struct Window {
  WindowLayout layout;
  // Outer rectangle (frame included) in 0-based screen cells.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::vector<Cell> content;  // what the window shows
  std::vector<Cell> under;    // what is seen there without it and all in front of it
  uint8_t attr = 0x07;
  int row = 1, col = 1;

  int width() const { return x1 - x0 + 1; }
  bool covers(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  int index(int x, int y) const { return (y - y0) * width() + (x - x0); }
  int rows() const { return layout.bottom - layout.top + 1; }
  int cols() const { return layout.right - layout.left + 1; }
};

struct Toolkit {
  int max_windows = kMaxHandles;
  std::array<Window, kMaxHandles + 1> windows;  // by handle; 0 unused
  std::vector<int> stack;                       // handles, back to front
};

Toolkit& tk() {
  static Toolkit t;
  return t;
}

Cell screen_cell(int x, int y) {
  if (!pc::Screen::inside(x, y)) return Cell{' ', 0x07};
  return Cell{pc::screen().ch(x, y), pc::screen().attr(x, y)};
}

bool valid_handle(int h) { return h >= 1 && h <= tk().max_windows; }

int stack_pos(int h) {
  auto& s = tk().stack;
  auto it = std::find(s.begin(), s.end(), h);
  return it == s.end() ? -1 : static_cast<int>(it - s.begin());
}

// Puts the window on the screen in front of everything, remembering what it covers.
void paint(Window& w) {
  w.under.assign(w.content.size(), Cell{});
  for (int y = w.y0; y <= w.y1; ++y)
    for (int x = w.x0; x <= w.x1; ++x) {
      int i = w.index(x, y);
      w.under[i] = screen_cell(x, y);
      pc::screen().put(x, y, w.content[i].ch, w.content[i].attr);
    }
}

void unpaint(const Window& w) {
  for (int y = w.y0; y <= w.y1; ++y)
    for (int x = w.x0; x <= w.x1; ++x) {
      const Cell& c = w.under[w.index(x, y)];
      pc::screen().put(x, y, c.ch, c.attr);
    }
}

// Takes the window at stack position pos off the screen and out of the
// stack; the windows in front of it are put back as they were.
void remove_at(int pos) {
  auto& s = tk().stack;
  for (int i = static_cast<int>(s.size()) - 1; i >= pos; --i) unpaint(tk().windows[s[i]]);
  s.erase(s.begin() + pos);
  for (size_t i = static_cast<size_t>(pos); i < s.size(); ++i) paint(tk().windows[s[i]]);
}

// Writes one cell of a window; on the screen only where no window in front
// covers it, otherwise into the "under" copy of the nearest window in front.
void put(int handle, int x, int y, uint8_t ch, uint8_t attr) {
  Window& w = tk().windows[handle];
  if (!w.covers(x, y)) return;
  w.content[w.index(x, y)] = Cell{ch, attr};
  auto& s = tk().stack;
  for (size_t i = static_cast<size_t>(stack_pos(handle)) + 1; i < s.size(); ++i) {
    Window& f = tk().windows[s[i]];
    if (f.covers(x, y)) {
      f.under[f.index(x, y)] = Cell{ch, attr};
      return;
    }
  }
  pc::screen().put(x, y, ch, attr);
}

const FrameChars& frame_chars(const WindowLayout& s) {
  return s.frame == FrameStyle::Double ? kDouble : kSingle;
}

void build_content(Window& w) {
  const WindowLayout& s = w.layout;
  const FrameChars& f = frame_chars(s);
  uint8_t fa = attr(s.frame_fg, s.frame_bg);
  uint8_t ta = attr(s.text_fg, s.text_bg);
  w.content.assign(static_cast<size_t>(w.width() * (w.y1 - w.y0 + 1)), Cell{' ', ta});
  for (int x = w.x0; x <= w.x1; ++x) {
    w.content[w.index(x, w.y0)] = Cell{f.h, fa};
    w.content[w.index(x, w.y1)] = Cell{f.h, fa};
  }
  for (int y = w.y0; y <= w.y1; ++y) {
    w.content[w.index(w.x0, y)] = Cell{f.v, fa};
    w.content[w.index(w.x1, y)] = Cell{f.v, fa};
  }
  w.content[w.index(w.x0, w.y0)] = Cell{f.tl, fa};
  w.content[w.index(w.x1, w.y0)] = Cell{f.tr, fa};
  w.content[w.index(w.x0, w.y1)] = Cell{f.bl, fa};
  w.content[w.index(w.x1, w.y1)] = Cell{f.br, fa};
  if (!s.title.empty()) {
    std::string t = " " + s.title + " ";
    int inner = w.cols();
    if (static_cast<int>(t.size()) > inner) t.resize(static_cast<size_t>(std::max(inner, 0)));
    int start = w.x0 + 1 + (inner - static_cast<int>(t.size())) / 2;
    uint8_t ha = attr(s.highlight_fg, s.frame_bg);
    for (size_t i = 0; i < t.size(); ++i)
      w.content[w.index(start + static_cast<int>(i), w.y0)] = Cell{static_cast<uint8_t>(t[i]), ha};
  }
}

// Writes text at a window position, cut at the inner columns.
void write_at(int handle, int row, int col, const std::string& text, uint8_t a) {
  Window& w = tk().windows[handle];
  if (row < 0 || row > w.rows() + 1) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c < 1) continue;
    if (c > w.cols()) break;
    put(handle, w.x0 + c, w.y0 + row, static_cast<uint8_t>(text[i]), a);
  }
}

Window* front() {
  auto& s = tk().stack;
  return s.empty() ? nullptr : &tk().windows[s.back()];
}

}  // namespace

void initialise(int max_windows) {
  tk().max_windows = std::clamp(max_windows, 1, kMaxHandles);
  tk().stack.clear();
}

int first_free_handle() {
  for (int h = 1; h <= tk().max_windows; ++h)
    if (stack_pos(h) < 0) return h;
  return 0;
}

bool open_window(int handle, const WindowLayout& layout) {
  if (!valid_handle(handle)) return false;
  if (layout.top > layout.bottom || layout.left > layout.right) return false;
  // Anything far off the screen is a caller's mistake, not a window.
  if (layout.top < -pc::kRows || layout.bottom > 2 * pc::kRows || layout.left < -pc::kCols ||
      layout.right > 2 * pc::kCols)
    return false;
  close_window(handle);
  Window& w = tk().windows[handle];
  w = Window{};
  w.layout = layout;
  w.x0 = layout.left - 2;
  w.x1 = layout.right;
  w.y0 = layout.top - 2;
  w.y1 = layout.bottom;
  w.attr = attr(layout.text_fg, layout.text_bg);
  build_content(w);
  tk().stack.push_back(handle);
  paint(w);
  return true;
}

bool is_open(int handle) { return valid_handle(handle) && stack_pos(handle) >= 0; }

const WindowLayout* window_layout(int handle) {
  return is_open(handle) ? &tk().windows[handle].layout : nullptr;
}

int front_window() { return tk().stack.empty() ? 0 : tk().stack.back(); }
int open_count() { return static_cast<int>(tk().stack.size()); }

void close_window(int handle) {
  if (!valid_handle(handle)) return;
  int pos = stack_pos(handle);
  if (pos >= 0) remove_at(pos);
}

void close_all() {
  auto& s = tk().stack;
  for (int i = static_cast<int>(s.size()) - 1; i >= 0; --i) unpaint(tk().windows[s[i]]);
  s.clear();
}

void bring_to_front(int handle) {
  if (!valid_handle(handle)) return;
  int pos = stack_pos(handle);
  if (pos < 0 || pos == open_count() - 1) return;
  remove_at(pos);
  tk().stack.push_back(handle);
  paint(tk().windows[handle]);
}

void locate(int row, int col) {
  if (Window* w = front()) {
    w->row = row;
    w->col = col;
  }
}

int print_row() { return front() ? front()->row : 0; }
int print_col() { return front() ? front()->col : 0; }

void set_colour(int fg, int bg) { set_attr(attr(fg, bg)); }

void set_attr(uint8_t attribute) {
  if (Window* w = front()) w->attr = attribute;
}

void print(const std::string& text) {
  Window* w = front();
  if (!w) return;
  write_at(front_window(), w->row, w->col, text, w->attr);
  w->col += static_cast<int>(text.size());
}

void print_line(const std::string& text) {
  Window* w = front();
  if (!w) return;
  print(text);
  w->row += 1;
  w->col = 1;
}

void print_centred(const std::string& text) {
  Window* w = front();
  if (!w) return;
  int len = static_cast<int>(text.size());
  w->col = len >= w->cols() ? 1 : (w->cols() - len) / 2 + 1;
  print_line(text);
}

void clear_row(int row) {
  Window* w = front();
  if (!w) return;
  write_at(front_window(), row, 1, std::string(static_cast<size_t>(w->cols()), ' '), w->attr);
}

void draw_box(int top, int left, int bottom, int right) {
  Window* w = front();
  if (!w || top > bottom || left > right) return;
  int h = front_window();
  uint8_t a = w->attr;
  for (int c = left; c <= right; ++c) {
    uint8_t t = c == left ? kSingle.tl : c == right ? kSingle.tr : kSingle.h;
    uint8_t b = c == left ? kSingle.bl : c == right ? kSingle.br : kSingle.h;
    write_at(h, top, c, std::string(1, static_cast<char>(t)), a);
    if (bottom != top) write_at(h, bottom, c, std::string(1, static_cast<char>(b)), a);
  }
  for (int r = top + 1; r < bottom; ++r) {
    write_at(h, r, left, std::string(1, static_cast<char>(kSingle.v)), a);
    write_at(h, r, right, std::string(1, static_cast<char>(kSingle.v)), a);
  }
}

void separator(int row) {
  Window* w = front();
  if (!w || row < 1 || row > w->rows()) return;
  int h = front_window();
  const FrameChars& f = frame_chars(w->layout);
  uint8_t fa = attr(w->layout.frame_fg, w->layout.frame_bg);
  int y = w->y0 + row;
  put(h, w->x0, y, f.tee_left, fa);
  for (int x = w->x0 + 1; x < w->x1; ++x) put(h, x, y, kSingle.h, fa);
  put(h, w->x1, y, f.tee_right, fa);
}

int alert(int top, int left, int bottom, int right, const std::string& message,
          const std::vector<std::string>& buttons_in) {
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    size_t bar = message.find('|', start);
    lines.push_back(message.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<std::string> buttons = buttons_in;
  if (buttons.empty()) buttons.push_back("OK");
  if (buttons.size() > 3) buttons.resize(3);

  std::vector<std::string> labels;
  int bar_len = 0;
  for (const auto& b : buttons) {
    labels.push_back("< " + b + " >");
    bar_len += static_cast<int>(labels.back().size());
  }
  bar_len += 2 * (static_cast<int>(labels.size()) - 1);
  int need_cols = bar_len;
  for (const auto& l : lines) need_cols = std::max(need_cols, static_cast<int>(l.size()));
  int need_rows = static_cast<int>(lines.size()) + 2;

  top = std::clamp(top, 2, pc::kRows - 1);
  left = std::clamp(left, 2, pc::kCols - 1);
  bottom = std::clamp(std::max(bottom, top + need_rows - 1), top, pc::kRows - 1);
  right = std::clamp(std::max(right, left + need_cols - 1), left, pc::kCols - 1);

  // The box lies over everything, so a copy of the screen restores it.
  pc::Screen saved = pc::screen();
  pc::CursorShape shape = pc::screen().cursor_shape;
  pc::screen().cursor_shape = pc::CursorShape::Hidden;

  Window w;
  w.layout.top = top;
  w.layout.left = left;
  w.layout.bottom = bottom;
  w.layout.right = right;
  w.layout.text_fg = colour::bright_white;
  w.layout.text_bg = colour::red;
  w.layout.frame_fg = colour::yellow;
  w.layout.frame_bg = colour::red;
  w.layout.frame = FrameStyle::Double;
  w.layout.modal = true;
  w.x0 = left - 2;
  w.x1 = right;
  w.y0 = top - 2;
  w.y1 = bottom;
  build_content(w);
  for (int y = w.y0; y <= w.y1; ++y)
    for (int x = w.x0; x <= w.x1; ++x)
      pc::screen().put(x, y, w.content[w.index(x, y)].ch, w.content[w.index(x, y)].attr);

  int cols = w.cols();
  auto text_at = [&](int row, int col, const std::string& t, uint8_t a) {
    for (size_t i = 0; i < t.size(); ++i) {
      int c = col + static_cast<int>(i);
      if (c >= 1 && c <= cols) pc::screen().put(w.x0 + c, w.y0 + row, static_cast<uint8_t>(t[i]), a);
    }
  };
  uint8_t ta = attr(colour::bright_white, colour::red);
  for (size_t i = 0; i < lines.size(); ++i) {
    int len = static_cast<int>(lines[i].size());
    text_at(static_cast<int>(i) + 1, len >= cols ? 1 : (cols - len) / 2 + 1, lines[i], ta);
  }

  int n = static_cast<int>(labels.size());
  int chosen = 0;
  int button_row = w.rows();
  int bar_col = bar_len >= cols ? 1 : (cols - bar_len) / 2 + 1;
  auto draw_buttons = [&] {
    int c = bar_col;
    for (int i = 0; i < n; ++i) {
      uint8_t a = i == chosen ? attr(colour::black, colour::white) : ta;
      text_at(button_row, c, labels[static_cast<size_t>(i)], a);
      c += static_cast<int>(labels[static_cast<size_t>(i)].size()) + 2;
    }
  };

  int result = 0;
  for (;;) {
    draw_buttons();
    pc::Key k = pc::wait_key();
    if (k.ch == 0x0D) {
      result = chosen + 1;
      break;
    }
    if (k.ch == 0x1B) break;
    bool next = (k.ch == 0 && (k.scan == pc::scan::Right || k.scan == pc::scan::Down)) || (k.ch == 0x09);
    bool prev =
        (k.ch == 0 && (k.scan == pc::scan::Left || k.scan == pc::scan::Up || k.scan == pc::scan::Tab));
    if (next) chosen = (chosen + 1) % n;
    if (prev) chosen = (chosen + n - 1) % n;
  }
  pc::screen() = saved;
  pc::screen().cursor_shape = shape;
  return result;
}

}  // namespace toolkit
