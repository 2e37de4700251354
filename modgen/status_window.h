// The programmer status window (31): modgen's way of showing what an EPROM
// operation reports (eprom_report.h). The operation's row 1 names the mode
// being moved, row 3 is the status line, row 4 the progress of a whole
// transfer (or the status's second line, or what the read-back came to), and
// row 0 the backup. Failures open window 0 over it.
//
// Also the data menus' entry points, which run an operation on the
// program's modes and options.
#pragma once
#include <cstdint>
#include <string>

#include "modgen/eprom_report.h"
#include "modgen/protocol.h"

namespace modgen {

class StatusWindow : public EpromReport {
 public:
  void begin(char rwstat) override;
  void end() override;
  void transfer(char what, int mode) override;
  void progress(const EpromProgress& p) override;
  void status(const StatusLine& line) override;
  void message(const EpromNotice& n) override;
  int32_t ask_mode(const char* prompt) override;
  void backup(const uint8_t* records, size_t n, const char* what) override;
  void verified(const VerifyResult& v) override;
  void programmer(const std::string& name) override;
  void pause(int ms) override;
  void user_break() override;

 private:
  void show_backup_line(const std::string& line);
  // The second line of a failure's text sits on the progress row: it stays
  // there, with the status line above it, until a status without one comes.
  bool second_line_ = false;
  std::string backup_path_;  // this operation's backup, once saved
};

// The status line (row 3 of the status window), in the top window.
void w_statusbyte(byte stat);
int w_responsebyte(byte stat);  // 0 for success (codes 0, 13-15), 1 for failure
int printstatusbyte(byte stat);

// Entry points of the data menus, on the program's modes and options.
// flag 0: all modes; 1: one mode by number.
void program_raw_data(int flag);  // writes
void read_programmer(int flag);   // reads

}  // namespace modgen
