#include "pc/key_input.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pc {
namespace {

// How long bytes that are not a key yet wait before they are decided: the
// Escape delay for ESC alone, longer once ESC [ or ESC O began a sequence.
TEST(KeyInput, WaitsForTheRestOfASequence) {
  struct Case {
    const char* bytes;
    int delay;
    int wait;
  };
  const Case cases[] = {
      {"\x1b", 100, 100},
      {"\x1b[", 100, kSequenceWaitMs},
      {"\x1bO", 100, kSequenceWaitMs},
      {"\x1b[1;", 100, kSequenceWaitMs},
      {"\x1b\x1b[", 100, kSequenceWaitMs},
      {"\x1b", 10, 10},
      {"\x1b[", 10, kSequenceWaitMs},
      {"\x1b[", 2000, 2000},
      {"\xc3", 100, 100},  // half a UTF-8 character
  };
  for (const auto& c : cases) {
    KeyInput in(c.delay);
    in.add(c.bytes, 1000);
    in.decode(false, true);
    EXPECT_FALSE(in.has_key()) << c.bytes + 1;
    EXPECT_EQ(in.undecided_ms(1000), c.wait) << c.bytes + 1 << " " << c.delay;
    EXPECT_EQ(in.undecided_ms(1000 + c.wait), 0) << c.bytes + 1;
  }
  KeyInput none(100);
  EXPECT_EQ(none.undecided_ms(0), -1);
}

// An arrow key whose bytes come apart is still the arrow key.
TEST(KeyInput, ASplitArrowIsNotAnEscape) {
  KeyInput in(100);
  in.add("\x1b", 0);
  in.decode(false, true);
  EXPECT_GT(in.undecided_ms(40), 0);
  in.add("[", 40);
  in.decode(false, true);
  EXPECT_GT(in.undecided_ms(300), 0) << "the final byte is waited for";
  in.add("B", 300);
  in.decode(false, true);
  ASSERT_TRUE(in.has_key());
  EXPECT_EQ(in.front(), (Key{0, 0x50}));
  in.take();
  EXPECT_FALSE(in.has_key());
}

}  // namespace
}  // namespace pc
