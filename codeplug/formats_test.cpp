#include "codeplug/formats.h"

#include <gtest/gtest.h>

#include <cstring>

#include "codeplug/csv.h"
#include "codeplug/test_support.h"
#include "modgen/datafile.h"
#include "modgen/freq.h"
#include "modgen/image.h"
#include "modgen/tone.h"
#include "plugedit/channels.h"
#include "plugedit/codeplug.h"

namespace codeplug {
namespace {

const char* const kHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,"
    "Skip,Comment\r\n";

// Modes every format holds: 5 and 6.25 kHz frequencies, list tones, scan
// lists that contain their priority modes, both sides of 162 MHz, the
// transmit frequencies modgen encodes in a special way.
const char* const kCommon =
    "1,MODE 1,146.520000,,0.000000,TSQL,67.0,67.0,023,NN,FM,5.00,,tot=8 scan=1-2 type=nonprio\r\n"
    "2,MODE 2,146.940000,-,0.600000,Tone,100.0,88.5,023,NN,FM,5.00,,tot=0 scan=1-3 type=single p1=1\r\n"
    "3,MODE 3,147.015000,+,0.600000,Cross,88.5,123.0,023,NN,FM,5.00,,\"tot=31 scan=2-3,7 type=dual p1=2 p2=3\"\r\n"
    "4,MODE 4,146.512500,,0.000000,,88.5,88.5,023,NN,FM,6.25,,tot=20\r\n"
    "5,MODE 5,155.340000,split,150.000000,Tone,254.1,88.5,023,NN,FM,5.00,,tot=4\r\n"
    "6,MODE 6,189.995000,,0.000000,TSQL,203.5,203.5,023,NN,FM,5.00,,tot=12 scan=6-7 type=nonprio\r\n"
    "7,MODE 7,146.830000,+,0.600000,,88.5,88.5,023,NN,FM,5.00,,tot=20\r\n";

// What only modgen's records and CSV hold: custom tones, the 4.17 kHz step,
// the option bits, auto-select, priority modes outside the scan list.
const char* const kModgenOnly =
    "1,MODE 1,146.516667,,0.000000,,88.5,88.5,023,NN,FM,5.00,,tot=1 step=4.17 rxtone=150.00 txtone=151.12\r\n"
    "2,MODE 2,146.520000,,0.000000,TSQL,67.0,67.0,023,NN,FM,5.00,,squelch=rcs scanmode=selectable "
    "talkback=off rxauto=no txauto=no type=dual p1=9 p2=17 scan=4\r\n"
    "3,MODE 3,170.000000,split,175.000000,,88.5,88.5,023,NN,FM,5.00,,rxtone=100.0 tot=30\r\n";

Plug from_csv(const std::string& rows) {
  Plug p;
  CsvRead r = plug_from_csv(std::string(kHeader) + rows, false, p);
  EXPECT_TRUE(r.ok) << r.error;
  return p;
}

std::string ext(Format f) { return std::string(".") + format_name(f); }

std::string diff_text(const std::vector<Difference>& d) {
  std::string s;
  for (const auto& x : d)
    s += "mode " + std::to_string(x.mode) + " " + field_name(x.field) + ": " + x.a + " | " + x.b + "\n";
  return s;
}

Plug read_ok(const std::string& path, std::optional<Format> from) {
  Plug p;
  ReadOptions opt;
  opt.from = from;
  Outcome o = read_plug(path, opt, p);
  EXPECT_TRUE(o.ok) << o.error;
  return p;
}

void write_ok(const std::string& path, const Plug& p, Format f) {
  Outcome o = write_plug(path, p, f);
  ASSERT_TRUE(o.ok) << o.error;
}

// X -> Y -> X keeps every value both formats hold; and writing X keeps
// every value of the modes that X holds.
void round_trips(const Plug& fixture, const std::vector<Format>& formats) {
  testing::Scratch dir;
  ASSERT_TRUE(dir.ok());
  for (Format x : formats) {
    const std::string a = dir.path("a" + ext(x));
    write_ok(a, fixture, x);
    const Plug px = read_ok(a, x);
    EXPECT_EQ(diff_text(compare(fixture, px, fields_of(x))), "") << "writing " << format_name(x);
    for (Format y : formats) {
      if (y == x) continue;
      SCOPED_TRACE(std::string(format_name(x)) + " -> " + format_name(y) + " -> " + format_name(x));
      const std::string b = dir.path("b" + ext(y)), c = dir.path("c" + ext(x));
      write_ok(b, px, y);
      write_ok(c, read_ok(b, y), x);
      const Plug back = read_ok(c, x);
      EXPECT_EQ(diff_text(compare(px, back, fields_of(x) & fields_of(y))), "");
    }
  }
}

TEST(RoundTrip, EveryPairOfFormatsKeepsWhatBothHold) {
  round_trips(from_csv(kCommon), {std::begin(kFormats), std::end(kFormats)});
}

TEST(RoundTrip, ModgenRecordsAndCsvKeepEverySetting) {
  round_trips(from_csv(kModgenOnly),
              {Format::Raw, Format::Hex, Format::Image, Format::ImageHex, Format::Csv});
}

TEST(RoundTrip, ReceiveOnlyModesStayReceiveOnlyIn2biAndCsv) {
  const Plug p = from_csv("1,RX,162.550000,off,0.000000,,88.5,88.5,023,NN,FM,5.00,,\r\n");
  ASSERT_EQ(p.modes[0].tx_hz, 0);
  round_trips(p, {Format::Bi2, Format::Csv});
  // modgen has no receive-only mode: it is written as simplex, and said so.
  std::vector<uint8_t> bytes;
  Outcome o = encode_plug(p, Format::Raw, 0, "x.raw", bytes);
  ASSERT_TRUE(o.ok);
  ASSERT_EQ(o.notes.size(), 1u);
  EXPECT_EQ(o.notes[0], "x.raw: raw cannot hold the transmit of mode 1 (written as 162.5500)");
}

TEST(RoundTrip, ChirpTonesThatModgensListLacksStayChirpTones) {
  // CHIRP's list has eight tones that modgen's lacks: modgen stores them as
  // custom tones, whose words come back a few hundredths off. They must
  // read back as those tones, so that CHIRP still sees a tone.
  const char* const tones[] = {"159.8", "165.5", "171.3", "177.3", "183.5", "189.9", "196.6", "199.5"};
  std::string rows;
  int n = 0;
  for (const char* t : tones) {
    ++n;
    rows += std::to_string(n) + ",MODE " + std::to_string(n) + ",146.5" + std::to_string(n) +
            "0000,,0.000000,TSQL," + t + "," + t + ",023,NN,FM,5.00,,tot=20\r\n";
  }
  rows += "9,MODE 9,147.000000,+,0.600000,Cross,165.5,199.5,023,NN,FM,5.00,,tot=20\r\n";
  const Plug p = from_csv(rows);
  const std::string csv = plug_to_csv(p);
  EXPECT_NE(csv.find(",TSQL,159.8,159.8,023,NN,FM,5.00,,tot=20,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",Cross,165.5,199.5,023,NN,FM,5.00,,tot=20,"), std::string::npos) << csv;
  for (Format f : {Format::Raw, Format::ImageHex}) {
    SCOPED_TRACE(format_name(f));
    testing::Scratch dir;
    ASSERT_TRUE(dir.ok());
    write_ok(dir.path("a"), p, f);
    const Plug back = read_ok(dir.path("a"), f);
    EXPECT_EQ(diff_text(compare(p, back, fields_of(f))), "");
    EXPECT_EQ(plug_to_csv(back), csv);
    write_ok(dir.path("b"), back, f);
    EXPECT_EQ(dir.get("b"), dir.get("a")) << "the records change on the way back";
  }
}

// ---- byte for byte as the editors save ----------------------------------------

TEST(SameBytes, HexAndRawAreModgensOwnFiles) {
  testing::Scratch dir;
  modgen::reset_image();
  modgen::init_modes();
  modgen::Image& img = modgen::image();
  img.max_chan = 4;
  modgen::domodrxfreq(1, 1465125);
  modgen::domodtxfreq(2, 1474300);
  modgen::set_tone_custom(3, modgen::kRxTone, 15000);
  modgen::do_togscanlist(4, 32);
  ASSERT_TRUE(modgen::write_intel_hex(img, dir.path("modgen.hex")).ok);
  ASSERT_TRUE(modgen::write_raw_data(img, dir.path("modgen.raw")).ok);
  for (const char* in : {"modgen.hex", "modgen.raw"}) {
    const Plug p = read_ok(dir.path(in), std::nullopt);
    write_ok(dir.path("out.hex"), p, Format::Hex);
    write_ok(dir.path("out.raw"), p, Format::Raw);
    EXPECT_EQ(dir.get("out.hex"), dir.get("modgen.hex")) << in;
    EXPECT_EQ(dir.get("out.raw"), dir.get("modgen.raw")) << in;
  }
}

TEST(SameBytes, ImageHoldsTheRecordsAtSixteenTimesTheModeAndFFhElsewhere) {
  testing::Scratch dir;
  const std::string raw = std::string(16, '\x11') + std::string(16, '\x22');
  dir.put("m.raw", raw);
  write_ok(dir.path("m.bin"), read_ok(dir.path("m.raw"), std::nullopt), Format::Image);
  write_ok(dir.path("m.ihx"), read_ok(dir.path("m.raw"), std::nullopt), Format::ImageHex);
  const std::string image = dir.get("m.bin");
  ASSERT_EQ(image.size(), 2048u);
  EXPECT_EQ(image.substr(0, 32), raw);
  EXPECT_EQ(image.substr(32), std::string(2016, '\xFF'));
  const std::string hex = dir.get("m.ihx");
  EXPECT_EQ(hex.substr(0, 45), ":1000000011111111111111111111111111111111E0\r\n");
  EXPECT_NE(hex.find("\r\n:1007F000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF09\r\n:00000001FF\r\n"), std::string::npos);
  EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), 129);
  // Read back, both give the same two modes and nothing else.
  for (const char* f : {"m.bin", "m.ihx"}) {
    const Plug p = read_ok(dir.path(f), std::nullopt);
    EXPECT_EQ(modes_in_use(p), 2) << f;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.records_of[1].data()), 16), raw.substr(16));
  }
}

// plugedit's save: the encoded image, then one zero byte.
std::string plugedit_save(plugedit::ChannelTable table) {
  plugedit::Image img;
  EXPECT_EQ(plugedit::encode(table, img), 0);
  std::string out;
  for (int i = 1; i <= plugedit::kImageCells; ++i) out += static_cast<char>(*img.byte(i));
  return out + '\0';
}

TEST(SameBytes, TwoBiIsPlugeditsOwnSaveOfTheSameTable) {
  plugedit::ChannelTable t;
  t[1].RcvFreq = t[1].XmtFreq = plugedit::Fixed4{1465200};
  t[1].RcvPL = t[1].XmtPL = 2;  // 67.0 XZ
  t[1].TOT = 20;
  t[2].RcvFreq = plugedit::Fixed4{1469400};
  t[2].XmtFreq = plugedit::Fixed4{1463400};
  t[2].XmtPL = 14;  // 100.0 1Z
  t[2].ScanList[0] = t[2].ScanList[1] = '0';
  t[2].P1 = 2;
  plugedit::scan_mode_update(t[2]);
  t[3].RcvFreq = plugedit::Fixed4{1700000};
  const std::string own = plugedit_save(t);

  testing::Scratch dir;
  dir.put("own.2bi", own);
  write_ok(dir.path("again.2bi"), read_ok(dir.path("own.2bi"), std::nullopt), Format::Bi2);
  EXPECT_EQ(dir.get("again.2bi"), own);
  // The same channels typed into a CSV file.
  const Plug p = from_csv(
      "1,A,146.520000,,0,TSQL,67.0,67.0,023,NN,FM,5.00,,tot=20\r\n"
      "2,B,146.940000,-,0.600000,Tone,100.0,88.5,023,NN,FM,5.00,,tot=0 scan=1-2 type=single p1=2\r\n"
      "3,C,170.000000,off,0,,88.5,88.5,023,NN,FM,5.00,,tot=0\r\n");
  write_ok(dir.path("csv.2bi"), p, Format::Bi2);
  EXPECT_EQ(dir.get("csv.2bi"), own);
}

TEST(SameBytes, SixPointTwoFiveKilohertzChannelsGetPlugeditsReferenceBits) {
  const Plug p = from_csv("1,A,146.512500,+,0.600000,,88.5,88.5,023,NN,FM,6.25,,\r\n");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(encode_plug(p, Format::Bi2, 0, "x.2bi", bytes).ok);
  EXPECT_EQ(bytes[8] & 7, 4) << "tones on, both directions at 6.25 kHz";
  plugedit::Image img;
  for (int i = 0; i < 512; ++i) img.set_byte(i + 1, bytes[static_cast<size_t>(i)]);
  plugedit::ChannelTable t;
  plugedit::decode(img, t);
  EXPECT_EQ(t[1].RcvFreq, plugedit::Fixed4{1465125});
  EXPECT_EQ(t[1].XmtFreq, plugedit::Fixed4{1471125});
  EXPECT_EQ(t[1].Ref, 6250);

  // One side at 6.25 kHz, the other at 5 kHz: each side keeps its own.
  for (const char* row : {"1,A,146.512500,split,146.520000,,88.5,88.5,023,NN,FM,6.25,,\r\n",
                          "1,A,146.520000,split,146.512500,,88.5,88.5,023,NN,FM,6.25,,\r\n"}) {
    const Plug q = from_csv(row);
    ASSERT_TRUE(encode_plug(q, Format::Bi2, 0, "x.2bi", bytes).ok);
    for (int i = 0; i < 512; ++i) img.set_byte(i + 1, bytes[static_cast<size_t>(i)]);
    plugedit::ChannelTable u;
    plugedit::decode(img, u);
    EXPECT_EQ(u[1].RcvFreq.units * 100, q.modes[0].rx_hz) << row;
    EXPECT_EQ(u[1].XmtFreq.units * 100, q.modes[0].tx_hz) << row;
    EXPECT_EQ(diff_text(compare(q, plug_from_2bi(bytes.data(), bytes.size()), fields_of_2bi())), "");
  }
}

TEST(Modgen, RecordsOfBothProgramsDecodeToTheSameValues) {
  // The scan list is stored in opposite byte orders; values meet anyway.
  Plug p = from_csv("1,A,146.520000,,0,TSQL,67.0,67.0,023,NN,FM,5.00,,type=nonprio\r\n");
  p.modes[0].scan = 0x101;  // modes 1 and 9
  std::vector<uint8_t> raw, bi;
  ASSERT_TRUE(encode_plug(p, Format::Raw, 0, "x.raw", raw).ok);
  ASSERT_TRUE(encode_plug(p, Format::Bi2, 0, "x.2bi", bi).ok);
  EXPECT_EQ(raw[3], 0x7F) << "modgen: mode 1 is bit 7 of byte 3";
  EXPECT_EQ(bi[0], 0x7F) << "plugedit: channel 1 is bit 7 of byte 0";
  const Plug a = plug_from_modgen(raw.data(), raw.size());
  const Plug b = plug_from_2bi(bi.data(), bi.size());
  EXPECT_EQ(diff_text(compare(a, b, fields_of_2bi())), "");
  EXPECT_EQ(a.modes[0].scan, 0x101u);
}

// ---- telling the format --------------------------------------------------------

TEST(Detect, FromTheContents) {
  struct Case {
    std::string bytes, name;
    std::optional<Format> want;
    const char* why;
  } cases[] = {
      {"", "x", std::nullopt, "the file is empty"},
      {":10000000FF\r\n", "x.bin", Format::Hex, ""},
      {"\r\n  :00000001FF\n", "x", Format::Hex, ""},
      {"\xEF\xBB\xBFLocation,Name\r\n", "x.txt", Format::Csv, ""},
      {"Location,Name\n", "x", Format::Csv, ""},
      {"Name,Frequency\n", "x.csv", Format::Csv, ""},
      {"Name,Frequency\n", "x.txt", std::nullopt, "text that is neither Intel HEX nor CHIRP CSV"},
      {std::string(512, '\xFF') + '\0', "x", Format::Bi2, ""},
      {std::string(513, '\xFF'), "x", std::nullopt, "513 bytes, but the last is not the zero"},
      {std::string(2048, '\xFF'), "x.csv", Format::Image, ""},
      {std::string(48, '\xFF'), "x.hex", Format::Raw, ""},
      {std::string(512, '\x01'), "x", Format::Raw, ""},
      {std::string(600, '\xFF'), "x", std::nullopt, "600 bytes: neither raw"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> d(c.bytes.begin(), c.bytes.end());
    Detected got = detect_format(d, c.name);
    EXPECT_EQ(got.format, c.want) << c.name << " " << c.bytes.size();
    EXPECT_EQ(got.why.substr(0, std::strlen(c.why)), c.why);
  }
}

TEST(Detect, OutputFormatFromTheExtension) {
  EXPECT_EQ(format_by_extension("MODES.HEX"), Format::Hex);
  EXPECT_EQ(format_by_extension("a/b.Bin"), Format::Image);
  EXPECT_EQ(format_by_extension("x.rom"), Format::Image);
  EXPECT_EQ(format_by_extension("PROM.2BI"), Format::Bi2);
  EXPECT_EQ(format_by_extension("r.csv"), Format::Csv);
  EXPECT_EQ(format_by_extension("m.raw"), Format::Raw);
  EXPECT_EQ(format_by_extension("m.dat"), std::nullopt);
  EXPECT_EQ(format_by_extension("dir.hex/m"), std::nullopt);
}

TEST(Read, ModesInUseEndAtTheLastRecordThatIsNotAllFFh) {
  testing::Scratch dir;
  std::string raw = std::string(16, '\x11') + std::string(16, '\xFF') + std::string(16, '\x22') +
                    std::string(32, '\xFF');
  dir.put("m.raw", raw);
  const Plug p = read_ok(dir.path("m.raw"), std::nullopt);
  EXPECT_EQ(modes_in_use(p), 3);
  EXPECT_FALSE(p.modes[1].used);
  std::vector<uint8_t> out;
  ASSERT_TRUE(encode_plug(p, Format::Raw, 0, "o.raw", out).ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), raw.substr(0, 48));
  Outcome o = encode_plug(p, Format::Raw, 2, "o.raw", out);
  EXPECT_EQ(out.size(), 32u);
  EXPECT_EQ(o.notes, (std::vector<std::string>{
                         "o.raw: mode 3 not written (2 modes)",
                         "o.raw: mode 2 unused (all FFh) among the modes written; modgen loads them as modes"}));
  ASSERT_TRUE(encode_plug(p, Format::Raw, 5, "o.raw", out).ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), raw.substr(0, 48) + std::string(32, '\xFF'));
}

TEST(Read, BadHexNamesTheFileAndWhatIsWrong) {
  testing::Scratch dir;
  dir.put("bad.hex", ":10000000FFFFFFFFDFFFDFFF5F806069220D5D7A00\r\n");
  Plug p;
  Outcome o = read_plug(dir.path("bad.hex"), {}, p);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.error, dir.path("bad.hex") + ": line 1: Checksum error in intel Hex file.");
}

}  // namespace
}  // namespace codeplug
