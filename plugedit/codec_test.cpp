/*
 * Checks encode and decode against literal record bytes and against each other. A record is
 * handled as 47 characters of text, sixteen two-digit cells with blanks between, so a test can
 * pick out bytes by position. The encode tests fill a ChannelTable, run encode and look at the
 * image and at what happened to the table; the decode tests start from hand-written records or
 * from an image just encoded. Two tests go through the shared state of plug_data() and reset it
 * first; the others work on local tables and images.
 */
#include "plugedit/codec.h"
#include "plugedit/plug_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace plugedit {
namespace {

// Fixed4 counts units of 0.0001 MHz, so "146.5125" gives 1465125 units. value() throws on text
// that cannot be read, so a bad literal fails the test instead of passing as zero.
Fixed4 mhz(std::string_view text) { return read_fixed4(text).value(); }

// Record bytes of channel n as "FF FF ... 25".
std::string record(const Image& img, int n) {
  // Byte b starts at character 3 x b. The tests rely on this: substr(27, 5) is bytes 9-10 and
  // substr(33) is bytes 11 to 15.
  std::string out;
  for (int b = 0; b < kRecordBytes; ++b) {
    if (b) out += ' ';
    out += img.cell(cell_index(n, b));
  }
  return out;
}

void set_record(Image& img, int n, std::string_view bytes) {
  // 16 cells of two digits and 15 blanks make 47. A failed ASSERT only leaves this helper, so the
  // calling test goes on with the image unchanged.
  ASSERT_EQ(bytes.size(), 47U);
  for (int b = 0; b < kRecordBytes; ++b) {
    img.set_cell(cell_index(n, b), Cell{bytes[3 * b], bytes[3 * b + 1]});
  }
}

Channel simplex(const char* f) {
  // Every field but the two frequencies keeps its default: tone row 1, timer 0, an empty scan list
  // and no priorities.
  Channel ch;
  ch.RcvFreq = mhz(f);
  ch.XmtFreq = mhz(f);
  return ch;
}

// Encodes one channel (as channel n of an otherwise reset table) and returns
// its record.
std::string encode_one(const Channel& ch, int n = 1, int* err = nullptr) {
  ChannelTable t;
  Image img;
  // encode may alter Ref, P1 and P2, so it works on a copy and the caller's channel stays as it
  // was.
  t[n] = ch;
  const int e = encode(t, img);
  if (err) *err = e;
  return record(img, n);
}

// ---------------------------------------------------------------------------
// Encode

TEST(Encode, ExampleRecord) {
  Channel ch = simplex("146.52");
  // The timer is stored inverted in the top five bits of byte 8, over three set bits: (31 - 20) x
  // 8 + 7 = 95, which is 5Fh.
  ch.TOT = 20;
  // Transmit digits are the first ones of bytes 11-15: E 2 6 4 2. 2642h is ten bits of P = 153 and
  // six bits of A = 2, so M = 63 x 153 + 64 x 2 = 9767. Three steps per M and the three of code
  // "10" at the end of E give 29304 steps of 5 kHz, 146.52 MHz.
  const char* expected = "FF FF FF FF FF DF FF DF 5F 80 80 E1 23 63 4C 25";
  EXPECT_EQ(encode_one(ch, 1), expected);
  EXPECT_EQ(encode_one(ch, 32), expected);

  // The record must not depend on the channel's place, and the 31 channels left at their defaults
  // must come out as an untouched record.
  ChannelTable t;
  Image img;
  t[17] = ch;
  ASSERT_EQ(encode(t, img), 0);
  for (int n = 1; n <= kChannels; ++n) {
    if (n != 17) {
      EXPECT_EQ(record(img, n), record(Image{}, 1)) << n;
    }
  }
  EXPECT_EQ(record(img, 17), expected);
}

TEST(Encode, ResetTableGivesAllFFAndShowsEveryChannel) {
  reset_plug_data();
  PlugData& d = plug_data();
  // The image is filled with zeros first, so the comparison with a fresh image proves that all 512
  // cells were written, not merely left alone.
  for (int i = 1; i <= kImageCells; ++i) d.image.set_byte(i, 0x00);
  std::vector<std::string> shown;
  // This overload takes only the callback and works on the table and image of plug_data().
  ASSERT_EQ(encode([&](int n) { shown.push_back(encode_progress_text(n)); }), 0);
  EXPECT_EQ(d.image, Image{});
  ASSERT_EQ(shown.size(), 32U);
  EXPECT_EQ(shown.front(), "1");
  EXPECT_EQ(shown[8], "9");
  EXPECT_EQ(shown.back(), "32");
}

TEST(Encode, RangeBitsFollowTheBandLimit) {
  // Byte 11: transmit nibble "11"/"01" + code, receive nibble "00"/"10" + code.
  const struct {
    const char* f;
    const char* tx_range;
    const char* rx_range;
  } cases[] = {
      {"146.52", "11", "00"}, {"162", "11", "00"}, {"162.005", "01", "10"}, {"170", "01", "10"}};
  // Characters 33 and 34 are the two digits of byte 11. The limit is inclusive: 162 still gets the
  // lower range bits, and 162.005, one step on, gets the upper ones.
  for (const auto& c : cases) {
    const std::string rec = encode_one(simplex(c.f));
    EXPECT_EQ(hex_digit_to_bits(rec[33]).substr(0, 2), c.tx_range) << c.f;
    EXPECT_EQ(hex_digit_to_bits(rec[34]).substr(0, 2), c.rx_range) << c.f;
  }
  // The limit is the caller's constant.
  ChannelTable t;
  Image img;
  t[1] = simplex("146.52");
  // With the limit at 140, 146.52 falls in the upper range. Against the usual E1 only the two
  // leading bits of each digit change: 1110 becomes 0110 and 0001 becomes 1001.
  ASSERT_EQ(encode(t, img, {}, mhz("140")), 0);
  EXPECT_EQ(img.cell(cell_index(1, 11)), "69");  // "01"+"10", "10"+"01"
}

TEST(Encode, FineCountIsNeverZeroAndOffRasterIsReduced) {
  // 146.49: M = 155 x 63 gives A = 63, P = 91: transmit nibbles E 1 6 F F.
  const std::string rec = encode_one(simplex("146.49"));
  // M = 9765 is a multiple of 63, and A is written as 63 in place of 0 while P drops to match: 63
  // x 91 + 64 x 63 = 9765. Three steps per M plus the three of code "10" are 29298 steps, 146.49
  // MHz.
  std::string tx;
  for (int b = 11; b <= 15; ++b) tx += rec[3 * b];
  EXPECT_EQ(tx, "E16FF");

  // Off the 5 kHz raster: the transmit word names a nearby 5 kHz channel.
  ChannelTable t;
  // 9767 x 15 kHz is 146.505 MHz, leaving 7.5 kHz. Code "01" stands for one 5 kHz step, so the
  // record is that of 146.51.
  t[1] = simplex("146.5125");
  // 9768 x 15 kHz is 146.52 MHz, leaving 14 kHz. Code "00" adds no step, so this one reads back as
  // 146.52.
  t[2] = simplex("146.534");
  Image img;
  ASSERT_EQ(encode(t, img), 0);
  EXPECT_EQ(record(img, 1), encode_one(simplex("146.51")));  // D = 5, code "01"
  ChannelTable back;
  decode(img, back);
  EXPECT_EQ(back[1].XmtFreq, mhz("146.51"));
  EXPECT_EQ(back[2].XmtFreq, mhz("146.52"));  // D = 9.3333, code "00"
  EXPECT_EQ(img.cell(cell_index(2, 11))[0], 'C');
}

TEST(Encode, ScanListBitsChannelOneIsBitSevenOfByteZero) {
  const struct {
    int channel;
    const char* bytes;
  } cases[] = {{1, "7F FF FF FF"}, {3, "DF FF FF FF"}, {9, "FF 7F FF FF"}, {32, "FF FF FF FE"}};
  for (const auto& c : cases) {
    Channel ch = simplex("146.52");
    // A scanned channel is a '0' in the list and a cleared bit in the record. Channel 3 clears bit
    // 5 of byte 0, giving DF, and channel 9 starts byte 1.
    ch.ScanList[c.channel - 1] = '0';
    EXPECT_EQ(encode_one(ch).substr(0, 11), c.bytes) << c.channel;
  }
}

TEST(Encode, ScanTypeAndPriorities) {
  const struct {
    const char* what;
    bool listed;  // channel 5 in the list
    int p1, p2;
    // The top two bits of byte 9 give the scan type: 10 none, 11 without priority, 01 single, 00
    // dual. The low five bits hold P2 - 1, and those of byte 10 hold P1 - 1 under a set bit 7, so
    // P1 = 5 and P2 = 7 give 06 84.
    const char* b9_b10;
    // What encode leaves in the table. A P2 without P1 is not written to the record but stays in
    // the table, whereas an empty list clears both priorities.
    int p1_after, p2_after;
  } cases[] = {
      {"no list", false, 0, 0, "80 80", 0, 0},
      {"list, no priority", true, 0, 0, "C0 80", 0, 0},
      {"single priority", true, 5, 0, "40 84", 5, 0},
      {"dual priority", true, 5, 7, "06 84", 5, 7},
      {"P2 without P1", true, 0, 7, "C0 80", 0, 7},
      {"highest channels", true, 32, 32, "1F 9F", 32, 32},
      {"all-1 list clears priorities", false, 5, 7, "80 80", 0, 0},
  };
  for (const auto& c : cases) {
    ChannelTable t;
    Image img;
    t[2] = simplex("146.52");
    if (c.listed) t[2].ScanList[4] = '0';
    t[2].P1 = c.p1;
    t[2].P2 = c.p2;
    ASSERT_EQ(encode(t, img), 0) << c.what;
    EXPECT_EQ(record(img, 2).substr(27, 5), c.b9_b10) << c.what;
    EXPECT_EQ(t[2].P1, c.p1_after) << c.what;
    EXPECT_EQ(t[2].P2, c.p2_after) << c.what;
  }
}

TEST(Encode, TimerAndTones) {
  const struct {
    int tot, rcv_pl, xmt_pl;
    // Bytes 4-5 carry the transmit tone, bytes 6-7 the receive tone and byte 8 the timer. In these
    // cases 0 and -3 give zeros, while 44 and INT_MAX give the same FF DF as row 1.
    const char* bytes4_8;
  } cases[] = {
      {0, 1, 1, "FF DF FF DF FF"},         {31, 1, 1, "FF DF FF DF 07"}, {20, 2, 3, "1C BB FD AF 5F"},
      {20, 43, 43, "07 AE 22 83 5F"},      {20, 0, 0, "00 00 00 00 5F"}, {20, 44, 44, "FF DF FF DF 5F"},
      {20, -3, INT_MAX, "FF DF 00 00 5F"},
  };
  for (const auto& c : cases) {
    Channel ch = simplex("146.52");
    ch.TOT = c.tot;
    ch.RcvPL = c.rcv_pl;
    ch.XmtPL = c.xmt_pl;
    // Five bytes from byte 4: they start at character 12 and take 5 x 3 - 1 = 14 characters.
    EXPECT_EQ(encode_one(ch).substr(12, 14), c.bytes4_8) << c.tot << " " << c.rcv_pl << " " << c.xmt_pl;
  }
}

TEST(Encode, EmptyChannelOverrides) {
  Channel tx_only;
  tx_only.XmtFreq = mhz("146.52");
  tx_only.TOT = 20;
  tx_only.RcvPL = tx_only.XmtPL = 2;
  tx_only.ScanList[2] = '0';
  tx_only.P1 = 3;
  // Transmit nibbles written, receive nibbles F; tones, bytes 9-10 FFh; timer kept.
  EXPECT_EQ(encode_one(tx_only), "DF FF FF FF FF FF FF FF 5F FF FF EF 2F 6F 4F 2F");

  // With neither frequency set the timer byte goes out as FF too, although TOT is 20. The
  // scan-list bytes are still written, hence the DF.
  Channel blank;
  blank.TOT = 20;
  blank.ScanList[2] = '0';
  EXPECT_EQ(encode_one(blank), "DF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");

  // A receive frequency alone is enough for tones, timer and scan bytes to be written as usual.
  // Only the transmit digits, the first of each of bytes 11-15, become F.
  Channel rx_only;
  rx_only.RcvFreq = mhz("146.52");
  rx_only.TOT = 20;
  EXPECT_EQ(encode_one(rx_only), "FF FF FF FF FF DF FF DF 5F 80 80 F1 F3 F3 FC F5");
}

TEST(Encode, RefBecomesFiveKilohertzWhereAFrequencyIsWritten) {
  ChannelTable t;
  Image img;
  t[1] = simplex("146.52");
  t[1].Ref = 6250;
  t[2].Ref = 6250;  // empty: untouched
  // A transmit frequency alone also counts as written, so this Ref is set back to 5000 as well.
  t[3].XmtFreq = mhz("146.52");
  t[3].Ref = 6250;
  ASSERT_EQ(encode(t, img), 0);
  EXPECT_EQ(t[1].Ref, 5000);
  EXPECT_EQ(t[2].Ref, 6250);
  EXPECT_EQ(t[3].Ref, 5000);
}

TEST(Encode, BytesThatDoNotFitAreTrappedAndKeepTheCell) {
  // The values just outside 0-31 miss the byte range on either side: 32 gives (31 - 32) x 8 + 7 =
  // -1, and -1 gives 263. The ends of int check that the arithmetic itself copes.
  for (int tot : {32, -1, INT_MAX, INT_MIN}) {
    ChannelTable t;
    Image img;
    // A mark that encode would not produce here, so the record shows whether the cell was really
    // left alone.
    img.set_byte(cell_index(1, 8), 0xAB);
    t[1] = simplex("146.52");
    t[1].TOT = tot;
    EXPECT_EQ(encode(t, img), 5) << tot;
    EXPECT_EQ(record(img, 1), "FF FF FF FF FF DF FF DF AB 80 80 E1 23 63 4C 25") << tot;
  }
  ChannelTable t;
  Image img;
  t[1] = simplex("146.52");
  t[1].ScanList[0] = '0';
  // P1 - 1 = 199 on top of 80h is 327, too large for a byte. P2 spoils byte 9 in the same way, so
  // both cells keep the FF of the fresh image.
  t[1].P1 = 200;
  t[1].P2 = INT_MAX;
  EXPECT_EQ(encode(t, img), 5);
  EXPECT_EQ(record(img, 1).substr(27, 5), "FF FF");
  // The next channel is still written.
  t[2] = simplex("146.52");
  // Channel 1 still fails, and its code must be returned even though channel 2 is encoded after it
  // without error.
  EXPECT_EQ(encode(t, img), 5);
  EXPECT_EQ(record(img, 2).substr(33), "E1 23 63 4C 25");
}

TEST(Encode, AbsurdFrequenciesAreWrittenAsNoFrequency) {
  // 999.999 MHz needs a coarse count above 1023.
  ChannelTable t;
  Image img;
  t[1] = simplex("999.999");
  t[1].Ref = 6250;
  // The receive side adds 53.9 MHz before dividing, so the largest value checks that this sum does
  // no harm.
  t[2].RcvFreq = Fixed4{INT64_MAX};
  t[2].XmtFreq = Fixed4{INT64_MAX};
  ASSERT_EQ(encode(t, img), 0);
  // No frequency pair was found, so Ref is not rewritten.
  EXPECT_EQ(t[1].Ref, 6250);
  EXPECT_EQ(record(img, 1).substr(36), "FF FF FF FF");
  ChannelTable back;
  decode(img, back);
  EXPECT_EQ(back[1].XmtFreq.units, 0);
  EXPECT_EQ(back[1].RcvFreq.units, 0);
  EXPECT_EQ(back[2].XmtFreq.units, 0);
  EXPECT_EQ(back[2].RcvFreq.units, 0);
}

// ---------------------------------------------------------------------------
// Decode

TEST(Decode, EncodedChannelComesBack) {
  Channel ch = simplex("146.52");
  ch.RcvPL = 2;
  ch.XmtPL = 3;
  ch.TOT = 20;
  ch.ScanList[0] = '0';  // channel 1 in its own list
  ChannelTable t;
  Image img;
  t[1] = ch;
  ASSERT_EQ(encode(t, img), 0);
  const Image before = img;
  ChannelTable back;
  decode(img, back);
  EXPECT_EQ(img, before);
  Channel expected = ch;
  // ScanMode has no field of its own in the record. decode derives 3 from type bits "11" together
  // with a list that is not empty.
  expected.ScanMode = 3;
  EXPECT_EQ(back[1], expected);
  EXPECT_EQ(back[1].Ref, 5000);
  EXPECT_EQ(back[1].Sqch, 0);
  EXPECT_EQ(back[1].Tback, 0);
}

TEST(Decode, WholeTableRoundTrip) {
  ChannelTable t;
  // Channel 32 stays empty, so the comparison at the end covers an empty record too.
  for (int n = 1; n <= 31; ++n) {
    Channel& c = t[n];
    c.RcvFreq = Fixed4{1360000 + 12350 * n};  // 136 to 174 MHz, on the raster
    c.XmtFreq = Fixed4{1740000 - 11700 * n};
    c.RcvPL = n % kToneRows + 1;
    c.XmtPL = (7 * n) % kToneRows + 1;
    c.TOT = n % 32;
    // Only combinations the record can hold are built. Channels divisible by 3 have an empty list
    // and get no priorities, since encode would clear them; n % 6 == 1 implies n % 3 == 1, so P2
    // never stands without P1.
    if (n % 3 != 0) c.ScanList[static_cast<std::size_t>((5 * n) % 32)] = '0';
    if (n % 3 == 1) c.P1 = (n * 11) % 32 + 1;
    if (n % 6 == 1) c.P2 = (n * 13) % 32 + 1;
    (void)scan_mode_update(c);
  }
  // encode writes into the table it is given, so it gets a copy and t remains the reference.
  ChannelTable copy = t;
  Image img;
  ASSERT_EQ(encode(copy, img), 0);
  ChannelTable back;
  decode(img, back);
  for (int n = 1; n <= kChannels; ++n) EXPECT_EQ(back[n], t[n]) << "channel " << n;
}

TEST(Decode, EveryFiveKilohertzChannelBothWays) {
  std::vector<std::int64_t> freqs;
  for (std::int64_t u = 1360000; u <= 1740000; u += 50) freqs.push_back(u);
  for (std::size_t i = 0; i < freqs.size(); i += kChannels) {
    ChannelTable t;
    // Receive frequencies run upwards and transmit frequencies downwards through the same list, so
    // each channel pairs two different values. The last image is only partly filled; its other
    // channels stay at zero and are compared as well.
    for (int n = 1; n <= kChannels && i + n - 1 < freqs.size(); ++n) {
      t[n].RcvFreq = Fixed4{freqs[i + n - 1]};
      t[n].XmtFreq = Fixed4{freqs[freqs.size() - i - n]};
    }
    Image img;
    ChannelTable work = t;
    ASSERT_EQ(encode(work, img), 0);
    ChannelTable back;
    decode(img, back);
    for (int n = 1; n <= kChannels; ++n) {
      ASSERT_EQ(back[n].RcvFreq, t[n].RcvFreq) << n;
      ASSERT_EQ(back[n].XmtFreq, t[n].XmtFreq) << n;
    }
  }
}

// frequency_keeps says of every 5 kHz frequency, both ways, what a save and
// a load do to it; the edges lie near 0, at 437.62 MHz (receive) and at
// 491.52 MHz (transmit), where the radio's 16-bit word wraps.
TEST(Decode, FrequencyKeepsMatchesTheRoundTrip) {
  // 5 kHz steps where the edges lie, and 1 MHz steps over the long stretches between them to keep
  // the run short.
  std::vector<std::int64_t> freqs;
  for (std::int64_t u = -5000; u <= 700000; u += 50) freqs.push_back(u);
  // The signed word ends at 32767, and 32768 x 15 kHz is 491.52 MHz. The receive edge lies 53.9
  // MHz lower, at 437.62 MHz, and this range covers both.
  for (std::int64_t u = 4300000; u <= 5000000; u += 50) freqs.push_back(u);
  for (std::int64_t u = 700000; u <= 12000000; u += 10000) freqs.push_back(u);
  for (bool receive : {true, false}) {
    for (std::size_t i = 0; i < freqs.size(); i += kChannels) {
      ChannelTable t;
      for (int n = 1; n <= kChannels && i + n - 1 < freqs.size(); ++n)
        (receive ? t[n].RcvFreq : t[n].XmtFreq) = Fixed4{freqs[i + n - 1]};
      Image img;
      ChannelTable work = t;
      ASSERT_EQ(encode(work, img), 0);
      ChannelTable back;
      decode(img, back);
      for (int n = 1; n <= kChannels && i + n - 1 < freqs.size(); ++n) {
        const Fixed4 f = receive ? t[n].RcvFreq : t[n].XmtFreq;
        const Fixed4 b = receive ? back[n].RcvFreq : back[n].XmtFreq;
        // Equality is tested both ways: a frequency that is accepted must come back unchanged, and
        // one that is refused must really come back different.
        ASSERT_EQ(frequency_keeps(f, receive), b == f)
            << (receive ? "receive " : "transmit ") << f.units << " reads back " << b.units;
      }
    }
  }
}

TEST(Decode, SixPointTwoFiveKilohertzReference) {
  // 146.5125 both ways at 6.25 kHz: transmit 23442 steps (M 7814, r 0),
  // receive 200.4125 MHz = 32066 steps (M 10688, r 2).
  Image img;
  // 5Ch is 01011 1 00: timer 31 - 11 = 20, tones on, and both reference bits clear for 6.25 kHz.
  set_record(img, 1, "FF FF FF FF FF DF FF DF 5C 80 80 C3 12 E0 82 29");
  ChannelTable t;
  decode(img, t);
  EXPECT_EQ(t[1].XmtFreq, mhz("146.5125"));
  EXPECT_EQ(t[1].RcvFreq, mhz("146.5125"));
  EXPECT_EQ(t[1].Ref, 6250);
  EXPECT_EQ(t[1].TOT, 20);
  EXPECT_EQ(t[1].XmtPL, 1);
  EXPECT_EQ(t[1].RcvPL, 1);

  // The same nibbles under each reference pair: 5 kHz reads the steps as
  // 5 kHz steps, and the mixed patterns switch one direction each.
  const std::int64_t tx5 = 23442 * 50;           // 117.21 MHz
  const std::int64_t rx5 = 32066 * 50 - 539000;  // 106.43 MHz
  const struct {
    const char* timer;
    std::int64_t tx, rx;
    // Ref is a single field for both directions and reads 6250 as soon as one of them uses that
    // reference.
    int ref;
  } cases[] = {
      {"5F", tx5, rx5, 5000},
      {"5C", 1465125, 1465125, 6250},
      {"5E", tx5, 1465125, 6250},  // "10": receive 6.25 kHz, transmit 5 kHz
      {"5D", 1465125, rx5, 6250},  // "01": receive 5 kHz, transmit 6.25 kHz
  };
  for (const auto& c : cases) {
    std::string rec = "FF FF FF FF FF DF FF DF 5C 80 80 C3 12 E0 82 29";
    // Byte 8 starts at character 24. Only its reference bits differ between the cases, so the
    // timer and tone bits stay the same.
    rec.replace(24, 2, c.timer);
    set_record(img, 1, rec);
    ChannelTable r;
    decode(img, r);
    EXPECT_EQ(r[1].XmtFreq.units, c.tx) << c.timer;
    EXPECT_EQ(r[1].RcvFreq.units, c.rx) << c.timer;
    EXPECT_EQ(r[1].Ref, c.ref) << c.timer;
  }
}

TEST(Decode, HalfwayResultsRoundByDirection) {
  // 146.51875: receive 32067 steps (M 10689, r 0), transmit 23443 (M 7814,
  // r 1). The receive offset is a shade above 53.9 and rounds the half
  // down; the transmit half rounds away from zero.
  Image img;
  set_record(img, 1, "FF FF FF FF FF DF FF DF 5C 80 80 D0 11 EF 8E 2A");
  ChannelTable t;
  decode(img, t);
  // 32067 x 6.25 kHz is 200.41875 MHz; less 53.9000015 that is 146.5187485, just under the half,
  // so the fourth decimal stays 7.
  EXPECT_EQ(t[1].RcvFreq, mhz("146.5187"));
  EXPECT_EQ(t[1].XmtFreq, mhz("146.5188"));
}

TEST(Decode, TimerByteFields) {
  Image img;
  // 5Bh: bit 2 clear turns both tones off whatever bytes 4-7 hold.
  set_record(img, 1, "FF FF FF FF 46 BB FD AF 5B 80 80 E1 23 63 4C 25");
  // Same tones with tones on.
  set_record(img, 2, "FF FF FF FF 46 BB FD AF 5F 80 80 E1 23 63 4C 25");
  // Tone words that are in no row give row 1.
  set_record(img, 3, "FF FF FF FF FF FF 12 34 FF 80 80 E1 23 63 4C 25");
  ChannelTable t;
  decode(img, t);
  // 5Bh is 01011 0 11. The clear middle bit overrides the tone words, while the timer of 20 and
  // the 5 kHz reference are read as usual.
  EXPECT_EQ(t[1].XmtPL, 0);
  EXPECT_EQ(t[1].RcvPL, 0);
  EXPECT_EQ(t[1].TOT, 20);
  EXPECT_EQ(t[1].Ref, 5000);
  EXPECT_EQ(t[2].XmtPL, 2);
  EXPECT_EQ(t[2].RcvPL, 2);
  EXPECT_EQ(t[3].XmtPL, 1);
  EXPECT_EQ(t[3].RcvPL, 1);
  EXPECT_EQ(t[3].TOT, 0);
}

TEST(Decode, EmptyAndUnprogrammedChannels) {
  Image img;
  // Records 1 and 2 are filled in everywhere but in bytes 11-12, so any field taken from a skipped
  // channel would show up in the comparison.
  set_record(img, 1, "00 00 00 00 46 BB FD AF 5F 06 84 FF FF 63 4C 25");
  set_record(img, 2, "00 00 00 00 46 BB FD AF 5F 06 84 00 00 63 4C 25");
  // Byte 8 is 00 here while the frequency bytes are valid: the tones are taken, but frequencies,
  // list, priorities and timer must stay at their defaults.
  set_record(img, 3, "00 00 00 00 46 BB FD AF 00 06 84 E1 23 63 4C 25");
  ChannelTable t;
  t[1].TOT = 9;  // skipped channels keep what they hold
  decode(img, t);
  Channel kept;
  kept.TOT = 9;
  EXPECT_EQ(t[1], kept);
  EXPECT_EQ(t[2], Channel{});
  Channel tones_only;
  tones_only.XmtPL = 2;
  tones_only.RcvPL = 2;
  EXPECT_EQ(t[3], tones_only);
}

TEST(Decode, ScanTypeTalkbackSquelchAndPriorities) {
  const struct {
    const char* b9_b10;
    int scan_mode, p1, p2, tback, sqch;
  } cases[] = {
      {"80 84", 2, 0, 0, 0, 0},  // no scan: priority fields are not read
      {"C0 84", 2, 0, 0, 0, 0},  // non-priority scan, but the list is empty
      {"40 84", 1, 5, 0, 0, 0}, {"06 84", 0, 5, 7, 0, 0},
      {"A0 C0", 2, 0, 0, 1, 1}, {"1F 9F", 0, 32, 32, 0, 0},
  };
  for (const auto& c : cases) {
    std::string rec = "FF FF FF FF FF DF FF DF 5F 80 80 E1 23 63 4C 25";
    rec.replace(27, 5, c.b9_b10);
    Image img;
    set_record(img, 1, rec);
    ChannelTable t;
    decode(img, t);
    EXPECT_EQ(t[1].ScanMode, c.scan_mode) << c.b9_b10;
    EXPECT_EQ(t[1].P1, c.p1) << c.b9_b10;
    EXPECT_EQ(t[1].P2, c.p2) << c.b9_b10;
    EXPECT_EQ(t[1].Tback, c.tback) << c.b9_b10;
    EXPECT_EQ(t[1].Sqch, c.sqch) << c.b9_b10;
    // The scan bytes of the record are all FF, so any '0' in the list was put there by decode,
    // which marks the priority channels as scanned.
    std::string list(32, '1');
    if (c.p1) list[static_cast<std::size_t>(c.p1 - 1)] = '0';
    if (c.p2) list[static_cast<std::size_t>(c.p2 - 1)] = '0';
    EXPECT_EQ(t[1].ScanList, list) << c.b9_b10;
  }
}

TEST(Decode, ScanListBytesInOrder) {
  Image img;
  set_record(img, 1, "7F FF DF FE FF DF FF DF 5F C0 80 E1 23 63 4C 25");
  ChannelTable t;
  decode(img, t);
  std::string list(32, '1');
  // Byte 2 is DF, its third bit clear: 16 + 3 is channel 19, index 18. 7F and FE are channels 1
  // and 32.
  list[0] = list[18] = list[31] = '0';
  EXPECT_EQ(t[1].ScanList, list);
  EXPECT_EQ(t[1].ScanMode, 3);
}

TEST(Decode, SignedSixteenBitWordWraps) {
  // Transmit P 1023, A 62: 68417 wraps to 2881 -> 3 x 2881 / 200 MHz.
  // Receive P 600, A 0: 37800 wraps negative and leaves the frequency alone.
  // A receive word that lies below the offset gives a negative frequency.
  Image img;
  // The transmit digits C F F F E give ten ones for P and 111110 for A. The receive digits 0 9 6 0
  // 0 give P = 600 and A = 0.
  set_record(img, 1, "FF FF FF FF FF DF FF DF 5F 80 80 C0 F9 F6 F0 E0");
  // The receive digits 0 0 0 0 1 are P = 0 and A = 1: M = 64, or 192 steps of 5 kHz.
  set_record(img, 2, "FF FF FF FF FF DF FF DF 5F 80 80 C0 F0 F0 F0 E1");
  ChannelTable t;
  decode(img, t);
  EXPECT_EQ(t[1].XmtFreq, mhz("43.215"));
  EXPECT_EQ(t[1].RcvFreq.units, 0);
  EXPECT_EQ(t[2].RcvFreq, mhz("-52.94"));  // 192 steps: 0.96 - 53.9000015
}

TEST(Decode, ForeignCharactersInCellsGiveDefinedFields) {
  Image img;
  for (int b = 0; b < kRecordBytes; ++b) img.set_cell(cell_index(1, b), Cell{'Z', 'z'});
  set_record(img, 2, "FF FF FF FF FF DF FF DF 5F 80 80 E1 23 63 4C 25");
  img.set_cell(cell_index(2, 1), Cell{'?', '?'});  // a shortened scan list
  img.set_cell(cell_index(2, 9), Cell{'4', '-'});
  img.set_cell(cell_index(2, 10), Cell{'8', '\0'});
  ChannelTable t;
  decode(img, t);
  EXPECT_EQ(t[1].ScanList.size(), 32U);
  EXPECT_EQ(t[1].RcvFreq.units, 0);
  EXPECT_EQ(t[1].XmtFreq.units, 0);
  // A cell without hexadecimal digits gives no bits, which read as 0, and the inverted timer makes
  // 31 of that.
  EXPECT_EQ(t[1].TOT, 31);
  // The eight bits lost with byte 1 are made up with '1' at the end of the list.
  EXPECT_EQ(t[2].ScanList, "0" + std::string(31, '1'));  // marked for P1
  EXPECT_EQ(t[2].RcvFreq, mhz("146.52"));
  EXPECT_EQ(t[2].ScanMode, 1);  // "0100" alone: bits 7-6 are "01"
  EXPECT_EQ(t[2].P1, 1);        // "1000" alone: bits 4-0 are "0", P1 = 1
}

TEST(Decode, AnyImageGivesFieldsInTheirRanges) {
  std::uint32_t seed = 12345;
  auto next = [&] {
    // A generator with a fixed seed gives the same images in every run. The top byte is used
    // because the low bits of such a generator repeat after a short period.
    seed = seed * 1664525U + 1013904223U;
    return static_cast<std::uint8_t>(seed >> 24);
  };
  for (int round = 0; round < 200; ++round) {
    Image img;
    for (int i = 1; i <= kImageCells; ++i) img.set_byte(i, next());
    ChannelTable t;
    decode(img, t);
    for (int n = 1; n <= kChannels; ++n) {
      const Channel& c = t[n];
      ASSERT_EQ(c.ScanList.size(), 32U);
      ASSERT_EQ(c.ScanList.find_first_not_of("01"), std::string::npos);
      ASSERT_TRUE(c.TOT >= 0 && c.TOT <= 31) << c.TOT;
      ASSERT_TRUE(c.P1 >= 0 && c.P1 <= 32) << c.P1;
      ASSERT_TRUE(c.P2 >= 0 && c.P2 <= 32) << c.P2;
      ASSERT_TRUE(c.RcvPL >= 0 && c.RcvPL <= kToneRows);
      ASSERT_TRUE(c.XmtPL >= 0 && c.XmtPL <= kToneRows);
      ASSERT_TRUE(c.ScanMode >= 0 && c.ScanMode <= 3);
      ASSERT_TRUE(c.Ref == 5000 || c.Ref == 6250);
      // 16-bit words at the 6.25 kHz reference stay well inside 0-615 MHz.
      ASSERT_LT(c.XmtFreq.units, 6150000);
      ASSERT_GE(c.XmtFreq.units, 0);
      ASSERT_LT(c.RcvFreq.units, 6150000);
      ASSERT_GT(c.RcvFreq.units, -540000);
    }
    Image again;
    // Whatever decode produces must be encodable, so every field has to lie within what fits in
    // its byte.
    ASSERT_EQ(encode(t, again), 0) << "round " << round;
  }
}

TEST(Decode, ProgressLines) {
  Image img;
  // Byte 3 is FE, so the last digit converted for channel 2 is E, shown as 1110.
  set_record(img, 2, "FF FF FF FE FF DF FF DF 5F 80 80 E1 23 63 4C 25");
  std::vector<std::string> lines;
  reset_plug_data();
  plug_data().image = img;
  decode([&](int n, std::string_view line) {
    // The line is added after this check, so the size is n - 1 and the order of the calls is
    // tested as well.
    EXPECT_EQ(n, static_cast<int>(lines.size()) + 1);
    lines.emplace_back(line);
  });
  ASSERT_EQ(lines.size(), 32U);
  // Channel 1 is empty and no digit has been converted yet, so the line ends in the blank.
  EXPECT_EQ(lines[0], "Channel 1 ");
  EXPECT_EQ(lines[1], "Channel 2 1110");
  EXPECT_EQ(lines[2], "Channel 3 1110");  // empty: nothing converted
  EXPECT_EQ(lines[31], "Channel 32 1110");
  EXPECT_EQ(plug_data().table[2].RcvFreq, mhz("146.52"));
}

}  // namespace
}  // namespace plugedit
