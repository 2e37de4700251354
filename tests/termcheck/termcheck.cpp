// termcheck: draws a screen with a few colours and CP437 characters, shows the
// BIOS code of every key it gets, and ends on "q" (status 0), on "!" by
// abort() (to see the terminal restored after a crash), or on Ctrl-C with a
// line for the DOS console (status 1).
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <unistd.h>

#include "pc/console.h"
#include "pc/screen.h"
#include "pc/speaker.h"
#include "pc/terminal.h"

namespace {

void text(int x, int y, const std::string& s, uint8_t attr) {
  for (size_t i = 0; i < s.size(); ++i)
    pc::screen().put(x + static_cast<int>(i), y, static_cast<uint8_t>(s[i]), attr);
}

void draw(const std::deque<std::string>& keys, int count, int mode) {
  pc::Screen& s = pc::screen();
  s.clear(0x07);
  for (int x = 0; x < pc::kCols; ++x) s.put(x, 0, ' ', 0x1F);
  text(34, 0, "TERMCHECK", 0x1F);
  // A single-line frame in yellow on blue.
  const int x0 = 2, y0 = 2, x1 = 50, y1 = 8;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      uint8_t c = ' ';
      if (y == y0 || y == y1) c = 0xC4;
      if (x == x0 || x == x1) c = 0xB3;
      if (y == y0 && x == x0) c = 0xDA;
      if (y == y0 && x == x1) c = 0xBF;
      if (y == y1 && x == x0) c = 0xC0;
      if (y == y1 && x == x1) c = 0xD9;
      s.put(x, y, c, 0x1E);
    }
  text(4, 3, "RED ON BLUE", 0x14);
  text(17, 3, "BLUE ON RED", 0x41);
  text(30, 3, "BRIGHT WHITE", 0x0F);
  text(44, 3, "BLINK", 0x8E);
  const uint8_t cp437[] = {'C',  'P', '4',  '3',  '7',  ':',  ' ', 0xB0, 0xB1, 0xB2,
                           0xDB, ' ', 0xCD, 0xBA, 0xC9, 0xBB, ' ', 0x18, 0x19, 0x1A,
                           0x1B, ' ', 0xFA, ' ',  0x84, 0xE1, ' ', 0x00, '|'};
  for (size_t i = 0; i < sizeof cp437; ++i) s.put(4 + static_cast<int>(i), 5, cp437[i], 0x1E);
  char line[80];
  std::snprintf(line, sizeof line, "PID %d  MODE %d", static_cast<int>(getpid()), mode);
  text(4, 7, line, 0x1E);
  text(2, 10, "q quits, ! aborts, b rings the bell, Ctrl-C breaks", 0x07);
  std::string all = "KEYS:";
  for (const auto& k : keys) all += " " + k;
  text(2, 12, all, 0x0A);
  if (!keys.empty()) {
    std::snprintf(line, sizeof line, "LAST %s #%d", keys.back().c_str(), count);
    text(2, 14, line, 0x0E);
  }
  s.cursor_x = 2;
  s.cursor_y = 16;
  s.cursor_shape = pc::CursorShape::Underline;
}

int body() {
  const int mode = pc::console().video_mode();
  if (mode == pc::kModeNotText) {
    pc::dos_print("termcheck: standard input and output must be a terminal\n");
    return 2;
  }
  pc::set_break_handler([] {
    pc::dos_print("termcheck: Ctrl-Break, ending.\n");
    pc::exit_program(1);
  });
  std::deque<std::string> keys;
  int count = 0;
  for (;;) {
    draw(keys, count, mode);
    pc::Key k = pc::wait_key();
    if (k.ch == 'q') return 0;
    if (k.ch == '!') std::abort();
    if (k.ch == 'b') pc::bell();
    char word[8];
    std::snprintf(word, sizeof word, "%04X", k.word());
    keys.push_back(word);
    if (keys.size() > 12) keys.pop_front();
    ++count;
  }
}

}  // namespace

int main() {
  pc::install_terminal();
  return pc::run_program(body);
}
