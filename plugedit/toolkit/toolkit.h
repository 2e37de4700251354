// The text-mode window toolkit plugedit draws its screens with: up to 10
// framed windows on handles 1-10, stacked, each remembering what lay under it
// so that closing or restacking a window restores the screen exactly.
//
// Coordinates: a window is opened by its inner area in screen rows 1-25 and
// columns 1-80 (the frame lies one cell outside). Print positions are counted
// inside the window: row 1 / column 1 is the first inner cell; row 0 and row
// rows()+1 address the top and bottom frame lines. Text is CP437 bytes and is
// cut at the window's inner edges.
//
// Colours are the PC's 16 colours; an attribute is background * 16 +
// foreground, and blinking sets bit 7 (kBlink). Bright backgrounds therefore
// share bit 7 with blinking, as on the PC: the console decides how to show it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace toolkit {

namespace colour {
constexpr int black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6, white = 7,
              grey = 8, light_blue = 9, light_green = 10, light_cyan = 11, light_red = 12,
              light_magenta = 13, yellow = 14, bright_white = 15;
}  // namespace colour

constexpr uint8_t kBlink = 0x80;
constexpr uint8_t attr(int fg, int bg) { return static_cast<uint8_t>(((bg & 0x0F) << 4) | (fg & 0x0F)); }

enum class FrameStyle { Single, Double };

struct WindowLayout {
  int top = 1, left = 1, bottom = 1, right = 1;  // inner area on the screen
  int text_fg = colour::white, text_bg = colour::black;
  int frame_fg = colour::white, frame_bg = colour::black;
  int highlight_fg = colour::bright_white;  // the title is drawn in it
  // Kept as given; there is no mouse to move, close or size a window with.
  bool movable = false, closable = false, sizable = false, modal = false;
  FrameStyle frame = FrameStyle::Single;
  std::string title;  // centred on the top frame line; empty: none
};

constexpr int kMaxHandles = 10;

// Starts the toolkit with room for max_windows windows (1-10): every window is
// forgotten without touching the screen.
void initialise(int max_windows = kMaxHandles);

// The lowest free handle, 0 when every handle is in use.
int first_free_handle();

// Opens a window on handle, in front of all others; a window already open on
// that handle is closed first. The inner area is cleared in the text colour.
// Returns false (and changes nothing) for a handle out of range or an empty
// or reversed area.
bool open_window(int handle, const WindowLayout& layout);

bool is_open(int handle);
// The layout the window was opened with (nullptr when not open).
const WindowLayout* window_layout(int handle);
// The window that printing goes to: the one in front (0 when none is open).
int front_window();
int open_count();

// Closing restores what lay under the window; windows in front of it keep
// what they show.
void close_window(int handle);
void close_all();
void bring_to_front(int handle);

// --- Output into the front window ----------------------------------------
void locate(int row, int col);
int print_row();
int print_col();
void set_colour(int fg, int bg);   // text colour for what is printed next
void set_attr(uint8_t attribute);  // the same as one attribute byte (blink too)
// Prints at the print position and stays on the line after the text.
void print(const std::string& text);
// Prints, then moves to column 1 of the next row.
void print_line(const std::string& text);
// Prints centred on the current row (within the inner columns), then moves to
// column 1 of the next row.
void print_centred(const std::string& text);
// Blanks the inner columns of a row in the text colour.
void clear_row(int row);
// A single-line box with its corners at the given window positions.
void draw_box(int top, int left, int bottom, int right);
// A horizontal line across the window on row, joined to the side frame lines.
void separator(int row);

// --- Alert box ------------------------------------------------------------
// A modal box over the inner area given (grown downwards and across as far as
// the text and buttons need): the message lines (split at "|") centred from
// row 1, the buttons (at most three are used; none means one "OK") on the last
// row. Left / Up / Shift-Tab and Right / Down / Tab move between buttons,
// Enter chooses. Returns the button chosen, counted from 1, or 0 for Escape.
// What lay under the box is restored before it returns.
int alert(int top, int left, int bottom, int right, const std::string& message,
          const std::vector<std::string>& buttons = {});

}  // namespace toolkit
