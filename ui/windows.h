// modgen's window manager: a fixed table of 32 framed, shadowed windows
// opened by id onto a stack of at most nine, drawn straight into video memory
// (pc::screen()). All w_* calls act on the top window; their positions are
// interior positions, (0, 0) being the first cell inside the border.
//
// Typical screen:
//   ui::open_window(ui::window::kFreeMemory);  // draws it, text colour 0 selected
//   ui::w_xy(2, 1);
//   ui::setwcolor(1);
//   ui::w_puts("Hello\n");        // bytes F8h/F9h/FAh inside a string switch colour 0/1/2
//   ...
//   ui::close_window();           // restores what lay under it
#pragma once
#include <cstddef>
#include <cstdint>

namespace ui {

constexpr int MAX_FRAME = 10;   // stack slots; slot 0 is never used, so nine windows
constexpr int kWindowIds = 33;  // rows of the window definition table

// The windows of the definition table by name: the row ids open_window and
// window_row take. Rows 4, 8, 9 and 17 have no screen of their own; they keep
// their places so that the others' ids never move.
namespace window {
enum Id : int {
  kError = 0,                   // "ERROR": messages of every screen
  kModgen = 1,                  // "MODGEN": the whole screen behind the menus
  kPrintStatus = 2,             // "PRINT STATUS"
  kCredits = 3,                 // "CREDITS": the title window
  kRawData = 4,                 // "RAW DATA"
  kScanControl = 5,             // "SCAN CONTROL"
  kProgrammingInformation = 6,  // "PROGRAMMING INFORMATION": the mode editor
  kSubaudibleTone = 7,          // "SUBAUDIBLE TONE": the tone lists
  kOutputFilespec = 8,          // "OUTPUT FILESPEC"
  kDest = 9,                    // "DEST"
  kProgrammerInformation = 10,  // "PROGRAMMER INFORMATION": the version box of INFO
  kProgramOptions = 11,         // "PROGRAM OPTIONS"
  kNumericEntry = 12,           // "NUMERIC ENTRY": the number of modes
  kTimeoutTimer = 13,           // "TRANSMITTER TIMEOUT TIMER"
  kFrequencyEntry = 14,         // "FREQUENCY ENTRY"
  kDisclaimer = 15,             // "DISCLAIMER"
  kHelp = 16,                   // "HELP": F1 in every list
  kPrinterSelection = 17,       // "PRINTER SELECTION"
  kReadThis = 18,               // "READ THIS": the quit question over unsaved modes
  kPrinterPort = 19,            // "PORT": LPT1-LPT3
  kPrinterError = 20,           // "PRINTER ERROR"
  kComPort = 21,                // "PORT": COM1-COM4
  kFreeMemory = 22,             // "FREE MEMORY": F4 in every list
  kSynthesizerStep = 23,        // "SYNTHESIZER STEP"
  kScanList = 24,               // "SCANLIST"
  kCharacterEntry = 25,         // "CHARACTER ENTRY": file names
  kAutoSelect = 26,             // "AUTOSELECT"
  kModeEntry = 27,              // "MODE ENTRY": the priority modes
  kSelectOutput = 28,           // "SELECT OUTPUT": the data output menu
  kSelectInput = 29,            // "SELECT INPUT": the data input menu
  kAutoOffset = 30,             // "AUTO OFFSET"
  kProgrammerStatus = 31,       // "PROGRAMMER STATUS"
  kFileFormat = 32,             // "FILE FORMAT"
};
}  // namespace window
static_assert(window::kFileFormat + 1 == kWindowIds, "one name for each row of the table");

// Indices into one row of the window definition table.
enum WindowField {
  kText0 = 0,
  kText1 = 1,
  kText2 = 2,
  kBorder = 3,
  kHeaderColour = 4,
  kX = 5,
  kY = 6,
  kDx = 7,
  kDy = 8,
  kFields = 9
};

// One open window. Coordinates are absolute screen positions of the border;
// curx/cury is the window cursor relative to the interior.
struct window_frame {
  int startx = 0, endx = 0, starty = 0, endy = 0;
  int curx = 0, cury = 0;
  uint8_t* p = nullptr;          // save buffer: the cells under the window and its shadow
  const char* header = nullptr;  // header text
  int active = 0;                // 1 while the covered screen is saved
};

// The library's globals, one instance, reset to program-load state by reset().
struct State {
  uint8_t* vid_mem = nullptr;  // the text buffer (pc::screen().mem)
  bool mono_buffer = false;    // videoinit chose the monochrome buffer
  int monoscreen = 0;          // command line asked for the monochrome screen
  int lcdscreen = 0;           // command line asked for the LCD colour set
  int mouse = 0;               // non-zero would mean a mouse in use; stays 0
  int num_onscreen = 0;        // open windows, also the top stack slot
  int curscreen = 0;           // id of the window opened last
  int tcolor = 0;              // current text attribute (low byte used)
  window_frame frame[MAX_FRAME];
  int wstack[MAX_FRAME] = {};
  uint8_t* goob[MAX_FRAME] = {};              // save buffer of each slot (same pointer as frame[i].p)
  int window_data[kWindowIds * kFields + 1];  // definition table, -1 terminated
  char headers[kWindowIds][70];
};

State& state();
// Program-load state: no window open, the definition table as built, buffers freed.
void reset();

// Row id of the (writable) window definition table.
int* window_row(int id);
extern const int mono_data[4];  // 0Fh, 78h, 21h, 1Fh: text colours 0, 1, 2 and border

// --- Screen and cursor --------------------------------------------------
int video_mode();
void goto_xy(int x, int y);
void cls();
void text_cursor_off();
void text_cursor_on();   // underline
void big_text_cursor();  // block
void videoinit();

// --- Direct writes (absolute coordinates; cells off the screen are skipped) -
void write_string(int x, int y, const char* s);
void write_char(int x, int y, char ch);
void write_char_a(int x, int y, char ch, char attr);
void save_video(int slot);
void restore_video();

// --- Windows ------------------------------------------------------------
void open_window(int id);
void close_window();
void cleanup();
int make_window(const char* header, int startx, int starty, int endx, int endy);
void windowdisp(int border_color, int header_color);
void draw_border(int border_color);
void draw_shadow();
void display_header(int header_color);
void setwcolor(int n);
// The top window's frame (nullptr when none is open).
window_frame* top_window();

int w_xy(int x, int y);
// w_xy(x, y), then w_puts(s): a text at an interior position of the top window.
void put_at(int x, int y, const char* s);
int w_putchar(char ch);
int w_puts(const char* s);
void w_cls();
void w_scroll(int n);
int w_getch();
// Reads a line of at most n characters into s, which must hold n + 1 bytes.
// Returns the count, or -1 on Escape (s is then of no use).
int w_getns(char* s, int n);

// Offered helpers.
int w_getche();
// Reads up to Enter into buf (size bytes, NUL-terminated); stops storing at size - 1.
// Returns the number of characters stored.
int w_gets(char* buf, size_t size);
void w_cleol();
int w_clputs(const char* s);
int w_upline();
int w_downline();
void w_bksp();
int is_in(const char* s, char ch);

}  // namespace ui
