// The parallel printer ports LPT1-LPT3, as the BIOS printer service offered
// them: print one character, read the status byte. Here a port stands for a
// file, a device, a command that takes the listing on its standard input, or
// nothing at all. The status byte is made from what really happens, so the
// programs' own printer-trouble screens work unchanged.
//
// Mapping (read from the environment when a port is first used):
//   PC_LPT1..PC_LPT3 = path        output appended to the file (created if missing)
//                      /dev/...    an existing device or FIFO, written as it stands
//                      |command    one run of /bin/sh -c command per listing
//                      none        the port does not exist
// Defaults: LPT1 appends to LPT1.TXT in the current directory; LPT2, LPT3 none.
//
// A listing is a job: the destination opens at its first character and closes
// (the command is waited for) at printer_end_job.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

constexpr int kPrinterPorts = 3;

// Status bits of the BIOS printer service.
constexpr uint8_t kPrnTimeout = 0x01;
constexpr uint8_t kPrnNoPort = 0x02;  // a missing port leaves the function number 2 behind
constexpr uint8_t kPrnIoError = 0x08;
constexpr uint8_t kPrnSelected = 0x10;
constexpr uint8_t kPrnOutOfPaper = 0x20;
constexpr uint8_t kPrnAck = 0x40;
constexpr uint8_t kPrnNotBusy = 0x80;
constexpr uint8_t kPrnReady = kPrnSelected | kPrnNotBusy;  // 90h

// Ports are numbered 0-2 (LPT1-LPT3) as the BIOS did; any other number is a
// port that does not exist.
//
// Status: kPrnNoPort for a missing port; kPrnReady while the destination takes
// bytes (and before a job has begun); kPrnIoError after a failed open or write,
// or once the command of the job has exited; kPrnTimeout when the destination
// took no byte within the printer time-out.
uint8_t printer_status(int port);
// Prints one byte (opening the destination at the first byte of a job) and
// returns the status. A failed open is tried again at the next byte, so that a
// problem the user has cured (folder created, device plugged in) lets the job
// go on; a command that has exited is not started again within the job.
uint8_t printer_write(int port, uint8_t ch);
// Ends the job: closes the destination and waits for the command (a Ctrl-Break
// stops the wait; the command is then collected later).
void printer_end_job(int port);

// Short description for screens: "LPT1.TXT", "|lpr", "/dev/usb/lp0", "none".
std::string printer_destination(int port);
// What went wrong last on the port ("LPT1.TXT: Permission denied"); empty when
// nothing did since the current job began.
std::string printer_error(int port);
// True when the last job's command exited with an error status or a signal:
// it took the listing, but (as far as it says) did not print it.
bool printer_command_failed(int port);

// Replaces the mapping of a port (same syntax as PC_LPTn); ends its job.
void set_printer_mapping(int port, const std::string& value);
// Ends all jobs and forgets the mappings, so the environment is read again.
void reset_printers();
// How long one byte may wait for a destination that does not take it (default 5 s).
void set_printer_timeout_ms(int ms);

}  // namespace pc
