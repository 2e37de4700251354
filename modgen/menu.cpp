#include "modgen/menu.h"

#include <cstdio>
#include <cstring>

#include "pc/heap.h"
#include "pc/keys.h"
#include "ui/keyboard.h"
#include "ui/windows.h"

namespace modgen {

namespace {

int text_len(const char* s) { return static_cast<int>(std::strlen(s)); }

}  // namespace

// --- The selection routine -------------------------------------------------

namespace {

int select_item(int xoffset, int yoffset, const char (*item)[40], int totalitems, int factor,
                int bookmark, int deltaxval, const char* subject, const char* helptext,
                bool choices_only) {
  const ui::window_frame* f = ui::top_window();
  int rows = f ? f->endy - f->starty - 1 : 1;
  if (rows < 1) rows = 1;
  if (totalitems < 1) return kRespEscape;
  if (bookmark < 0 || bookmark >= totalitems) bookmark = 0;
  const int last = totalitems - 1;
  const int columns = (totalitems + rows - 1) / rows;

  auto place = [&](int i, int colour) {
    char text[41];
    std::memcpy(text, item[i], 40);  // an item may fill all 40 bytes
    text[40] = '\0';
    ui::setwcolor(colour);
    ui::w_xy(xoffset + (i / rows) * deltaxval, yoffset + factor * (i % rows));
    ui::w_puts(text);
  };
  // The same row of column c, or the last item when that column is shorter.
  auto in_column = [&](int c, int row) { return c * rows + row > last ? last : c * rows + row; };

  for (int i = 0; i < totalitems; ++i) place(i, 0);
  int cur = bookmark;
  place(cur, 1);

  constexpr int kPending = -1000;
  int result = kPending;
  while (result == kPending) {
    int ch = 0, sc = 0;
    ui::read_key(&ch, &sc);
    if (ch != 0) {
      if (ch == 13)
        result = cur;
      else if (ch == 27)
        result = kRespEscape;
      else if (ch == '+' && !choices_only)
        result = kRespNext;
      else if (ch == '-' && !choices_only)
        result = kRespPrev;
      continue;  // any other character is ignored
    }
    int next = cur;
    switch (sc) {
      case pc::scan::F1: help(subject, helptext); break;
      case pc::scan::F4: showmem(); break;
      case pc::scan::F8:
        if (!choices_only) result = kRespF8;
        break;
      case pc::scan::PgUp:
        if (!choices_only) result = kRespPrev;
        break;
      case pc::scan::PgDn:
        if (!choices_only) result = kRespNext;
        break;
      case pc::scan::Up: next = cur == 0 ? last : cur - 1; break;
      case pc::scan::Down: next = cur == last ? 0 : cur + 1; break;
      case pc::scan::Home: next = 0; break;
      case pc::scan::End: next = last; break;
      case pc::scan::Right:
      case pc::scan::F6:
        // Columns only matter when the items do not fit in one.
        if (totalitems > rows) next = in_column((cur / rows + 1) % columns, cur % rows);
        break;
      case pc::scan::Left:
        if (totalitems > rows) next = in_column((cur / rows + columns - 1) % columns, cur % rows);
        break;
      default: break;
    }
    if (next != cur) {
      place(cur, 0);
      place(next, 1);
      cur = next;
    }
  }
  ui::setwcolor(0);
  return result;
}

}  // namespace

int get_resp(int xoffset, int yoffset, const char (*item)[40], int totalitems, int factor, int bookmark,
             int deltaxval, const char* subject, const char* helptext) {
  return select_item(xoffset, yoffset, item, totalitems, factor, bookmark, deltaxval, subject, helptext,
                     false);
}

int get_choice(int xoffset, int yoffset, const char (*item)[40], int totalitems, int factor,
               int bookmark, int deltaxval, const char* subject, const char* helptext) {
  return select_item(xoffset, yoffset, item, totalitems, factor, bookmark, deltaxval, subject, helptext,
                     true);
}

// --- Help, prompt, free memory ---------------------------------------------

int countcr(const char* str) {
  int n = 0;
  for (; str && *str; ++str) n += *str == '\n';
  return n;
}

int help(const char* subject, const char* helptext) {
  if (!subject) subject = "";
  const bool has_text = helptext && *helptext;
  const int lines = has_text ? countcr(helptext) : 4;
  // Size the help window to the text; a very long text must not put it above the screen.
  int* r = ui::window_row(ui::window::kHelp);
  r[ui::kDy] = lines + 4;
  r[ui::kY] = 9 - lines / 2 < 0 ? 0 : 9 - lines / 2;
  ui::open_window(ui::window::kHelp);
  const int len = text_len(subject);
  ui::setwcolor(1);
  ui::put_at(25 - len / 2, 0, subject);
  ui::w_puts(" SCREEN");
  ui::setwcolor(0);
  if (has_text) {
    ui::put_at(0, 2, helptext);
    ui::waitforkb();
    ui::close_window();
    return 1;
  }
  ui::put_at(11, 2, "Sorry, there is no help available for:");
  ui::setwcolor(2);
  ui::put_at(29 - len / 2, 3, subject);
  ui::setwcolor(0);
  ui::put_at(23, 4, "at this time.");
  io_prompt("");
  ui::close_window();
  return 0;
}

char io_prompt(const char* str) {
  const ui::window_frame* f = ui::top_window();
  if (f) {
    const int w = (f->endx - f->startx) / 2;
    const int row = f->endy - f->starty - 2;
    ui::setwcolor(1);
    if (str && *str)
      ui::put_at(w - text_len(str) / 2, row, str);
    else
      ui::put_at(w - 12, row, "Press a key to continue");
    ui::setwcolor(0);
  }
  return ui::waitforkb();
}

long free_memory_bytes() { return pc::heap_free_bytes(); }

void showmem() {
  ui::open_window(ui::window::kFreeMemory);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", free_memory_bytes());
  ui::w_puts(" ");
  ui::w_puts(buf);
  ui::w_puts(" bytes free\n");
  io_prompt("Press a key.");
  ui::close_window();
}

}  // namespace modgen
