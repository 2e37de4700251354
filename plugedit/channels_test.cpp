#include "plugedit/channels.h"
#include "plugedit/plug_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace plugedit {
namespace {

Fixed4 mhz(std::string_view text) { return read_fixed4(text).value(); }

TEST(Fixed4Text, ShortestDecimalWithLeadingBlank) {
  const struct {
    std::int64_t units;
    const char* text;
  } cases[] = {
      {1465200, " 146.52"},
      {1460000, " 146"},
      {1465125, " 146.5125"},
      {0, " 0"},
      {5000, " .5"},
      {-538000, "-53.8"},
      {1, " .0001"},
      {10000, " 1"},
      {std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"},
  };
  for (const auto& c : cases) EXPECT_EQ(str_text(Fixed4{c.units}), c.text) << c.units;
}

TEST(Fixed4Read, ReadsLikeTheFrequencyField) {
  const struct {
    const char* text;
    std::int64_t units;
  } cases[] = {
      {"146.520", 1465200},
      {" 146.52 ", 1465200},
      {"1 4 6 . 5 2", 1465200},
      {"", 0},
      {"       ", 0},
      {"147.52x9", 1475200},
      {"1.2.3", 12000},
      {"-5", -50000},
      {"+7", 70000},
      {"1", 10000},
      {".5", 5000},
      {"-", 0},
      {"1.00005", 10000},
      {"1.00015", 10002},
      {"1.000051", 10001},
      {"1.00004999", 10000},
      {"146.5125", 1465125},
      {"922337203685477.5807", INT64_MAX},
  };
  for (const auto& c : cases) {
    const auto v = read_fixed4(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(v->units, c.units) << c.text;
  }
}

TEST(Fixed4Read, TooLargeIsAnOverflowNotAWrap) {
  EXPECT_FALSE(read_fixed4("922337203685477.5808").has_value());
  EXPECT_FALSE(read_fixed4("922337203685477.58075").has_value());  // rounds up past the top
  EXPECT_FALSE(read_fixed4("99999999999999999999999999999999").has_value());
}

TEST(ToneTable, RowsAndOutOfRangeRules) {
  EXPECT_EQ(tone_row(1).name, " csq    ");
  EXPECT_EQ(tone_row(1).receive, "FF DF");
  EXPECT_EQ(tone_row(1).transmit, "FF DF");
  EXPECT_EQ(tone_row(2).name, " 67.0 XZ");
  EXPECT_EQ(tone_row(2).receive, "FD AF");
  EXPECT_EQ(tone_row(2).transmit, "46 BB");
  EXPECT_EQ(tone_row(25).name, "146.2 4B");
  EXPECT_EQ(tone_row(43).name, "254.7 0Z");
  EXPECT_EQ(tone_row(43).receive, "22 83");
  EXPECT_EQ(tone_row(43).transmit, "07 AE");
  for (int row : {0, -1, INT_MIN}) {
    EXPECT_EQ(tone_row(row).name, " ...   ");
    EXPECT_EQ(tone_row(row).receive, "00 00");
    EXPECT_EQ(tone_row(row).transmit, "00 00");
  }
  for (int row : {44, 100, INT_MAX}) EXPECT_EQ(&tone_row(row), &tone_row(1));
  for (int row = 1; row <= kToneRows; ++row) {
    EXPECT_EQ(tone_row(row).name.size(), 8U) << row;
    EXPECT_EQ(tone_row(row).receive.size(), 5U) << row;
    EXPECT_EQ(tone_row(row).transmit.size(), 5U) << row;
  }
}

TEST(TimeOutText, FifteenSecondSteps) {
  const struct {
    int tot;
    const char* text;
  } cases[] = {{0, "  -  "},  {1, "  :15"}, {2, "  :30"}, {3, "  :45"},  {4, " 1:00"}, {5, " 1:15"},
               {31, " 7:45"}, {32, ""},     {-1, ""},     {INT_MAX, ""}, {INT_MIN, ""}};
  for (const auto& c : cases) EXPECT_EQ(tot_text(c.tot), c.text) << c.tot;
  Channel ch;
  ch.TOT = 20;
  EXPECT_EQ(tot_text(ch), " 5:00");
}

TEST(BitsAndHex, DigitsBothWays) {
  const char* digits = "0123456789ABCDEF";
  for (int v = 0; v < 16; ++v) {
    int got = -1;
    const std::string bits = hex_digit_to_bits(digits[v], &got);
    EXPECT_EQ(got, v);
    EXPECT_EQ(bits, to_bits(v, 4));
    EXPECT_EQ(bits_to_hex(bits), std::string(1, digits[v]));
  }
  EXPECT_EQ(hex_digit_to_bits('C'), "1100");
  EXPECT_EQ(bits_to_hex("01011111"), "5F");
  EXPECT_EQ(bits_to_hex("1110"), "E");
  EXPECT_EQ(bits_to_hex("111"), "");  // partial group dropped
  EXPECT_EQ(bits_to_hex("000111"), "1");
  for (char c : {'a', 'G', ' ', '\0', '-'}) {
    int value = 7;
    EXPECT_EQ(hex_digit_to_bits(c, &value), "") << int(c);
    EXPECT_EQ(value, 7);
  }
  EXPECT_EQ(to_bits(153, 10), "0010011001");
  EXPECT_EQ(to_bits(-1, 6), "111111");
}

TEST(ScanModeUpdate, PriorityAndScanModes) {
  Channel ch;
  ch.P1 = 5;
  EXPECT_EQ(scan_mode_update(ch), 0);
  EXPECT_EQ(ch.ScanList[4], '0');
  EXPECT_EQ(ch.ScanList.find('0', 5), std::string::npos);
  EXPECT_EQ(ch.ScanMode, 1);

  ch.P2 = 7;
  EXPECT_EQ(scan_mode_update(ch), 0);
  EXPECT_EQ(ch.ScanList[6], '0');
  EXPECT_EQ(ch.ScanMode, 0);

  ch.P1 = 0;  // P1 back to 0 clears P2; the list keeps its marks
  EXPECT_EQ(scan_mode_update(ch), 0);
  EXPECT_EQ(ch.P2, 0);
  EXPECT_EQ(ch.ScanMode, 3);

  Channel none;
  none.P2 = 9;
  EXPECT_EQ(scan_mode_update(none), 0);
  EXPECT_EQ(none.P2, 0);
  EXPECT_EQ(none.ScanMode, 2);
  EXPECT_EQ(none.ScanList, std::string(32, '1'));
}

TEST(ScanModeUpdate, PriorityOutsideTheListIsATrappedError) {
  Channel ch;
  ch.P1 = 33;
  EXPECT_EQ(scan_mode_update(ch), 5);
  EXPECT_EQ(ch.ScanList, std::string(32, '1'));
  EXPECT_EQ(ch.ScanMode, 1);
  ch.ScanList = "1";  // a short list is indexed safely too
  ch.P1 = 1;
  ch.P2 = 2;
  EXPECT_EQ(scan_mode_update(ch), 5);
  EXPECT_EQ(ch.ScanList, "0");
  EXPECT_EQ(ch.ScanMode, 0);
}

TEST(ImageCells, ResetValuesAndAccess) {
  Image img;
  for (int i = 1; i <= kImageCells; ++i) ASSERT_EQ(img.cell(i), "FF") << i;
  img.set_byte(1, 0x0A);
  EXPECT_EQ(img.cell(1), "0A");
  EXPECT_EQ(img.byte(1), 0x0A);
  img.set_cell(512, Cell{'G', '1'});
  EXPECT_FALSE(img.byte(512).has_value());
  EXPECT_EQ(cell_index(1, 0), 1);
  EXPECT_EQ(cell_index(2, 0), 17);
  EXPECT_EQ(cell_index(32, 15), 512);
  EXPECT_THROW((void)img.cell(0), std::out_of_range);
  EXPECT_THROW((void)img.cell(513), std::out_of_range);
  ChannelTable t;
  EXPECT_THROW((void)t[33], std::out_of_range);
  EXPECT_THROW((void)t[0], std::out_of_range);
}

TEST(TableReset, EveryChannelAndCellBack) {
  reset_plug_data();
  PlugData& d = plug_data();
  d.table[7].RcvFreq = mhz("146.52");
  d.table[7].ScanList[2] = '0';
  d.table[32].Ref = 6250;
  d.image.set_byte(100, 0);
  table_reset();
  EXPECT_EQ(d.table, ChannelTable{});
  EXPECT_EQ(d.image, Image{});
  const Channel& c = d.table[7];
  EXPECT_EQ(c.RcvFreq.units, 0);
  EXPECT_EQ(c.RcvPL, 1);
  EXPECT_EQ(c.XmtPL, 1);
  EXPECT_EQ(c.ScanList, std::string(32, '1'));
  EXPECT_EQ(c.ScanMode, 2);
  EXPECT_EQ(c.Ref, 5000);
}

// ---------------------------------------------------------------------------
// Frequency split

TEST(FrequencySplit, WorkedValues) {
  const struct {
    const char* f;
    int P, A;
    const char* code;
  } cases[] = {
      {"146.52", 153, 2, "10"},    // transmit half of the example record
      {"200.42", 207, 5, "01"},    // 146.52 + 53.9 receive
      {"146.49", 91, 63, "10"},    // M = 155 x 63: A is 63, never 0
      {"146.5125", 153, 2, "01"},  // 6.25 kHz raster: D = 5, written as 146.51
      {"146.534", 152, 3, "00"},   // D = 9.3333: written as 146.52
  };
  for (const auto& c : cases) {
    const FrequencySplit s = split_frequency(mhz(c.f));
    EXPECT_TRUE(s.found) << c.f;
    EXPECT_EQ(s.P, c.P) << c.f;
    EXPECT_EQ(s.A, c.A) << c.f;
    EXPECT_EQ(s.code, c.code) << c.f;
    EXPECT_EQ(s.bits, to_bits(c.P, 10) + to_bits(c.A, 6) + c.code) << c.f;
  }
  EXPECT_EQ(split_receive(mhz("146.52")).bits, split_frequency(mhz("200.42")).bits);
}

// N = 3M + r, M = 63P + 64A, the synthesizer running at N x 5 kHz.
std::int64_t divide_number(const FrequencySplit& s) {
  return 3 * (63 * static_cast<std::int64_t>(s.P) + 64 * s.A) + s.residue();
}

TEST(FrequencySplit, EveryFiveKilohertzChannelComesBackExactly) {
  for (std::int64_t u = 1360000; u <= 1740000; u += 50) {
    const FrequencySplit tx = split_frequency(Fixed4{u});
    ASSERT_TRUE(tx.found) << u;
    ASSERT_GE(tx.A, 1);
    ASSERT_LE(tx.A, 63);
    ASSERT_EQ(divide_number(tx) * 50, u) << u;
    const FrequencySplit rx = split_receive(Fixed4{u});
    ASSERT_TRUE(rx.found) << u;
    ASSERT_EQ(divide_number(rx) * 50, u + kReceiveOffset.units) << u;
  }
}

TEST(FrequencySplit, OffRasterFollowsTheResidueRule) {
  // 7.5 kHz above a multiple of 15 kHz: 2.5 kHz lower; 2.5 kHz above: 2.5
  // kHz lower; 14 kHz above: 14 kHz lower.
  const std::int64_t base = 1465200;  // 146.52 = 9768 x 15 kHz
  EXPECT_EQ(divide_number(split_frequency(Fixed4{base + 75})) * 50, base + 50);
  EXPECT_EQ(divide_number(split_frequency(Fixed4{base + 25})) * 50, base);
  EXPECT_EQ(divide_number(split_frequency(Fixed4{base + 140})) * 50, base);
}

TEST(FrequencySplit, CountsThatDoNotFitGiveAllOnes) {
  // The largest pair, P = 1023 and A = 63, is M = 68481.
  const FrequencySplit top = split_frequency(mhz("1027.2195"));
  EXPECT_TRUE(top.found);
  EXPECT_EQ(top.P, 1023);
  EXPECT_EQ(top.A, 63);
  // M = 68480 would need P = 1024.
  const FrequencySplit over = split_frequency(mhz("1027.212"));
  EXPECT_FALSE(over.found);
  EXPECT_EQ(over.bits, std::string(16, '1') + "11");
  for (std::int64_t u : {std::int64_t{1}, std::int64_t{100}, INT64_MAX, INT64_MIN, std::int64_t{0}}) {
    const FrequencySplit s = split_frequency(Fixed4{u});
    EXPECT_FALSE(s.found) << u;
    EXPECT_EQ(s.bits.substr(0, 16), std::string(16, '1')) << u;
    EXPECT_EQ(s.bits.size(), 18U) << u;
  }
  EXPECT_FALSE(split_receive(Fixed4{INT64_MAX}).found);
  EXPECT_EQ(split_receive(Fixed4{INT64_MAX}).bits.size(), 18U);
}

}  // namespace
}  // namespace plugedit
