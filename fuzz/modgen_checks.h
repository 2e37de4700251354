// The invariants of modgen's state that the modgen targets check: the
// window stack within its nine slots and consistent with the frames and
// their save buffers, the mode count and the current mode in 0-31, the band
// and radio rows and the options within their tables.
#pragma once
#include <cstring>
#include <string>

#include "fuzz/common.h"
#include "modgen/image.h"
#include "modgen/options.h"
#include "modgen/program_image.h"
#include "pc/screen.h"
#include "ui/windows.h"

namespace fuzz::modgen_checks {

inline void check_windows() {
  const ui::State& s = ui::state();
  FUZZ_CHECK_MSG(s.num_onscreen >= 0 && s.num_onscreen < ui::MAX_FRAME, std::to_string(s.num_onscreen));
  FUZZ_CHECK(s.curscreen >= 0 && s.curscreen < ui::kWindowIds);
  FUZZ_CHECK(s.vid_mem == pc::screen().mem);
  for (int i = 1; i < ui::MAX_FRAME; ++i) {
    const ui::window_frame& f = s.frame[i];
    if (i <= s.num_onscreen) {
      FUZZ_CHECK_MSG(s.wstack[i] >= 0 && s.wstack[i] < ui::kWindowIds, std::to_string(i));
      FUZZ_CHECK_MSG(f.p != nullptr && s.goob[i] == f.p, std::to_string(i));
      FUZZ_CHECK(f.active == 0 || f.active == 1);
      FUZZ_CHECK(0 <= f.startx && f.startx <= f.endx && f.endx <= 79);
      FUZZ_CHECK(0 <= f.starty && f.starty <= f.endy && f.endy <= 24);
    } else {
      FUZZ_CHECK_MSG(s.goob[i] == nullptr && f.p == nullptr, "slot " + std::to_string(i));
    }
  }
}

inline void check_state() {
  check_windows();
  const modgen::Image& img = modgen::image();
  FUZZ_CHECK_MSG(img.max_chan <= 31, std::to_string(img.max_chan));
  FUZZ_CHECK_MSG(img.curmode >= 0 && img.curmode <= 31, std::to_string(img.curmode));
  FUZZ_CHECK(img.band >= 0 && img.band < 8);
  FUZZ_CHECK(img.radio >= 0 && img.radio < 6);
  const modgen::Options& o = modgen::options();
  FUZZ_CHECK(o.burner == 0);
  FUZZ_CHECK(o.comport >= 0 && o.comport <= 3);
  FUZZ_CHECK(o.printerport >= 0 && o.printerport <= 2);
  FUZZ_CHECK_MSG(std::strcmp(o.chiptype, "2716    ") == 0 || std::strcmp(o.chiptype, "2816    ") == 0,
                 o.chiptype);
}

}  // namespace fuzz::modgen_checks
