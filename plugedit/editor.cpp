#include "plugedit/editor.h"

#include <string>

#include "pc/console.h"
#include "pc/speaker.h"
#include "pc/keys.h"
#include "plugedit/channels.h"
#include "plugedit/errors.h"
#include "plugedit/keyname.h"
#include "plugedit/layouts.h"
#include "plugedit/mainscreen.h"
#include "plugedit/plug_data.h"
#include "plugedit/rowformat.h"
#include "plugedit/state.h"
#include "plugedit/toolkit/toolkit.h"

namespace plugedit {
namespace {

using namespace toolkit::colour;

constexpr uint8_t kRowAttr = toolkit::attr(yellow, black);  // rows of the page
constexpr uint8_t kEditAttr = toolkit::attr(white, black);  // the channel being edited
constexpr uint8_t kMarkAttr = toolkit::attr(white, black) | toolkit::kBlink;
constexpr uint8_t kHeaderAttr = toolkit::attr(light_cyan, black);

const char* const kHeader = "Chnl RcvFreq XmtFreq  RcvPl    XmtPl   TOT   Scan  P1  P2  Ref Sqch Tback";

// Field columns of the two frequency columns (one right of their cells).
constexpr int kRcvField = gridcol::kRcvFreq + 1;
constexpr int kXmtField = gridcol::kXmtFreq + 1;

// The blinking "> <" markers around the cell being stepped, on the blanks
// either side of it.
struct Markers {
  int left, right;
};
constexpr Markers kRcvPLMarkers{gridcol::kRcvPL - 2, gridcol::kRcvPL + 5};
constexpr Markers kXmtPLMarkers{gridcol::kXmtPL - 1, gridcol::kXmtPL + 5};
constexpr Markers kTOTMarkers{gridcol::kTOT - 2, gridcol::kTOT + 5};
constexpr Markers kScanMarkers{gridcol::kScan - 1, gridcol::kScan + 4};
constexpr Markers kP1Markers{gridcol::kP1 - 2, gridcol::kP1 + 3};
constexpr Markers kP2Markers{gridcol::kP2 - 2, gridcol::kP2 + 3};

// --- Keys ----------------------------------------------------------------

bool extended(pc::Key k) { return k.ch == 0; }
bool is_scan(pc::Key k, uint8_t scan) { return extended(k) && k.scan == scan; }
bool is_escape(pc::Key k) { return k.ch == 27; }
bool is_tab(pc::Key k) { return k.ch == '\t'; }
bool is_back_tab(pc::Key k) { return is_scan(k, pc::scan::Tab); }
bool is_home(pc::Key k) { return is_scan(k, pc::scan::Home); }
bool is_up(pc::Key k) { return is_scan(k, pc::scan::Up); }
bool is_down(pc::Key k) { return is_scan(k, pc::scan::Down); }
bool is_left(pc::Key k) { return is_scan(k, pc::scan::Left); }
bool is_right(pc::Key k) { return is_scan(k, pc::scan::Right); }
bool is_backspace(pc::Key k) { return k.ch == 8; }

// F2, F3, F4, F5, F6, F9 and F10 leave the editor for the dispatcher.
bool is_leaving_fkey(pc::Key k) {
  if (!extended(k)) return false;
  switch (k.scan) {
    case pc::scan::F2:
    case pc::scan::F3:
    case pc::scan::F4:
    case pc::scan::F5:
    case pc::scan::F6:
    case pc::scan::F9:
    case pc::scan::F10: return true;
    default: return false;
  }
}

// A two-character key a column has no use for still names itself: the
// dispatcher runs the last such name after the editor (F8 prints).
void pass_to_decoder(pc::Key k) {
  if (!extended(k)) return;
  State& s = state();
  s.key_name = decode_key_name(key_text(k), s.key_name);
}

// --- Drawing ---------------------------------------------------------------

void put_text(int row, int col, const std::string& text, uint8_t a) {
  toolkit::set_attr(a);
  toolkit::locate(row, col);
  toolkit::print(text);
}

void draw_row(int n, uint8_t a) {
  toolkit::set_attr(a);
  format_row(n);
}

void draw_page(int first) {
  for (int n = first; n < first + 16; ++n) draw_row(n, kRowAttr);
}

int page_first(int n) { return n <= 16 ? 1 : 17; }

void open_grid() {
  EditorState& e = editor_state();
  e.grid_window = toolkit::first_free_handle();
  toolkit::open_window(e.grid_window, layouts::kGrid);
}

void grid_to_front() { toolkit::bring_to_front(editor_state().grid_window); }

// --- Column navigation ----------------------------------------------------

struct Nav {
  Column tab, back_tab, home;  // None: the key is ignored in this column
};

Nav nav_of(Column c) {
  switch (c) {
    case Column::RcvFreq: return {Column::XmtFreq, Column::None, Column::None};
    case Column::XmtFreq: return {Column::RcvPL, Column::RcvFreq, Column::RcvFreq};
    case Column::RcvPL: return {Column::XmtPL, Column::XmtFreq, Column::RcvFreq};
    case Column::XmtPL: return {Column::TOT, Column::RcvPL, Column::RcvFreq};
    case Column::TOT: return {Column::ScanList, Column::XmtPL, Column::RcvFreq};
    case Column::ScanList: return {Column::P1, Column::TOT, Column::RcvFreq};
    case Column::P1: return {Column::P2, Column::ScanList, Column::RcvFreq};
    case Column::P2: return {Column::RcvFreq, Column::P1, Column::RcvFreq};
    case Column::None: break;
  }
  return {Column::RcvFreq, Column::None, Column::None};
}

// What a key that the column itself did not use does.
enum class Outcome {
  Stay,   // keep editing this column on this channel
  Leave,  // the next column or the escape flag is set
  Down,   // move to the next channel and start the column again
  Up,
};

Outcome common_key(Column c, pc::Key k) {
  EditorState& e = editor_state();
  State& s = state();
  const Nav nav = nav_of(c);
  if (is_tab(k)) {
    e.column = nav.tab;
    return Outcome::Leave;
  }
  if (is_back_tab(k) && nav.back_tab != Column::None) {
    e.column = nav.back_tab;
    return Outcome::Leave;
  }
  if (is_home(k) && nav.home != Column::None) {
    e.column = nav.home;
    return Outcome::Leave;
  }
  if (is_down(k)) return Outcome::Down;
  if (is_up(k)) return Outcome::Up;
  if (is_escape(k)) {
    s.escape_flag = -1;
    return Outcome::Leave;
  }
  if (is_leaving_fkey(k)) {
    s.escape_flag = -1;
    s.key_name = key_name_of(k);
    return Outcome::Leave;
  }
  pass_to_decoder(k);
  return Outcome::Stay;
}

void move_channel(Outcome o) {
  if (o == Outcome::Down) channel_down();
  if (o == Outcome::Up) channel_up();
}

void run_update(int n) {
  const int code = scan_mode_update(plug_data().table[n]);
  if (code != 0) trap(code);
}

// --- Frequency columns -------------------------------------------------------

// Shows the field and the blinking character at position p (none for p = 0).
void show_field(int row, int col, const std::string& field, int p) {
  put_text(row, col, field, kEditAttr);
  if (p >= 1 && p <= static_cast<int>(field.size())) {
    const char c = field[static_cast<std::size_t>(p - 1)];
    put_text(row, col + p - 1, std::string(1, c == ' ' ? '_' : c), kMarkAttr);
  }
}

void store_frequency(int n, bool transmit, const std::string& field) {
  const auto v = read_fixed4(field);
  if (!v) {
    trap(error::kOverflow);  // keeps the old value
    return;
  }
  Fixed4& f = transmit ? plug_data().table[n].XmtFreq : plug_data().table[n].RcvFreq;
  if (*v == f) return;
  // What a save would write as another frequency, or as none, is refused as
  // other keys are: the bell, and the channel keeps its frequency.
  if (!frequency_keeps(*v, !transmit)) {
    pc::bell();
    return;
  }
  f = *v;
}

void frequency_column(bool transmit) {
  const Column self = transmit ? Column::XmtFreq : Column::RcvFreq;
  const int col = transmit ? kXmtField : kRcvField;
  EditorState& e = editor_state();
  for (;;) {
    const int n = state().current_channel;
    const int row = grid_row(n);
    draw_row(n, kEditAttr);
    const Channel& ch = plug_data().table[n];
    std::string field = frequency_field(transmit ? ch.XmtFreq : ch.RcvFreq, transmit);
    int p = 1;
    Outcome out = Outcome::Stay;
    while (out == Outcome::Stay) {
      show_field(row, col, field, p);
      const pc::Key k = pc::wait_key();
      // The receive column names its arrow keys as well.
      if (!transmit && extended(k)) pass_to_decoder(k);
      auto advance = [&] {
        if (p < 7) {
          ++p;
          if (p == 4) {
            field[3] = '.';
            p = 5;
          }
        } else {
          p = 0;
          e.column = nav_of(self).tab;
          out = Outcome::Leave;
        }
      };
      auto back = [&] {
        if (p > 1) {
          --p;
          if (p == 4) p = 3;
        }
      };
      if (k.ch >= '0' && k.ch <= '9') {
        if (p >= 1) field[static_cast<std::size_t>(p - 1)] = static_cast<char>(k.ch);
        advance();
      } else if (is_right(k)) {
        advance();
      } else if (is_backspace(k) || (!transmit && is_left(k))) {
        back();
      } else if (transmit && is_left(k)) {
        if (p > 2) {
          back();
        } else {
          e.column = Column::RcvFreq;
          out = Outcome::Leave;
        }
      } else if (is_tab(k)) {
        p = 0;
        e.column = nav_of(self).tab;
        out = Outcome::Leave;
      } else {
        out = common_key(self, k);
      }
    }
    show_field(row, col, field, 0);
    // Every way out stores the field, before any move to another channel.
    store_frequency(n, transmit, field);
    if (out == Outcome::Leave) return;
    move_channel(out);
  }
}

// --- Stepped columns ----------------------------------------------------------

struct Stepped {
  Column self;
  int lo, hi;  // Right after hi gives lo, Left before lo gives hi
  Markers markers;
  bool priority;  // P1 / P2: scan-mode update on entering and leaving
};

int& stepped_value(Column c, Channel& ch) {
  switch (c) {
    case Column::RcvPL: return ch.RcvPL;
    case Column::XmtPL: return ch.XmtPL;
    case Column::TOT: return ch.TOT;
    case Column::P1: return ch.P1;
    default: return ch.P2;
  }
}

void show_stepped(Column c, int row, int v) {
  switch (c) {
    case Column::RcvPL: put_text(row, gridcol::kRcvPL, rcv_tone_cell(v), kEditAttr); break;
    case Column::XmtPL: put_text(row, gridcol::kXmtPL, xmt_tone_cell(v), kEditAttr); break;
    case Column::TOT: {
      std::string text = tot_text(v);
      text.resize(5, ' ');  // a code outside the table still covers the cell
      put_text(row, gridcol::kTOT, text, kEditAttr);
    } break;
    case Column::P1: put_text(row, priority_col(gridcol::kP1, v), priority_cell(v), kEditAttr); break;
    default: put_text(row, priority_col(gridcol::kP2, v), priority_cell(v), kEditAttr); break;
  }
}

void show_markers(int row, Markers m, bool on) {
  put_text(row, m.left, on ? ">" : " ", on ? kMarkAttr : kEditAttr);
  put_text(row, m.right, on ? "<" : " ", on ? kMarkAttr : kEditAttr);
}

void stepped_column(const Stepped& st) {
  for (;;) {
    const int n = state().current_channel;
    const int row = grid_row(n);
    if (st.priority) run_update(n);
    draw_row(n, kEditAttr);
    Outcome out = Outcome::Stay;
    while (out == Outcome::Stay) {
      int& v = stepped_value(st.self, plug_data().table[n]);
      show_stepped(st.self, row, v);
      show_markers(row, st.markers, true);
      const pc::Key k = pc::wait_key();
      // A value from outside the range (not one this program writes) steps
      // back into it.
      if (is_right(k)) {
        v = v >= st.hi || v < st.lo ? st.lo : v + 1;
      } else if (is_left(k)) {
        v = v <= st.lo || v > st.hi ? st.hi : v - 1;
      } else {
        out = common_key(st.self, k);
      }
    }
    show_markers(row, st.markers, false);
    if (st.priority) run_update(n);
    if (out == Outcome::Leave) return;
    move_channel(out);
  }
}

// --- Scan-list column ---------------------------------------------------------

void open_scan_window(int n) {
  EditorState& e = editor_state();
  if (e.scan_window != 0 && toolkit::is_open(e.scan_window)) return;
  const int r = (n - 1) % 16 + 1;  // row of the channel on its page
  toolkit::WindowLayout w = layouts::kScanList;
  w.top = r + 6;
  w.bottom = r + 7;
  e.scan_window = toolkit::first_free_handle();
  if (e.scan_window == 0 || !toolkit::open_window(e.scan_window, w)) e.scan_window = 0;
}

void close_scan_window() {
  EditorState& e = editor_state();
  if (e.scan_window != 0) toolkit::close_window(e.scan_window);
  e.scan_window = 0;
  grid_to_front();
}

void draw_scan_list(const std::string& list, int q) {
  if (editor_state().scan_window == 0) return;
  for (int i = 1; i <= kChannels; ++i) {
    const bool scanned =
        static_cast<std::size_t>(i - 1) < list.size() && list[static_cast<std::size_t>(i - 1)] == '0';
    uint8_t a = toolkit::attr(scanned ? white : grey, black);
    if (i == q) a |= toolkit::kBlink;
    int row = 1, col = 0;
    if (i <= 16) {
      col = i < 10 ? 3 * i - 1 : 3 * i - 2;
    } else {
      row = 2;
      col = 3 * (i - 16) - 2;
    }
    put_text(row, col, " " + std::to_string(i), a);
  }
}

void scan_list_column() {
  for (;;) {
    const int n = state().current_channel;
    const int row = grid_row(n);
    run_update(n);
    draw_row(n, kEditAttr);
    show_markers(row, kScanMarkers, true);
    show_key_help(Column::ScanList);
    open_scan_window(n);
    int q = 1;
    Outcome out = Outcome::Stay;
    while (out == Outcome::Stay) {
      std::string& list = plug_data().table[n].ScanList;
      if (list.size() < static_cast<std::size_t>(kChannels))
        list.resize(static_cast<std::size_t>(kChannels), '1');
      draw_scan_list(list, q);
      const pc::Key k = pc::wait_key();
      if (k.ch == ' ') {
        char& c = list[static_cast<std::size_t>(q - 1)];
        c = c == '0' ? '1' : '0';
        q = q >= kChannels ? 1 : q + 1;
      } else if (is_right(k)) {
        q = q >= kChannels ? 1 : q + 1;
      } else if (is_left(k)) {
        q = q <= 1 ? kChannels : q - 1;
      } else {
        out = common_key(Column::ScanList, k);
      }
    }
    close_scan_window();
    run_update(n);
    if (out == Outcome::Leave) return;
    move_channel(out);
  }
}

void run_column(Column c) {
  switch (c) {
    case Column::RcvFreq: frequency_column(false); break;
    case Column::XmtFreq: frequency_column(true); break;
    case Column::RcvPL: stepped_column({c, 1, kToneRows, kRcvPLMarkers, false}); break;
    case Column::XmtPL: stepped_column({c, 1, kToneRows, kXmtPLMarkers, false}); break;
    case Column::TOT: stepped_column({c, 0, 31, kTOTMarkers, false}); break;
    case Column::ScanList: scan_list_column(); break;
    case Column::P1: stepped_column({c, 0, kChannels, kP1Markers, true}); break;
    case Column::P2: stepped_column({c, 0, kChannels, kP2Markers, true}); break;
    case Column::None: editor_state().column = Column::RcvFreq; break;
  }
}

// --- Key-help box -------------------------------------------------------------

std::string help_line(Column c) {
  const std::string ud = "\x18\x19", lr = "\x1B\x1A";
  switch (c) {
    case Column::RcvFreq:
      return "Esc FKeys     " + ud + "        Tab BackTab       " + lr + "          0-9";
    case Column::XmtFreq:
      return "Escape        " + ud + "        Tab BackTab Home  " + lr + "          0-9";
    case Column::ScanList:
      return "Escape        " + ud + "        Tab BackTab Home  " + lr + "        Space  ";
    case Column::P1:
    case Column::P2:
      return "Escape        " + ud + "        Tab BackTab Home        " + lr + "          ";
    default: return "Escape        " + ud + "        Tab BackTab Home               " + lr;
  }
}

}  // namespace

bool& print_flag() {
  static bool flag = false;
  return flag;
}

std::string format_row(int n) {
  const RowCells cells = row_cells(n);
  if (print_flag()) return printer_line(cells);
  toolkit::locate(grid_row(n), 1);
  toolkit::print(grid_line(cells));
  return {};
}

const char* column_name(Column c) {
  switch (c) {
    case Column::RcvFreq: return "RcvFreq";
    case Column::XmtFreq: return "XmtFreq";
    case Column::RcvPL: return "RcvPL";
    case Column::XmtPL: return "XmtPL";
    case Column::TOT: return "TOT";
    case Column::ScanList: return "ScanList";
    case Column::P1: return "P1";
    case Column::P2: return "P2";
    case Column::None: break;
  }
  return "";
}

EditorState& editor_state() {
  static EditorState e;
  return e;
}

void reset_editor_state() {
  editor_state() = EditorState{};
  print_flag() = false;
}

std::string frequency_field(Fixed4 f, bool transmit) {
  std::string field;
  if (f.units == 0) {
    field = std::string(7, ' ');
  } else {
    std::string t = "   " + str_text(f);
    t += t.find('.') == std::string::npos ? ".0  " : "   ";
    // Three integer digits, the point and three decimals at most.
    field = t.substr(t.find('.') - 3, 7);
  }
  return field + (transmit ? "  " : " ");
}

void channel_down() {
  State& s = state();
  draw_row(s.current_channel, kRowAttr);
  s.current_channel += 1;
  if (s.current_channel >= 33) {
    s.current_channel = 1;
    draw_page(1);
  } else if (s.current_channel == 17) {
    draw_page(17);
  }
}

void channel_up() {
  State& s = state();
  draw_row(s.current_channel, kRowAttr);
  s.current_channel -= 1;
  if (s.current_channel <= 0) {
    s.current_channel = 32;
    draw_page(17);
  } else if (s.current_channel == 16) {
    draw_page(1);
  }
}

void show_key_help(Column c) {
  if (state().help_box == 0) return;
  EditorState& e = editor_state();
  if (e.help_window == 0 || !toolkit::is_open(e.help_window)) {
    e.help_window = toolkit::first_free_handle();
    if (e.help_window == 0 || !toolkit::open_window(e.help_window, layouts::kKeyHelp)) {
      e.help_window = 0;
      return;
    }
  } else {
    toolkit::bring_to_front(e.help_window);
  }
  const uint8_t text = toolkit::attr(yellow, blue);
  put_text(0, 4, "Quit", text);
  put_text(0, 11, "Change Channel", text);
  put_text(0, 30, "Change Position", text);
  put_text(0, 51, "Change Values", text);
  put_text(1, 1, std::string(60, ' '), text);
  put_text(1, 3, help_line(c), text);
  if (c == Column::ScanList) {
    put_text(2, 51, "Don't Scan", toolkit::attr(grey, blue));
    put_text(2, 61, "Scan ", toolkit::attr(white, blue));
  } else {
    // The scan-list legend would outlive its column: the frame line again.
    put_text(2, 51, std::string(15, '\xCD'), toolkit::attr(light_cyan, blue));
  }
  grid_to_front();
}

void run_channel_editor() {
  State& s = state();
  EditorState& e = editor_state();
  e.scan_window = 0;
  e.help_window = 0;
  if (s.current_channel < 1 || s.current_channel > kChannels) s.current_channel = 1;
  if (e.column == Column::None) e.column = Column::RcvFreq;

  draw_background();
  open_grid();
  put_text(1, 1, kHeader, kHeaderAttr);
  draw_page(page_first(s.current_channel));

  while (s.escape_flag == 0) {
    show_key_help(e.column);
    run_column(e.column);
  }
  toolkit::close_all();
  e.grid_window = e.help_window = e.scan_window = 0;
}

}  // namespace plugedit
