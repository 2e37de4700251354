// Key streams through the whole of plugedit on the headless console, from
// program load: after every key the current channel lies in 1-32, the
// toolkit's window handles and stack agree, the editor's remembered handles
// name open windows, and every field of the channel table lies within the
// range the editor gives it. Files stay in a scratch folder that is emptied
// for every input. The set-up byte picks the printer (bits 0-1: none,
// /dev/null, a scratch file) and the screen (bit 2: monochrome).
#include <limits.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "fuzz/common.h"
#include "fuzz/keystream.h"
#include "pc/console.h"
#include "pc/printer.h"
#include "plugedit/app.h"
#include "plugedit/channels.h"
#include "plugedit/editor.h"
#include "plugedit/files.h"
#include "plugedit/state.h"
#include "plugedit/toolkit/toolkit.h"

namespace {

using plugedit::Channel;

void check_toolkit() {
  int open = 0;
  for (int h = 1; h <= toolkit::kMaxHandles; ++h) {
    const toolkit::WindowSpec* w = toolkit::window_spec(h);
    FUZZ_CHECK_MSG(toolkit::is_open(h) == (w != nullptr), std::to_string(h));
    if (!w) continue;
    ++open;
    FUZZ_CHECK_MSG(w->top <= w->bottom && w->left <= w->right, std::to_string(h));
  }
  FUZZ_CHECK(!toolkit::is_open(0) && !toolkit::is_open(toolkit::kMaxHandles + 1));
  FUZZ_CHECK_MSG(toolkit::open_count() == open,
                 std::to_string(toolkit::open_count()) + " vs " + std::to_string(open));
  const int front = toolkit::front_window();
  FUZZ_CHECK(open == 0 ? front == 0 : toolkit::is_open(front));
  const int free = toolkit::first_free_handle();
  FUZZ_CHECK(free == 0 ? open == toolkit::kMaxHandles : !toolkit::is_open(free));
}

void check_channel(int n, const Channel& c) {
  const std::string at = "channel " + std::to_string(n);
  constexpr int64_t kFieldMax = 10'000'000'000;  // 7 digits before the point
  FUZZ_CHECK_MSG(c.RcvFreq.units >= 0 && c.RcvFreq.units < kFieldMax, at);
  FUZZ_CHECK_MSG(c.XmtFreq.units >= 0 && c.XmtFreq.units < kFieldMax, at);
  FUZZ_CHECK_MSG(c.RcvPL >= 1 && c.RcvPL <= plugedit::kToneRows, at + " RcvPL " + std::to_string(c.RcvPL));
  FUZZ_CHECK_MSG(c.XmtPL >= 1 && c.XmtPL <= plugedit::kToneRows, at + " XmtPL " + std::to_string(c.XmtPL));
  FUZZ_CHECK_MSG(c.TOT >= 0 && c.TOT <= 31, at + " TOT " + std::to_string(c.TOT));
  FUZZ_CHECK_MSG(c.ScanList.size() == plugedit::kChannels &&
                     c.ScanList.find_first_not_of("01") == std::string::npos,
                 at + " ScanList " + c.ScanList);
  FUZZ_CHECK_MSG(c.ScanMode >= 0 && c.ScanMode <= 3, at);
  FUZZ_CHECK_MSG(c.P1 >= 0 && c.P1 <= plugedit::kChannels, at + " P1 " + std::to_string(c.P1));
  FUZZ_CHECK_MSG(c.P2 >= 0 && c.P2 <= plugedit::kChannels, at + " P2 " + std::to_string(c.P2));
  FUZZ_CHECK_MSG(c.Ref == 5000 || c.Ref == 6250, at + " Ref " + std::to_string(c.Ref));
  FUZZ_CHECK_MSG(c.Sqch == 0 || c.Sqch == 1, at);
  FUZZ_CHECK_MSG(c.Tback == 0 || c.Tback == 1, at);
}

void check_state() {
  check_toolkit();
  const plugedit::State& s = plugedit::state();
  FUZZ_CHECK_MSG(s.current_channel >= 1 && s.current_channel <= plugedit::kChannels,
                 std::to_string(s.current_channel));
  FUZZ_CHECK(s.escape_flag == 0 || s.escape_flag == -1);
  const plugedit::EditorState& e = plugedit::editor_state();
  for (int h : {e.grid_window, e.help_window, e.scan_window})
    FUZZ_CHECK_MSG(h == 0 || toolkit::is_open(h), "editor handle " + std::to_string(h));
  const plugedit::ChannelTable& t = plugedit::plug_data().table;
  for (int n = 1; n <= plugedit::kChannels; ++n) check_channel(n, t[n]);
  // Encoding and loading write upper-case hexadecimal digits only.
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  int cell = 1;
  for (const plugedit::Cell& c : plugedit::plug_data().image.cells) {
    FUZZ_CHECK_MSG(hex(c[0]) && hex(c[1]), "cell " + std::to_string(cell));
    ++cell;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::KeyInput in = fuzz::parse_input(data, size);
  fuzz::clear_scratch();
  fuzz::InScratch in_scratch;  // every name the program takes as typed lands there

  // Listings go out a byte per call; a missing port (the trouble alert) is fast.
  static const char* const kPrinter[] = {"none", "/dev/null", "LPT1.TXT", "none"};
  const int mode = in.setup & 4 ? pc::kModeMono : pc::kModeColour;
  fuzz::KeyStreamConsole& con = fuzz::install_key_stream(std::move(in.keys), check_state, mode);
  plugedit::reset_program();
  pc::reset_printers();
  pc::set_printer_mapping(0, kPrinter[in.setup & 3]);

  const int status = pc::run_program(plugedit::run);
  fuzz::show_run(status, con);
  FUZZ_CHECK_MSG(status == 0 || status == pc::kScriptEndedStatus, std::to_string(status));
  check_state();
  char cwd[PATH_MAX];
  FUZZ_CHECK(getcwd(cwd, sizeof cwd) && fuzz::scratch_dir() == cwd);
  pc::reset_printers();
  return 0;
}
