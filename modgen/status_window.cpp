#include "modgen/status_window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "modgen/backup.h"
#include "modgen/backup_name.h"
#include "modgen/entry.h"
#include "modgen/eprom.h"
#include "modgen/image.h"
#include "modgen/options.h"
#include "modgen/menu.h"
#include "modgen/program_image.h"
#include "modgen/shorten.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "ui/keyboard.h"
#include "ui/windows.h"

namespace modgen {

static_assert(kEpromModes == kMaxModes, "the EPROM operations move every record of the image");

namespace {

constexpr int kStatusWindow = ui::window::kProgrammerStatus;
constexpr int kProgressRow = 4;
constexpr int kBarCells = 40;
constexpr size_t kWidth = 57;  // the interior less a margin on each side

// What was drawn is on the screen before the operation waits on the line.
void shown() {
  if (pc::has_console()) pc::present();
}

void clear_row(int y) {
  ui::setwcolor(0);
  ui::w_xy(0, y);
  ui::w_puts("                                                           ");
}

// Cuts text at spaces into lines of at most width characters (a word longer
// than a line is cut where the line ends).
std::vector<std::string> wrap(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = text.find(' ', i);
    if (j == std::string::npos) j = text.size();
    std::string word = text.substr(i, j - i);
    i = j;
    if (word.empty()) break;
    while (word.size() > width) {
      if (!line.empty()) lines.push_back(line), line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() <= width) {
      line += ' ' + word;
    } else {
      lines.push_back(line);
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Window 0 with lines from its top row, then the standard key prompt on the
// last row.
void show_lines(std::vector<std::string> lines) {
  constexpr size_t kRows = 4;  // rows above the key prompt
  ui::open_window(ui::window::kError);
  if (lines.size() > kRows) lines.resize(kRows);
  for (size_t i = 0; i < lines.size(); ++i) {
    ui::w_xy(1, static_cast<int>(i));
    ui::w_puts(lines[i].c_str());
  }
  io_prompt("");
  ui::close_window();
}

// Window 0 with a heading line (left out when the reason needs every row) and
// the reason below it.
void show_failure(const std::string& heading, const std::string& reason) {
  std::vector<std::string> lines = wrap(reason, kWidth);
  if (lines.size() < 4) lines.insert(lines.begin(), heading);
  show_lines(lines);
}

// Window 0 with a link failure's text at (x, 1) and what becomes of the
// input below it.
void open_dumping(int x, const char* text) {
  ui::open_window(ui::window::kError);
  ui::w_xy(x, 1);
  ui::w_puts(text);
  ui::w_xy(17, 2);
  ui::w_puts("Dumping Serial Buffer.");
}

// Where the answer should have come from, and why that usually fails. Bytes
// that did come mean the programmer answered, with more or fewer bytes than
// the wait was for: "No answer" would send the user to the wrong cause.
void show_timeout_cause(const EpromNotice& n) {
  const std::vector<std::string> cause = timeout_cause(n);
  ui::w_xy(1, 3);
  ui::w_puts(shorten_middle(cause[0], kWidth).c_str());
  ui::w_xy(1, 4);
  ui::w_puts(cause[1].c_str());
}

// A message in window 0 at (x, y), a second line below it when given, then
// a key.
void message_box(int x, int y, const std::string& text, bool prompt, const std::string& second) {
  ui::open_window(ui::window::kError);
  ui::w_xy(x, y);
  ui::w_puts(text.c_str());
  if (!second.empty()) {
    ui::w_xy(x, y + 1);
    ui::w_puts(second.c_str());
  }
  if (prompt)
    io_prompt("");
  else
    ui::waitforio();
  ui::close_window();
}

// Waits ms milliseconds on the machine clock, in slices, so that a
// Ctrl-Break during the pause is served at once.
void pause_ms(int ms) {
  constexpr int kSlice = 50;
  shown();  // what the pause is for must be on the screen
  while (ms > 0) {
    pc::service_break();
    const int step = ms < kSlice ? ms : kSlice;
    pc::sleep_ms(step);
    ms -= step;
  }
  pc::service_break();
}

}  // namespace

void StatusWindow::begin(char) {
  ui::open_window(kStatusWindow);
  second_line_ = false;
  backup_path_.clear();
  shown();
}

void StatusWindow::end() { ui::close_window(); }

void StatusWindow::transfer(char what, int mode) {
  // As wide as the longest ("Verifying Mode 32"), so that a shorter line
  // leaves nothing of a longer one.
  std::string line = transfer_line(what, mode);
  if (what == 'V') line.resize(17, ' ');
  ui::setwcolor(0);
  ui::w_xy(21, 1);
  ui::w_puts(line.c_str());
  shown();
}

// The last row of the status window: a bar and "Mode n of m".
void StatusWindow::progress(const EpromProgress& p) {
  if (second_line_) return;
  const int filled = p.modes > 0 ? p.mode * kBarCells / p.modes : 0;
  std::string bar;
  for (int i = 0; i < kBarCells; ++i) bar += static_cast<char>(i < filled ? 0xDB : 0xB0);
  char count[24];
  std::snprintf(count, sizeof count, " Mode %d of %d ", p.mode, p.modes);
  clear_row(kProgressRow);
  ui::setwcolor(2);
  ui::w_xy(1, kProgressRow);
  ui::w_puts(bar.c_str());
  ui::setwcolor(0);
  ui::w_puts(count);
  shown();
}

void StatusWindow::status(const StatusLine& line) {
  const char* nl = std::strchr(line.completion.c_str(), '\n');
  second_line_ = nl && nl[1] != '\0';
  clear_row(kProgressRow);
  printstatusbyte(line.stat);
  shown();
}

void StatusWindow::message(const EpromNotice& n) {
  switch (n.what) {
    case EpromMessage::port_closed:
    case EpromMessage::connection_lost: show_failure(n.text, n.detail); break;
    case EpromMessage::command_timeout:
    case EpromMessage::bad_response:
      open_dumping(n.what == EpromMessage::command_timeout ? 20 : 15, n.text.c_str());
      if (n.what == EpromMessage::command_timeout) show_timeout_cause(n);
      pause_ms(n.hold_ms);
      ui::close_window();
      break;
    case EpromMessage::prom_blank:
      ui::open_window(ui::window::kError);
      ui::w_xy(20, 2);
      ui::w_puts(n.text.c_str());
      io_prompt("");
      ui::close_window();
      break;
    case EpromMessage::write_failed:
    case EpromMessage::read_failed:
    case EpromMessage::verify_failed:
      message_box(0, 0, n.text, n.wait == MessageWait::key_prompt, n.detail);
      break;
  }
}

int32_t StatusWindow::ask_mode(const char* prompt) { return getlongmodes(prompt, 0); }

// The 32 records as a backup file, named on the status window's top row
// (or why there is none); the operation goes on either way.
void StatusWindow::backup(const uint8_t* records, size_t n, const char* what) {
  const BackupResult b = save_backup(records, n, what);
  if (b.off) return;
  if (b.saved) backup_path_ = b.path;
  show_backup_line(b.saved ? b.path : "");
  if (!b.saved) {
    // Not saved: the reason whole, then the folder, cut in its middle to fit.
    const std::string refused = "Backup not saved: " + b.error;
    const size_t left = kWidth > refused.size() + 3 ? kWidth - refused.size() - 3 : 0;
    const std::string line =
        b.folder.empty() ? refused : refused + " (" + shorten_middle(b.folder, left) + ")";
    clear_row(0);
    ui::w_xy(1, 0);
    ui::w_puts(shorten_middle(line, kWidth).c_str());
  }
  shown();
}

void StatusWindow::show_backup_line(const std::string& path) {
  if (path.empty()) return;
  // The file's own name (date, time, operation) stays whole; a long folder
  // is cut in its middle instead.
  std::string shown_path = path;
  const size_t room = kWidth - 8, slash = shown_path.rfind('/');
  if (shown_path.size() > room && slash != std::string::npos && shown_path.size() - slash + 4 <= room)
    shown_path = shorten_middle(shown_path.substr(0, slash), room - (shown_path.size() - slash)) +
                 shown_path.substr(slash);
  clear_row(0);
  ui::w_xy(1, 0);
  ui::w_puts(shorten_middle("Backup: " + shorten_middle(shown_path, room), kWidth).c_str());
}

void StatusWindow::verified(const VerifyResult& v) {
  const std::vector<std::string> lines = verify_lines(v);
  if (!v.ok() && !backup_path_.empty()) {
    // The backup of what was meant to be burned says that it was not.
    const BackupResult b = mark_backup(backup_path_, kVerifyFailedNote);
    if (b.saved) {
      backup_path_ = b.path;
      show_backup_line(b.path);
    }
  }
  // The outcome takes the progress row.
  second_line_ = false;
  clear_row(kProgressRow);
  ui::setwcolor(0);
  ui::w_xy(1, kProgressRow);
  ui::w_puts(lines[0].c_str());
  shown();
  if (!v.ok()) show_lines(lines);
}

void StatusWindow::programmer(const std::string& name) {
  ui::setwcolor(0);
  ui::w_xy(1, 0);
  ui::w_puts(name.c_str());
  shown();
}

void StatusWindow::pause(int ms) { pause_ms(ms); }

// The program's handler ends the program; should it return, the operation
// stops all the same.
void StatusWindow::user_break() { pc::service_break(); }

void w_statusbyte(byte stat) {
  ui::w_xy(0, 3);
  ui::w_puts("                     ");
  ui::w_xy(0, 3);
  ui::w_puts(status_line(stat).model.c_str());
}

int w_responsebyte(byte stat) {
  const StatusLine line = status_line(stat);
  ui::w_puts(line.completion.c_str());
  return line.ok ? 0 : 1;
}

int printstatusbyte(byte stat) {
  ui::setwcolor(0);
  ui::w_xy(0, 3);
  ui::w_puts("                                                      ");
  ui::w_xy(0, 3);
  w_statusbyte(stat);
  return w_responsebyte(stat);
}

namespace {

void run_operation(int flag, char rwstat) {
  EpromJob job;
  job.records = image().bytes();
  job.modes = modes_in_use();
  job.chiptype = std::string(options().chiptype, strnlen(options().chiptype, sizeof options().chiptype));
  job.comport = options().comport;
  StatusWindow window;
  init_eprom(flag, rwstat, job, window);
  if (eprom_state().modes_kept) mark_modes_kept();
}

}  // namespace

void program_raw_data(int flag) {
  ui::open_window(kStatusWindow);
  ui::w_xy(14, 2);
  ui::w_puts("Writing data to EPROM programmer.");
  run_operation(flag, 'W');
  ui::close_window();
}

void read_programmer(int flag) { run_operation(flag, 'R'); }

}  // namespace modgen
