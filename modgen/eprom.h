// The EPROM programmer operations: write all modes or one mode to the EPROM
// in the programmer, or read them back. Mode m (0-based) lies at EPROM
// address 16 * m, so the EPROM holds what the raw data file holds.
//
// One operation (init_eprom): open the COM port at 2400 baud, begin, make
// the programmer select the EPROM type, check the EPROM's blank state, move
// the records, "F", read back what was written and compare, pause so the last
// status stays readable, end, close the port. Everything the user is to see
// or answer goes through the EpromReport (eprom_report.h); nothing here
// draws or reads a key, so that the link builds without any screen:
//
//   EpromJob job;                        // what the operation works on
//   job.records = bytes;                 // 32 records of 16 bytes
//   job.modes = 16;                      // in use: WRITE ALL writes these
//   MyReport report;                     // shows it (or records it)
//   init_eprom(0, 'W', job, report);     // on COM job.comport + 1
//   init_eprom(1, 'R', job, report, std::move(port));  // on a port of one's own
//   if (eprom_state().modes_kept) ...    // every mode went through
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "modgen/eprom_report.h"
#include "modgen/protocol.h"
#include "modgen/com_driver.h"
#include "pc/serial.h"

namespace modgen {

constexpr int kEpromModes = 32;  // records 0 to 31
constexpr int kRecordBytes = 16;

// What an operation works on.
struct EpromJob {
  uint8_t* records = nullptr;         // kEpromModes records: written from, read into
  int modes = 16;                     // modes in use (max_chan + 1): WRITE ALL writes these
  std::string chiptype = "2716    ";  // the EPROM type the programmer must have selected
  int comport = 0;                    // 0-3: COM1-COM4
};

// What the programmer operation under way has come to (one instance; each
// operation starts afresh).
struct EpromState {
  EpromJob job;
  EpromReport* report = nullptr;     // never null while an operation runs
  LinkStatus link = LinkStatus::ok;  // the last exchange's outcome
  bool lost_shown = false;           // "Programmer connection lost." has been shown
  bool every_mode_ok = true;         // every mode of a whole transfer went through
  bool modes_kept = false;           // the whole transfer went through (and, writing, was verified)
  int records_read = 0;              // records that came in whole from the programmer
  bool cancelled = false;            // the watcher asked to stop (cancel_requested)
  bool type_missing = false;         // the programmer went round its types without the job's
  bool verify_ran = false;
  VerifyResult verify;  // the last read-back of what was written
};
EpromState& eprom_state();
// Forgets the last operation; no report.
void reset_eprom();
// Starts an operation's state: the job and who is told about it.
void reset_eprom(const EpromJob& job, EpromReport& report);

// One programmer operation. flag 0: all modes; 1: one mode by number.
// rwstat 'R' reads, anything else writes. On the open COM port of the job,
// or on port when one is given (it is closed afterwards).
void init_eprom(int flag, char rwstat, const EpromJob& job, EpromReport& report,
                std::unique_ptr<pc::SerialPort> port = nullptr);
// begin and end around read_eprom ("R") or write_eprom (anything else).
int e_menu(int flag, char rwstat);
// -1 when nothing worth pausing for happened.
int write_eprom(int flag);
int read_eprom(int flag);
// Reads back the job's modes in use and compares them with its records,
// writing nothing (rwstat 'V').
int compare_eprom();
void write_whole_eprom();  // modes 0 to modes - 1, then "F"
void read_whole_eprom();   // records 0 to 31, then "F"; the number of modes stays
void write_eprom_mode(uint8_t mode);
void read_eprom_mode(uint8_t mode);
// Reads back modes from to to - 1 and compares them with the job's records,
// then "F"; the result in eprom_state().verify, reported with verified.
void verify_eprom(int from, int to);
// Steps the programmer through its types until it has the one named (its
// first eight characters, space-padded): 0, or -1 when the programmer went
// round without offering it. A failed exchange also gives 0: look at
// eprom_state().link.
int checkforsocket(const char* epromtype);
// -1 when the EPROM is blank (after telling the user), else 0.
int checkforblank();
// Names the programmer model (EpromReport::programmer).
void getpgm();

}  // namespace modgen
