#include "modgen/print.h"

#include <string>
#include <vector>

#include "modgen/image.h"
#include "modgen/listing.h"
#include "modgen/options.h"
#include "modgen/menu.h"
#include "modgen/program_image.h"
#include "modgen/shorten.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/printer.h"
#include "ui/windows.h"

namespace modgen {

namespace {

int current_port() { return options().printerport; }

bool any_port_exists() {
  for (int p = 0; p < pc::kPrinterPorts; ++p)
    if (!(pc::printer_status(p) & pc::kPrnNoPort)) return true;
  return false;
}

// A listing is one printer job on every port it touched (the port may change
// on the way); the destinations are closed when the listing ends, however it
// ends.
struct PrintJob {
  PrintJob() = default;
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;
  ~PrintJob() { finish(); }
  void finish() {
    for (int p = 0; p < pc::kPrinterPorts; ++p) pc::printer_end_job(p);
  }
};

// 27 when a line was aborted, else 1.
int print_lines(const std::vector<std::string>& lines) {
  for (const auto& l : lines)
    if (printline(l.c_str()) == kPrintAborted) return kPrintAborted;
  return 1;
}

}  // namespace

int printline(const char* text) {
  for (const char* p = text; *p; ++p) {
    for (;;) {
      int v = checkstat(pc::printer_status(current_port()));
      if (v == kPrintAborted) return kPrintAborted;
      if (v == 1) break;
    }
    // The character goes out again until the destination takes it: after a
    // new port was chosen, and also after the problem window, so that a
    // problem cured while the window was up costs no character.
    for (;;) {
      int status = pc::printer_write(current_port(), static_cast<uint8_t>(*p));
      int v = checkstat(status);
      if (v == kPrintAborted) return kPrintAborted;
      if (v == 1 && (status & pc::kPrnSelected)) break;
    }
  }
  return 1;
}

int checkstat(int status) {
  if (status & pc::kPrnNoPort) {
    ui::open_window(ui::window::kPrinterError);
    ui::w_xy(0, 3);
    ui::w_puts("Printer port LPT");
    ui::w_putchar(static_cast<char>('1' + current_port()));
    ui::w_puts(": does not exist.\n");
    ui::w_puts("Please select another port:\n");
    for (int i = 0; i < 5; ++i) ui::w_puts("         \xB3\n");
    // An arrow pointing at the port choice, which opens beside it.
    ui::w_puts(("         \xC0" + std::string(27, '\xC4') + ">").c_str());
    int r = get_printerport();
    ui::close_window();
    // With no port at all the dialog would only come back: Escape leaves.
    if (r < 0 && !any_port_exists()) return kPrintAborted;
    return 0;
  }
  if (status & pc::kPrnSelected) return 1;
  return displayerror(status);
}

int displayerror(int status) {
  ui::open_window(ui::window::kPrinterError);
  ui::setwcolor(0);
  ui::w_puts("Printer has the following possible problems:\n");
  ui::setwcolor(2);
  ui::w_puts("PROBLEM              SOLUTION\n");
  ui::w_puts("CODE=");
  ui::w_puts(std::to_string(status).c_str());
  ui::w_puts("\n");
  ui::w_puts((std::string(66, '-') + "\n").c_str());
  ui::setwcolor(1);
  static const char kCables[] =
      "Check the printer cables or port selection\n"
      "                     from the PRINTER OPTIONS menu.\n";
  if (!(status & pc::kPrnSelected))
    ui::w_puts("OFFLINE:             Press the ONLINE button on the printer.\n");
  if (status & pc::kPrnAck) {
    ui::w_puts("NO ACKNOWLEDGEMENT:  ");
    ui::w_puts(kCables);
  }
  if (status & pc::kPrnOutOfPaper)
    ui::w_puts("OUT OF PAPER:        Check paper trays or paper supply.\n");
  if (status & pc::kPrnIoError) {
    ui::w_puts("IO ERROR:            ");
    ui::w_puts(kCables);
  }
  if (status & pc::kPrnTimeout) {
    ui::w_puts("DEVICE TIMEOUT:      ");
    ui::w_puts(kCables);
  }
  // What the port is here and what really went wrong: the advice above is
  // about cables, which a file or a print command does not have.
  ui::setwcolor(0);
  constexpr size_t kValueWidth = 45;
  const int port = current_port();
  const std::string dest = pc::printer_destination(port);
  ui::w_puts(("PRINTER:             LPT" + std::to_string(port + 1) + " = " +
              shorten_middle(dest, kValueWidth - 7) + "\n")
                 .c_str());
  std::string cause = pc::printer_error(port);
  if (cause.rfind(dest + ": ", 0) == 0) cause.erase(0, dest.size() + 2);
  if (!cause.empty()) {
    if (cause.size() > kValueWidth) cause = cause.substr(0, kValueWidth - 3) + "...";
    ui::w_puts(("CAUSE:               " + cause + "\n").c_str());
  }
  char key = io_prompt("Press any key to continue or <ESC> to abort.");
  ui::close_window();
  return key == 27 ? kPrintAborted : 1;
}

int get_printerport() {
  int bookmark = options().printerport;
  if (bookmark < 0 || bookmark > 2) bookmark = 0;
  return choose_printer_port("PORT SELECTION", bookmark);
}

void cancel_print() {
  ui::open_window(ui::window::kError);
  ui::put_at(0, 0, "Printing cancelled.");
  io_prompt("");
  ui::close_window();
}

namespace {

// A print command that took the whole listing and then failed (no printer
// configured for lpr, say) must not pass for a printed listing: it is shown
// like a failed write, as an I/O error.
void report_failed_command(int r) {
  if (r != kPrintAborted && pc::printer_command_failed(current_port())) displayerror(pc::kPrnIoError);
}

}  // namespace

void print_data() {
  const std::string date = pc::clock().calendar_text();
  ui::open_window(ui::window::kPrintStatus);
  ui::put_at(18, 2, "Printing.  Please wait.");
  pc::present();  // printing may take a while before the next key wait shows it
  int r;
  {
    PrintJob job;
    r = print_lines(listing_lines(image(), date));
  }
  report_failed_command(r);
  if (r == kPrintAborted) cancel_print();
  ui::close_window();
}

void secretprint() {
  int r;
  {
    PrintJob job;
    r = print_lines(quick_listing_lines(image()));
  }
  report_failed_command(r);
  if (r == kPrintAborted) cancel_print();
}

}  // namespace modgen
