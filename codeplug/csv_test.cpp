#include "codeplug/csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace codeplug {
namespace {

const std::string kHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,"
    "Skip,Comment\r\n";

std::string row(int loc, const std::string& freq,
                const std::string& rest = ",0,,88.5,88.5,023,NN,FM,5.00,,") {
  return std::to_string(loc) + ",N" + std::to_string(loc) + "," + freq + "," + rest + "\r\n";
}

CsvRead read(const std::string& text, Plug& p, bool skip_bad = false) {
  return plug_from_csv(text, skip_bad, p);
}

TEST(CsvIn, MalformedFilesNameTheRow) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"", "row 1: the file is empty"},
      {"Name,Frequency\r\n" + row(1, "146.52"),
       "row 1: not a CHIRP header (Location,Name,Frequency,...): no Location column"},
      {kHeader + "1,MODE 1\r\n", "row 2: 2 fields, the header has 14"},
      {kHeader + "1\r\n", "row 2: 1 field, the header has 14"},
      {kHeader + row(1, "146.52") + "2,\"MODE 2,146.52\r\n", "row 3: a quote is not closed"},
      {kHeader + row(1, "146.52").replace(0, 1, "x"), "row 2: Location \"x\" is not a number"},
      {kHeader + row(1, "abc"), "row 2: Frequency \"abc\" is not a frequency in MHz"},
      {kHeader + row(1, "146.5200001"), "row 2: Frequency \"146.5200001\" is not a frequency in MHz"},
      {kHeader + row(1, "146.52") + row(2, "147.52") + row(3, "146.52") + row(4, "146.52") +
           row(5, "146.52") + row(6, "146.52") + row(7, "0"),
       "row 8: Frequency 0 is no frequency"},
      {kHeader + row(1, "146.52", "-,150.000000,,88.5,88.5,023,NN,FM,5.00,,"), "row 2: transmit"},
      {kHeader + row(1, "146.52", "x,0,,88.5,88.5,023,NN,FM,5.00,,"),
       "row 2: Duplex \"x\" is not one of"},
      {kHeader + row(1, "146.52", ",0,DTCS,88.5,88.5,023,NN,FM,5.00,,"),
       "row 2: tone mode DTCS cannot be encoded (CTCSS tones only, no DCS)"},
      {kHeader + row(1, "146.52", ",0,Tone,abc,88.5,023,NN,FM,5.00,,"),
       "row 2: rToneFreq \"abc\" is not a tone in Hz"},
      {kHeader + row(1, "146.52", ",0,,88.5,88.5,023,NN,AM,5.00,,"),
       "row 2: mode AM: the radio does FM only"},
      {kHeader + row(1, "146.52", ",0,,88.5,88.5,023,NN,NFM,5.00,,"),
       "row 2: mode NFM (narrow FM): the radio is wide FM only (FM)"},
      {kHeader + row(1, "146.52", ",0,,88.5,88.5,023,NN,FM,5.00,,tot=99"),
       "row 2: Comment: tot=99 is not a valid setting"},
      {kHeader + row(4, "146.52") + row(4, "147.52"), "row 3: Location 4 is used again (row 2)"},
  };
  for (const auto& c : cases) {
    Plug p;
    p.modes[0].used = true;
    CsvRead r = read(c.text, p);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << c.text;
    EXPECT_TRUE(p.modes[0].used) << "nothing is taken from a bad file";
  }
}

TEST(CsvIn, TooManyRowsAreAnErrorOrWithSkipBadListed) {
  std::string text = kHeader;
  for (int i = 1; i <= 10000; ++i) text += row(i, "146.52");
  Plug p;
  CsvRead r = read(text, p);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "row 34: Location 33 is beyond the 32 modes of the radio");
  r = read(text, p, true);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.skipped.size(), 10000u - 32u);
  EXPECT_EQ(modes_in_use(p), 32);
}

TEST(CsvIn, SkipBadLeavesOutTheBadRowsAndKeepsTheOthers) {
  Plug p;
  CsvRead r = read(kHeader + row(1, "146.52") + row(2, "430,1") + "3,x\r\n" + row(4, "147.0"), p, true);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.skipped.size(), 2u);
  EXPECT_EQ(r.skipped[0], "row 3: Duplex \"1\" is not one of +, -, split, off or empty")
      << "a decimal comma in a comma CSV shifts the cells";
  EXPECT_EQ(r.skipped[1], "row 4: 2 fields, the header has 14");
  EXPECT_EQ(p.modes[3].rx_hz, 147000000) << "Location 4 is mode 4";
}

TEST(CsvIn, ByteOrderMarkLineEndsQuotesAndOrder) {
  Plug p;
  const std::string text = "\xEF\xBB\xBF" + kHeader + row(90, "147.0") + "\r\n" +
                           "5,\"A, \"\"B\"\"\",146.52,,0,,88.5,88.5,023,NN,FM,5.00,,\"x, y\"\n" +
                           row(7, "") + "0,C,146.94,-,0.6,Tone,100,88.5,023,NN,FM,5.00,,\r";
  CsvRead r = read(text, p);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(modes_in_use(p), 3) << "the empty Frequency row is passed over";
  EXPECT_EQ(p.modes[0].name, "C");
  EXPECT_EQ(p.modes[0].tx_hz, 146340000);
  EXPECT_EQ(p.modes[0].tx_tone, (Tone{true, 10000, true}));
  EXPECT_EQ(p.modes[1].name, "A, \"B\"");
  EXPECT_EQ(p.modes[1].comment, "x, y");
  EXPECT_EQ(p.modes[2].rx_hz, 147000000);
}

// The Location is the knob position: 1-32 are the modes themselves (a
// gap stays an unused mode), 0-31 the same list moved by one, anything
// else placed in order and said so. Scan lists and priorities in Comment
// name Locations and follow their rows; a priority no word gives is mode 1
// whatever the numbering.
TEST(CsvIn, LocationsAreModeNumbers) {
  const std::string dual = ",0,,88.5,88.5,023,NN,FM,5.00,,type=dual";
  struct Case {
    std::vector<int> locations;
    std::vector<int> modes;  // the mode each row becomes
    std::string renumbered;
  } cases[] = {
      {{1, 2, 3, 5}, {1, 2, 3, 5}, ""},
      {{32, 8}, {32, 8}, ""},
      {{0, 1, 2, 4}, {1, 2, 3, 5}, "Locations 0 to 31 are modes 1 to 32 (row 2: Location 0 is mode 1)"},
      {{5, 100, 7},
       {1, 3, 2},
       "rows become modes 1, 2, ... in the order of Location (row 2: Location 5 becomes mode 1)"},
      {{0, 32},
       {1, 2},
       "rows become modes 1, 2, ... in the order of Location (row 2: Location 0 becomes mode 1)"},
  };
  for (const auto& c : cases) {
    std::string text = kHeader;
    for (size_t i = 0; i < c.locations.size(); ++i)
      text += row(c.locations[i], "146." + std::to_string(100 + i), dual);
    Plug p;
    CsvRead r = read(text, p);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.renumbered, c.renumbered) << text;
    int used = 0;
    for (const Mode& m : p.modes) used += m.used;
    EXPECT_EQ(used, static_cast<int>(c.locations.size())) << text;
    for (size_t i = 0; i < c.locations.size(); ++i) {
      const Mode& m = p.modes[static_cast<size_t>(c.modes[i] - 1)];
      EXPECT_EQ(m.rx_hz, 146100000 + 1000 * static_cast<int64_t>(i)) << text;
      EXPECT_EQ(m.prio1, 1) << text;
      EXPECT_EQ(m.prio2, 1) << text;
    }
  }
}

TEST(CsvIn, ScanListsAndPrioritiesFollowTheirRows) {
  Plug p;
  CsvRead r = read(
      kHeader + row(9, "147.0", ",0,,88.5,88.5,023,NN,FM,5.00,,\"scan=2,9,4 type=dual p1=9 p2=2\"") +
          row(2, "146.52") + row(40, "146.94", ",0,,88.5,88.5,023,NN,FM,5.00,,type=single p1=7"),
      p);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(modes_in_use(p), 3);
  EXPECT_EQ(p.modes[0].rx_hz, 146520000);  // Location 2
  EXPECT_EQ(p.modes[1].rx_hz, 147000000);  // Location 9
  const Mode& m = p.modes[1];
  EXPECT_EQ(m.scan, 0b11u) << "Locations 2 and 9 are modes 1 and 2; Location 4 has no row";
  EXPECT_EQ(m.prio1, 2);
  EXPECT_EQ(m.prio2, 1);
  EXPECT_EQ(p.modes[2].prio1, 1);
  EXPECT_EQ(r.notes, (std::vector<std::string>{"row 2: scan list: no row has Location 4; left out",
                                               "row 4: p1: no row has Location 7; mode 1 instead"}));
  // Numbered from 0, Location 1 is mode 2.
  r = read(kHeader + row(0, "147.0", ",0,,88.5,88.5,023,NN,FM,5.00,,\"scan=1 type=single p1=1\"") +
               row(1, "146.52"),
           p);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(p.modes[0].scan, 0b10u);
  EXPECT_EQ(p.modes[0].prio1, 2);
}

TEST(CsvIn, ToneModesAndDuplex) {
  struct Case {
    std::string rest;
    int64_t tx;
    Tone rx, txt;
  } cases[] = {
      {",0,,88.5,88.5,023,NN,FM,5.00,,", 146520000, {}, {}},
      {"+,0.6,Tone,67.0,88.5,023,NN,FM,5.00,,", 147120000, {}, {true, 6700, true}},
      {"-,0.6,TSQL,88.5,67.0,023,NN,FM,5.00,,", 145920000, {true, 6700, true}, {true, 6700, true}},
      {"split,150.0,Cross,88.5,123.0,023,NN,FM,5.00,,",
       150000000,
       {true, 12300, true},
       {true, 8850, true}},
      {"off,0,,88.5,88.5,023,NN,FM,5.00,,rxtone=150.00 rxauto=no", 0, {true, 15000, false}, {}},
      {",0,Cross,88.5,100.0,023,NN,FM,5.00,,", 146520000, {true, 10000, true}, {true, 8850, true}},
  };
  for (const auto& c : cases) {
    Plug p;
    ASSERT_TRUE(read(kHeader + row(1, "146.52", c.rest), p).ok) << c.rest;
    EXPECT_EQ(p.modes[0].tx_hz, c.tx) << c.rest;
    EXPECT_EQ(p.modes[0].rx_tone, c.rx) << c.rest;
    EXPECT_EQ(p.modes[0].tx_tone, c.txt) << c.rest;
  }
}

// CHIRP's cross modes (CrossMode column) and TSQL-R, which the radio cannot
// do: reverse tone squelch mutes on the tone. Earlier releases wrote it for a
// receive tone alone; the option reads such files so, and says it did.
TEST(CsvIn, CrossModesAndTsqlR) {
  const std::string header =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
      "CrossMode,Mode,TStep,Skip,Comment\r\n";
  struct Case {
    std::string cells;  // Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,CrossMode
    bool tsql_r_option;
    std::string error;
    Tone rx, tx;
  } cases[] = {
      {"Cross,88.5,100.0,023,NN,023,->Tone", false, "", {true, 10000, true}, {}},
      {"Cross,67.0,100.0,023,NN,023,Tone->", false, "", {}, {true, 6700, true}},
      {"Cross,67.0,100.0,023,NN,023,Tone->Tone", false, "", {true, 10000, true}, {true, 6700, true}},
      {"Tone,67.0,100.0,023,NN,023,->Tone", false, "", {}, {true, 6700, true}},
      {"Cross,67.0,100.0,023,NN,023,Tone->DTCS",
       false,
       "cross mode Tone->DTCS: the radio has no DCS",
       {},
       {}},
      {"TSQL-R,88.5,100.0,023,NN,023,Tone->Tone",
       false,
       "Tone TSQL-R is reverse tone squelch (the receiver mutes on the tone), which this radio cannot "
       "do; "
       "files of earlier codeplug releases mean a receive tone alone by it: --tsql-r-as-rx-tone reads "
       "them so",
       {},
       {}},
      {"TSQL-R,88.5,100.0,023,NN,023,Tone->Tone", true, "", {true, 10000, true}, {}},
  };
  for (const auto& c : cases) {
    CsvOptions o;
    o.tsql_r_as_rx_tone = c.tsql_r_option;
    Plug p;
    CsvRead r = plug_from_csv(header + "1,A,146.52,,0," + c.cells + ",FM,5.00,,\r\n", o, p);
    if (!c.error.empty()) {
      EXPECT_FALSE(r.ok) << c.cells;
      EXPECT_EQ(r.error.substr(0, 7 + c.error.size()), "row 2: " + c.error) << c.cells;
      continue;
    }
    ASSERT_TRUE(r.ok) << c.cells << ": " << r.error;
    EXPECT_EQ(p.modes[0].rx_tone, c.rx) << c.cells;
    EXPECT_EQ(p.modes[0].tx_tone, c.tx) << c.cells;
    EXPECT_EQ(r.notes.empty(), !c.tsql_r_option) << c.cells;
    if (c.tsql_r_option) {
      EXPECT_EQ(r.notes[0], "row 2: TSQL-R read as a receive tone alone (--tsql-r-as-rx-tone)");
    }
  }
}

// Spreadsheets of many locales separate cells by semicolons (or, saved as
// tab-separated text, by tabs) and write decimal commas; a header in quotes
// is still a header; the names keep their commas.
TEST(CsvIn, SemicolonsTabsAndDecimalCommas) {
  for (const char sep : {';', '\t'}) {
    std::string text =
        "\"Location\";\"Name\";\"Frequency\";\"Duplex\";\"Offset\";\"Tone\";\"rToneFreq\";"
        "\"cToneFreq\"\r\n"
        "1;\"Hof, Saale\";146,940000;-;0,600000;Tone;100,0;88,5\r\n";
    std::replace(text.begin(), text.end(), ';', sep);
    EXPECT_TRUE(looks_like_csv(text));
    Plug p;
    CsvRead r = read(text, p);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(p.modes[0].rx_hz, 146940000);
    EXPECT_EQ(p.modes[0].tx_hz, 146340000);
    EXPECT_EQ(p.modes[0].tx_tone, (Tone{true, 10000, true}));
    EXPECT_EQ(p.modes[0].name, "Hof, Saale");
  }
}

// The two readings of time-out code 0 travel by name; "tot=0" is the code.
TEST(CsvIn, TimeOutZeroByName) {
  struct Case {
    const char* word;
    TotZero zero;
  } cases[] = {
      {"tot=none", TotZero::kNone}, {"tot=fixed", TotZero::kFixed}, {"tot=0", TotZero::kAsTarget}};
  for (const auto& c : cases) {
    Plug p;
    ASSERT_TRUE(
        read(kHeader + row(1, "146.52", std::string(",0,,88.5,88.5,023,NN,FM,5.00,,") + c.word), p).ok);
    EXPECT_EQ(p.modes[0].tot, 0);
    EXPECT_EQ(p.modes[0].tot_zero, c.zero) << c.word;
    if (c.zero != TotZero::kAsTarget) {
      EXPECT_NE(plug_to_csv(p).find(c.word), std::string::npos) << c.word;
    }
  }
}

TEST(CsvOut, ChirpColumnsAndTheCommentForTheRest) {
  Plug p;
  Mode& m = p.modes[0];
  m.used = true;
  m.rx_hz = 146940000;
  m.tx_hz = 146340000;
  m.tx_tone = {true, 10000, true};
  m.tot = 8;
  m.scan = 0b101;
  m.scan_type = kNonPriority;
  Mode& s = p.modes[1];
  s = m;
  s.tx_hz = 150000000;
  s.rx_tone = {true, 15000, true};  // custom: not on CHIRP's list
  s.tx_tone = {};
  Mode& o = p.modes[2];
  o = m;
  o.tx_hz = 0;
  o.name = "Weather";
  Mode& r = p.modes[3];
  r = m;
  r.rx_tone = {true, 12300, true};  // a receive tone only
  r.tx_tone = {};
  Mode& t = p.modes[4];  // transmit only: CHIRP has no such memory
  t = m;
  t.rx_hz = 0;
  EXPECT_NE(csv_refusal(t), "");
  std::vector<std::string> moved;
  const std::string csv = plug_to_csv(p, &moved);
  EXPECT_EQ(
      csv,
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
      "CrossMode,Mode,TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n"
      "1,MODE 1,146.940000,-,0.600000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,,"
      "\"tot=8 scan=1,3 type=nonprio\",,,,\r\n"
      "2,MODE 2,146.940000,split,150.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,"
      "\"rxtone=150.0 tot=8 scan=1,3 type=nonprio\",,,,\r\n"
      "3,Weather,146.940000,off,0.000000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,,"
      "\"tot=8 scan=1,3 type=nonprio\",,,,\r\n"
      "4,MODE 4,146.940000,-,0.600000,Cross,88.5,123.0,023,NN,023,->Tone,FM,5.00,,"
      "\"tot=8 scan=1,3 type=nonprio\",,,,\r\n");
  EXPECT_EQ(moved, (std::vector<std::string>{"receive tone", "scan list", "scan type", "time-out"}));
  Plug back;
  ASSERT_TRUE(plug_from_csv(csv, false, back).ok);
  p.modes[4] = Mode{};
  EXPECT_EQ(compare(p, back).size(), 0u);
  EXPECT_EQ(back.modes[2].name, "Weather");
}

}  // namespace
}  // namespace codeplug

namespace codeplug {
namespace {

// Every setting of the Comment reads back what it wrote, for modes that
// set each field away from the default; and a value no writer makes is
// refused by its reader.
TEST(CsvComment, EverySettingReadsBackWhatItWrites) {
  std::vector<Mode> modes(6);
  modes[1].tot = 0;
  modes[1].tot_zero = TotZero::kNone;
  modes[2].tot = 0;
  modes[2].tot_zero = TotZero::kFixed;
  modes[3].tot = 31;
  modes[3].scan = 0x80000005u;
  modes[3].scan_type = kDualPriority;
  modes[3].prio1 = 32;
  modes[3].prio2 = 7;
  modes[3].squelch_carrier = false;
  modes[3].scan_fixed = false;
  modes[3].talkback_disabled = true;
  modes[3].rx_tone = {true, 15000, false};
  modes[3].tx_tone = {true, 6703, false};
  modes[3].step = 1;
  modes[4].scan_type = kSinglePriority;
  modes[4].prio1 = 2;
  modes[4].rx_tone = {true, 0, true};
  modes[5].scan_type = kNonPriority;
  modes[5].scan = 0xFFFFFFFFu;
  std::set<std::string> keys;
  for (const CommentSetting& s : comment_settings()) {
    EXPECT_TRUE(keys.insert(s.key).second) << s.key << " twice";
    Mode fresh;
    EXPECT_FALSE(s.read("?", fresh)) << s.key;
    for (const Mode& m : modes) {
      const CommentSetting::Written v = s.write(m, {});
      if (!v) continue;
      Mode back;
      back.scan_type = m.scan_type;  // what decides whether p1 and p2 are written
      ASSERT_TRUE(s.read(*v, back)) << s.key << "=" << *v;
      EXPECT_EQ(s.write(back, {}), v) << s.key;
    }
  }
  // And through whole rows (all 32, so that every mode a scan list or a
  // priority names has its row): the values come back field by field.
  Plug p;
  for (size_t i = 0; i < p.modes.size(); ++i) {
    if (i < modes.size()) p.modes[i] = modes[i];
    p.modes[i].used = true;
    p.modes[i].rx_hz = p.modes[i].tx_hz = 146520000;
  }
  Plug back;
  ASSERT_TRUE(plug_from_csv(plug_to_csv(p), false, back).ok);
  for (const Difference& d : compare(p, back))
    ADD_FAILURE() << "mode " << d.mode << ": " << field_name(d.field) << ": " << d.a << " | " << d.b;
}

}  // namespace
}  // namespace codeplug

namespace codeplug {
namespace {

const std::string kChirpHeader14 =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,"
    "Skip,Comment\r\n";

// A CHIRP export as CHIRP numbers it (from 0): 40 memories, among them one
// the reader cannot take (DCS), one outside the band, one receive only
// (modgen's layout has no such mode), narrow FM and TSQL-R.
std::string real_export() {
  std::string t = kChirpHeader14;
  for (int loc = 0; loc < 40; ++loc) {
    std::string rest = ",,0.000000,,88.5,88.5,023,NN,FM,5.00,,";
    std::string freq = "146." + std::to_string(100 + loc * 5);
    if (loc == 3) rest = ",,0.000000,DTCS,88.5,88.5,023,NN,FM,5.00,,";
    if (loc == 5) freq = "446.006250";
    if (loc == 7) rest = ",off,0.000000,,88.5,88.5,023,NN,FM,5.00,,";
    if (loc == 9) rest = ",,0.000000,,88.5,88.5,023,NN,NFM,5.00,,";
    if (loc == 11) rest = ",-,0.600000,TSQL-R,88.5,100.0,023,NN,FM,5.00,,";
    t += std::to_string(loc) + ",CH" + std::to_string(loc) + "," + freq + rest + "\r\n";
  }
  return t;
}

TEST(CsvOpen, ARealExportOpensWhatTheRadioHoldsAndListsTheRest) {
  const std::string text = real_export();
  Plug p;
  ASSERT_FALSE(plug_from_csv(text, false, p).ok) << "the command line still refuses such a file";

  CsvOpen o = open_csv(text, {}, Layout::Modgen, {}, p);
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.rows.size(), 40u);
  EXPECT_EQ(o.can_hold, 35);
  struct Out {
    int row;
    std::string location, name, why;
  };
  const Out left_out[] = {
      {5, "3", "CH3", "tone mode DTCS cannot be encoded (CTCSS tones only, no DCS)"},
      {7, "5", "CH5", "446.0063 MHz is outside 140-190 MHz"},
      {9, "7", "CH7", "receive only (Duplex off): modgen's layout has no receive-only mode"},
      {11, "9", "CH9", "mode NFM (narrow FM): the radio is wide FM only (FM)"},
      {13, "11", "CH11", "Tone TSQL-R is reverse tone squelch"},
      {39, "37", "CH37", "beyond the first 32 rows in the order of Location: the radio holds 32 modes"},
      {41, "39", "CH39", "beyond the first 32 rows"},
  };
  std::vector<const CsvRowInfo*> out;
  for (const CsvRowInfo& r : o.rows)
    if (!r.chosen) out.push_back(&r);
  ASSERT_EQ(out.size(), 8u);
  for (const Out& want : left_out) {
    auto it =
        std::find_if(out.begin(), out.end(), [&](const CsvRowInfo* r) { return r->row == want.row; });
    ASSERT_NE(it, out.end()) << "row " << want.row;
    EXPECT_EQ((*it)->location, want.location);
    EXPECT_EQ((*it)->name, want.name);
    EXPECT_EQ((*it)->frequency,
              want.row == 7 ? "446.006250" : "146." + std::to_string(100 + 5 * (want.row - 2)));
    EXPECT_EQ((*it)->why.substr(0, want.why.size()), want.why) << (*it)->why;
    EXPECT_EQ((*it)->can_hold, want.row >= 39) << want.row;
    EXPECT_EQ((*it)->tsql_r, want.row == 13);
    EXPECT_EQ((*it)->why.find("--"), std::string::npos) << "the page has no command-line options";
  }
  // The 32 rows that can be held go in, none of the others: Locations 0-35
  // less the five left out, placed in order.
  EXPECT_EQ(modes_in_use(p), 32);
  EXPECT_EQ(o.renumbered,
            "rows become modes 1, 2, ... in the order of Location (row 2: Location 0 becomes mode 1)");
  std::set<int64_t> in;
  for (const Mode& m : p.modes) {
    ASSERT_TRUE(m.used);
    EXPECT_EQ(refusal(m, Layout::Modgen), "");
    in.insert(m.rx_hz);
  }
  for (const CsvRowInfo& r : o.rows) {
    const int64_t hz = 146100000 + 5000 * std::stoll(r.location);
    EXPECT_EQ(in.count(hz) == 1, r.chosen) << "row " << r.row;
    if (r.chosen) {
      EXPECT_EQ(p.modes[static_cast<size_t>(r.mode - 1)].name, r.name);
    }
  }
  EXPECT_TRUE(o.unread.empty()) << "CHIRP's DCS columns are read with the tone mode";
  // plugedit's layout holds the receive-only row.
  o = open_csv(text, {}, Layout::Plugedit, {}, p);
  EXPECT_EQ(o.can_hold, 36);
}

// Which rows go in is the caller's choice among those the radio can hold;
// the chosen rows are placed as a file of them alone would be.
TEST(CsvOpen, TheCallerChoosesTheRows) {
  const std::string text = real_export();
  std::vector<int> last32;
  for (int row = 41; static_cast<int>(last32.size()) < 32; --row)
    if (row != 13 && row != 11 && row != 9 && row != 7 && row != 5) last32.push_back(row);
  struct Case {
    std::vector<int> chosen;
    std::string error;
    int first_mode_location;
  } cases[] = {
      {{2, 3, 4}, "", 0},  // Locations 0-2: from 0, modes 1-3
      {last32, "", 4},     // Locations 4-39 less 5, 7, 9, 11
      {{40, 41}, "", 38},
      {{5}, "row 5 cannot be chosen: tone mode DTCS cannot be encoded", 0},
      {{1}, "row 1 cannot be chosen: the file has no such row with a Frequency", 0},
      {{2, 2}, "row 2 is chosen twice", 0},
  };
  for (const auto& c : cases) {
    Plug p;
    p.modes[0].used = true;
    p.modes[0].rx_hz = 1;
    const CsvOpen o = open_csv(text, {}, Layout::Modgen, c.chosen, p);
    if (!c.error.empty()) {
      EXPECT_FALSE(o.ok);
      EXPECT_EQ(o.error.substr(0, c.error.size()), c.error);
      EXPECT_EQ(p.modes[0].rx_hz, 1) << "nothing taken";
      continue;
    }
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(modes_in_use(p), static_cast<int>(c.chosen.size()));
    EXPECT_EQ(p.modes[0].rx_hz, 146100000 + 5000 * c.first_mode_location);
    int chosen = 0;
    for (const CsvRowInfo& r : o.rows) {
      chosen += r.chosen;
      if (r.can_hold && !r.chosen) {
        EXPECT_EQ(r.why, "not chosen");
      }
    }
    EXPECT_EQ(chosen, static_cast<int>(c.chosen.size()));
  }
  std::vector<int> too_many = last32;
  too_many.push_back(2);
  Plug p;
  EXPECT_EQ(open_csv(text, {}, Layout::Modgen, too_many, p).error,
            "33 rows chosen: the radio holds 32 modes");
  // TSQL-R read as a receive tone, as the caller may offer: the note names
  // no command-line option.
  CsvOptions tsql_r;
  tsql_r.tsql_r_as_rx_tone = true;
  const CsvOpen o = open_csv(text, tsql_r, Layout::Modgen, std::vector<int>{13}, p);
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(p.modes[10].rx_tone, (Tone{true, 10000, true})) << "Location 11 is mode 11";
  EXPECT_EQ(o.notes, (std::vector<std::string>{"row 13: TSQL-R read as a receive tone alone"}));
}

// Rows pasted without a header are read by CHIRP's column sets, told by
// their number; a paste of spreadsheet cells separates them by tabs.
TEST(CsvPaste, RowsWithoutAHeaderByTheirNumberOfCells) {
  const std::string c14 = "7,Hof,146.940000,-,0.600000,Tone,100.0,88.5,023,NN,FM,5.00,,note";
  struct Case {
    std::string text, error;
  } cases[] = {
      {c14 + "\r\n", ""},
      {c14 + ",,,,\r\n", ""},  // 18
      {"7,Hof,146.940000,-,0.600000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,,note,,,,\r\n",
       ""},  // 20
      {"7,Hof,146.940000,-,0.600000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,note,,,,\r\n",
       ""},  // 21
      {"7\tHof\t146,940000\t-\t0,600000\tTone\t100,0\t88,5\t023\tNN\tFM\t5,00\t\tnote\n", ""},
      {"7;Hof;146,940000;-;0,600000;Tone;100,0;88,5;023;NN;FM;5,00;;note\n", ""},
      {"7,Hof,146.940000,-,0.600000\r\n",
       "row 1: no CHIRP header (Location,Name,Frequency,...), and its 5 cells are none of CHIRP's "
       "column sets "
       "(14, 18, 20 or 21 cells)"},
  };
  for (const auto& c : cases) {
    CsvOptions o;
    o.headerless = true;
    o.in_order = true;
    Plug p;
    const CsvRead r = plug_from_csv(c.text, o, p);
    if (!c.error.empty()) {
      EXPECT_EQ(r.error, c.error);
      continue;
    }
    ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
    const Mode& m = p.modes[0];
    EXPECT_EQ(m.rx_hz, 146940000) << c.text;
    EXPECT_EQ(m.tx_hz, 146340000) << c.text;
    EXPECT_EQ(m.tx_tone, (Tone{true, 10000, true})) << c.text;
    EXPECT_EQ(m.name, "Hof") << c.text;
    EXPECT_EQ(m.comment, "note") << c.text;
    EXPECT_EQ(m.row, 1) << "the first row pasted is row 1";
  }
  // What the reader has no use for is named by its column.
  CsvOptions paste;
  paste.headerless = true;
  Plug q;
  const CsvRead unread = plug_from_csv(
      "7,Hof,146.940000,-,0.600000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,note,,,,\r\n"
      "8,Hof,146.940000,-,0.600000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,,,note,CQCQCQ,,,\r\n",
      paste, q);
  ASSERT_TRUE(unread.ok) << unread.error;
  EXPECT_EQ(unread.unread, (std::vector<std::string>{"Power", "URCALL"}));
  // With a header the header decides; a file needs one.
  Plug p;
  CsvOptions o;
  o.headerless = true;
  EXPECT_TRUE(plug_from_csv(kChirpHeader14 + c14 + "\r\n", o, p).ok);
  EXPECT_EQ(plug_from_csv(c14 + "\r\n", false, p).error,
            "row 1: not a CHIRP header (Location,Name,Frequency,...): no Location column");
}

// Name, Comment and Skip come back as written, spaces and bytes and all; a cell a
// spreadsheet would run as a formula is written after an apostrophe that
// the reader takes away, while Duplex keeps CHIRP's + and -.
TEST(CsvText, FreeTextIsKeptAndNeverAFormula) {
  struct Case {
    std::string name, comment, name_cell, comment_cell;
  } cases[] = {
      {"=1+1", "-5 dB", "'=1+1", "'-5 dB tot=8"},
      {"+49 Hof", "@home", "'+49 Hof", "'@home tot=8"},
      {"'=x", "''-y", "''=x", "'''-y tot=8"},
      {" PMR 01", "two  spaces ", " PMR 01", "two  spaces  tot=8"},
      {"it's", "a-b", "it's", "a-b tot=8"},
      {"M\xF6"
       "dling",
       "Stra\xDF"
       "e",
       "M\xF6"
       "dling",
       "Stra\xDF"
       "e tot=8"},  // Latin-1 bytes pass through
      {"", "", "MODE 1", "tot=8"},
  };
  for (const auto& c : cases) {
    Plug p;
    Mode& m = p.modes[0];
    m.used = true;
    m.rx_hz = 146940000;
    m.tx_hz = 146340000;
    m.tot = 8;
    m.name = c.name;
    m.comment = c.comment;
    const std::string csv = plug_to_csv(p);
    const std::string line = csv.substr(csv.find("\r\n") + 2);
    EXPECT_EQ(line.substr(0, line.find(",146.94")), "1," + c.name_cell) << line;
    EXPECT_NE(line.find(",146.940000,-,0.600000,"), std::string::npos) << line;
    EXPECT_NE(line.find(",FM,5.00,," + c.comment_cell + ","), std::string::npos) << line;
    Plug back;
    ASSERT_TRUE(plug_from_csv(csv, false, back).ok);
    EXPECT_EQ(back.modes[0].name, c.name);
    EXPECT_EQ(back.modes[0].comment, c.comment);
    EXPECT_EQ(plug_to_csv(back), csv);
  }
}

// The Comment's settings leave the rest of the text as it stood.
TEST(CsvText, TheCommentKeepsItsTextBesideTheSettings) {
  const std::pair<std::string, std::string> cases[] = {
      {"tot=5", ""},           {"tot=5 a  b", "a  b"},
      {"a tot=5 b", "a b"},    {"a  b tot=5 ", "a  b "},
      {"tot=5 scan=1 x", "x"}, {"  ", ""},
      {"\"x, y\"", "x, y"},
  };
  for (const auto& [cell, rest] : cases) {
    Plug p;
    ASSERT_TRUE(
        plug_from_csv(kChirpHeader14 + "1,A,146.52,,0,,88.5,88.5,023,NN,FM,5.00,," + cell + "\r\n",
                      false, p)
            .ok)
        << cell;
    EXPECT_EQ(p.modes[0].comment, rest) << cell;
  }
}

TEST(CsvText, DuplexAndOffsetAsChirpShowsThem) {
  struct Case {
    int64_t rx, tx;
    std::string duplex, offset;
  } cases[] = {
      {146520000, 146520000, "", "0.000000"},  {146940000, 146340000, "-", "0.600000"},
      {147000000, 147600000, "+", "0.600000"}, {155340000, 150000000, "split", "150.000000"},
      {162550000, 0, "off", "0.000000"},
  };
  for (const auto& c : cases) {
    Mode m;
    m.used = true;
    m.rx_hz = c.rx;
    m.tx_hz = c.tx;
    const DuplexOffset d = chirp_duplex(m);
    EXPECT_EQ(d.duplex, c.duplex) << c.tx;
    EXPECT_EQ(d.offset, c.offset) << c.tx;
  }
}

}  // namespace
}  // namespace codeplug
