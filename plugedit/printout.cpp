#include "plugedit/printout.h"

#include <cstdint>
#include <string>

#include "pc/printer.h"
#include "plugedit/editor.h"
#include "plugedit/errors.h"
#include "plugedit/rowformat.h"
#include "plugedit/state.h"

namespace plugedit {
namespace {

constexpr int kLpt1 = 0;

// A status that says the byte did not reach the printer.
constexpr uint8_t kPrinterTrouble =
    pc::kPrnTimeout | pc::kPrnNoPort | pc::kPrnIoError | pc::kPrnOutOfPaper;

void send(uint8_t ch) {
  uint8_t status = pc::printer_write(kLpt1, ch);
  if (status & pc::kPrnNoPort) throw Failure{error::kDeviceUnavailable};
  if (status & kPrinterTrouble) throw Failure{error::kDeviceFault};
}

// One line and its CR LF; a line longer than the printer line width goes on
// on the next printed line, as the output layer has always wrapped it.
void print_line(const std::string& text) {
  const int width = state().printer_width;
  int column = 0;
  for (char c : text) {
    if (width > 0 && column == width) {
      send('\r');
      send('\n');
      column = 0;
    }
    send(static_cast<uint8_t>(c));
    ++column;
  }
  send('\r');
  send('\n');
}

}  // namespace

void print_channel_table() {
  State& s = state();
  print_flag() = false;
  s.error_message.clear();
  attempt([] { print_line(""); });
  // A printer that is not ready for the first line gets nothing more, and
  // the user no message: the main screen simply returns.
  if (s.error_message.empty()) {
    print_flag() = true;
    attempt([] { print_line(kPrintHeader); });
    for (int n = 1; n <= 32; ++n) attempt([n] { print_line(format_row(n)); });
  }
  print_flag() = false;
  pc::printer_end_job(kLpt1);
}

}  // namespace plugedit
