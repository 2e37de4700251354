// A fixture for the tests of the entry fields and the mode editor: modgen at
// program-load state (16 modes at the defaults) and the mode records.
#pragma once
#include <cstring>

#include "modgen/image.h"
#include "modgen/test_util.h"

namespace modgen::editor_testing {

using test_support::kDefaultRecord;

class ScreenTest : public test_support::ModgenTest {
 protected:
  static x_channel_rec& rec(int mode) { return image().channel[mode]; }
  static bool is_default(int mode) { return std::memcmp(&rec(mode), kDefaultRecord, 16) == 0; }
  int bells() const { return con->bells(); }
};

}  // namespace modgen::editor_testing
