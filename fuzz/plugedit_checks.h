// The invariants of plugedit's state that the plugedit targets check: the
// toolkit's handles and stack agree, the editor's remembered handles name
// open windows, the current channel lies in 1-32, every field of the
// channel table lies within the range the editor gives it, and every image
// cell holds two upper-case hexadecimal digits.
#pragma once
#include <cstdint>
#include <string>

#include "fuzz/common.h"
#include "plugedit/channels.h"
#include "plugedit/editor.h"
#include "plugedit/plug_data.h"
#include "plugedit/state.h"
#include "plugedit/toolkit/toolkit.h"

namespace fuzz::plugedit_checks {

using plugedit::Channel;

inline void check_toolkit() {
  int open = 0;
  for (int h = 1; h <= toolkit::kMaxHandles; ++h) {
    const toolkit::WindowLayout* w = toolkit::window_layout(h);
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

// The ranges: RcvPL and XmtPL 0-43 (decoding gives 0 for a channel whose
// tones are switched off), the frequencies as decoding can give them: the
// radio's signed 16-bit word, at most 32767 x 3 + 3 steps of the 6.25 kHz
// reference (614.4 MHz), less the 53.9 MHz offset on receive, and a receive
// word below that offset gives a negative frequency, no lower than -54 MHz.
// The editor keeps only what a save keeps (frequency_keeps), which lies
// inside these.
inline void check_channel(int n, const Channel& c) {
  const std::string at = "channel " + std::to_string(n);
  constexpr int64_t kXmtMax = 6'144'000;
  constexpr int64_t kRcvMax = kXmtMax - plugedit::kReceiveOffset.units;
  constexpr int64_t kOffsetMin = -540'000;
  FUZZ_CHECK_MSG(c.RcvFreq.units > kOffsetMin && c.RcvFreq.units <= kRcvMax,
                 at + " RcvFreq " + std::to_string(c.RcvFreq.units));
  FUZZ_CHECK_MSG(c.XmtFreq.units >= 0 && c.XmtFreq.units <= kXmtMax,
                 at + " XmtFreq " + std::to_string(c.XmtFreq.units));
  FUZZ_CHECK_MSG(c.RcvPL >= 0 && c.RcvPL <= plugedit::kToneRows,
                 at + " RcvPL " + std::to_string(c.RcvPL));
  FUZZ_CHECK_MSG(c.XmtPL >= 0 && c.XmtPL <= plugedit::kToneRows,
                 at + " XmtPL " + std::to_string(c.XmtPL));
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

// The fields of a channel, for messages.
inline std::string describe(const Channel& c) {
  return "Rcv " + std::to_string(c.RcvFreq.units) + " Xmt " + std::to_string(c.XmtFreq.units) +
         " RcvPL " + std::to_string(c.RcvPL) + " XmtPL " + std::to_string(c.XmtPL) + " TOT " +
         std::to_string(c.TOT) + " Scan " + c.ScanList + " mode " + std::to_string(c.ScanMode) + " P1 " +
         std::to_string(c.P1) + " P2 " + std::to_string(c.P2) + " Ref " + std::to_string(c.Ref) +
         " Sqch " + std::to_string(c.Sqch) + " Tback " + std::to_string(c.Tback);
}

inline void check_state() {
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

}  // namespace fuzz::plugedit_checks
