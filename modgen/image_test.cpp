#include "modgen/image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "modgen/program_image.h"
#include "modgen/test_support.h"

namespace modgen {
namespace {

using test_support::kDefaultRecord;

TEST(Image, ProgramLoadStateIsAllZero) {
  init_modes();
  image().max_chan = 15;
  reset_image();
  const Image& im = image();
  for (int i = 0; i < kImageBytes; ++i) ASSERT_EQ(im.bytes()[i], 0) << "byte " << i;
  EXPECT_EQ(im.max_chan, 0);
  EXPECT_EQ(im.curmode, 0);
  EXPECT_EQ(im.band, 0);
  EXPECT_EQ(im.radio, 0);
}

TEST(Image, InitModesWritesDefaultsIntoModes1To32Only) {
  reset_image();
  image().max_chan = 7;
  init_modes();
  const Image& im = image();
  EXPECT_EQ(im.max_chan, 7) << "init_modes leaves the count alone";
  for (int m = 0; m < kMaxModes; ++m)
    ASSERT_EQ(std::memcmp(im.bytes() + 16 * m, kDefaultRecord, 16), 0) << "mode " << m + 1;
  for (int i = 16 * kMaxModes; i < kImageBytes; ++i) ASSERT_EQ(im.bytes()[i], 0) << "byte " << i;
}

TEST(Image, FieldsSitAtTheirModuleOffsets) {
  reset_image();
  x_channel_rec& r = image().channel[1];
  r.scan = 0x80000001u;
  r.tx_pl = 0x3B45;
  r.rx_pl = 0x2FFD;
  r.timer = 0x5F;
  r.prio2 = 0x80;
  r.prio1 = 0x60;
  const uint8_t* b = image().bytes() + 16;
  const uint8_t want[11] = {0x01, 0x00, 0x00, 0x80, 0x45, 0x3B, 0xFD, 0x2F, 0x5F, 0x80, 0x60};
  EXPECT_EQ(std::memcmp(b, want, sizeof want), 0);
}

TEST(Image, BandAndRadioTables) {
  EXPECT_STREQ(radiotype[0], " HF Ham ( 28- 29 MHz)");
  EXPECT_STREQ(radiotype[2], "VHF Ham (140-190 MHz)");
  EXPECT_STREQ(radiotype[5], "UHF Ham (902-928 MHz)");
  EXPECT_STREQ(radiotype[6], "");
  EXPECT_STREQ(radiotype[7], "");
  EXPECT_STREQ(syntortype[0], "SYNTOR/X");
  EXPECT_STREQ(syntortype[1], "SYNTOR");
  for (int i = 2; i < 6; ++i) EXPECT_STREQ(syntortype[i], "");
}

}  // namespace
}  // namespace modgen
