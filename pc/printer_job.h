// The destination of one listing while its job runs, as the platform opens
// and writes it: a file or device, or a command that takes the listing on its
// standard input. The PC_LPTn mapping, the status byte and the messages are
// printer.cpp's; each back end gives these (posix/printer_job.cpp).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace pc {

// How a command ended, once it was collected.
struct CommandEnd {
  bool ended = false;
  // Empty when it ended well; else the first line of its error output, or
  // "the command exited with status 3".
  std::string problem;
};

class PrinterJob {
 public:
  virtual ~PrinterJob() = default;

  enum class Put {
    Ok,
    Timeout,  // the destination took nothing within the time-out, or a Ctrl-Break came
    Closed,   // the reader has gone (a command that exited)
    Failed,
  };
  // Writes one byte, waiting at most timeout_ms for room. Sets *why (the
  // system's reason) unless Ok or Timeout.
  virtual Put put(uint8_t ch, int timeout_ms, std::string* why) = 0;
  // Makes what was put reach the disk, for a file: a full disk or a quota a
  // write did not report tells here. True for devices, FIFOs and commands.
  // Sets *why (the system's reason) when false.
  virtual bool flush(std::string* why) = 0;
  // Collects the job's command if it has exited (ended is set once).
  virtual CommandEnd poll_exit() = 0;
  // Waits at most timeout_ms for the command to end, and collects it.
  virtual CommandEnd wait_exit(int timeout_ms) = 0;
  // Closes the destination. A command is waited for, at most timeout_ms and
  // not past a Ctrl-Break; one still running is left to finish its work and
  // collected later (reap_printer_commands). `ended` when collected now.
  virtual CommandEnd finish(int timeout_ms) = 0;
};

// Opens a file for appending (created if missing), or a device or FIFO as it
// stands. Null with *why set on failure.
std::unique_ptr<PrinterJob> open_printer_path(const std::string& path, std::string* why);
// Starts the command line with the listing as its standard input.
std::unique_ptr<PrinterJob> start_printer_command(const std::string& command, std::string* why);
// Collects the commands that finish() left running and have ended since.
void reap_printer_commands();

}  // namespace pc
