#include "codeplug/csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace codeplug {
namespace {

const std::string kHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,"
    "Skip,Comment\r\n";

std::string row(int loc, const std::string& freq, const std::string& rest = ",0,,88.5,88.5,023,NN,FM,5.00,,") {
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
      {"Name,Frequency\r\n" + row(1, "146.52"), "row 1: not a CHIRP header (Location,Name,Frequency,...): no Location column"},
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
      {kHeader + row(1, "146.52", "x,0,,88.5,88.5,023,NN,FM,5.00,,"), "row 2: Duplex \"x\" is not one of"},
      {kHeader + row(1, "146.52", ",0,DTCS,88.5,88.5,023,NN,FM,5.00,,"),
       "row 2: tone mode DTCS cannot be encoded (CTCSS tones only, no DCS)"},
      {kHeader + row(1, "146.52", ",0,Tone,abc,88.5,023,NN,FM,5.00,,"), "row 2: rToneFreq \"abc\" is not a tone in Hz"},
      {kHeader + row(1, "146.52", ",0,,88.5,88.5,023,NN,AM,5.00,,"), "row 2: mode AM: the radio does FM only"},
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
      {{5, 100, 7}, {1, 3, 2},
       "rows become modes 1, 2, ... in the order of Location (row 2: Location 5 becomes mode 1)"},
      {{0, 32}, {1, 2}, "rows become modes 1, 2, ... in the order of Location (row 2: Location 0 becomes mode 1)"},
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
  CsvRead r = read(kHeader + row(9, "147.0", ",0,,88.5,88.5,023,NN,FM,5.00,,\"scan=2,9,4 type=dual p1=9 p2=2\"") +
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
  r = read(kHeader + row(0, "147.0", ",0,,88.5,88.5,023,NN,FM,5.00,,\"scan=1 type=single p1=1\"") + row(1, "146.52"), p);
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
      {"split,150.0,Cross,88.5,123.0,023,NN,FM,5.00,,", 150000000, {true, 12300, true}, {true, 8850, true}},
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
      {"Cross,67.0,100.0,023,NN,023,Tone->DTCS", false, "cross mode Tone->DTCS: the radio has no DCS", {}, {}},
      {"TSQL-R,88.5,100.0,023,NN,023,Tone->Tone", false,
       "Tone TSQL-R is reverse tone squelch (the receiver mutes on the tone), which this radio cannot do; "
       "files of earlier codeplug releases mean a receive tone alone by it: --tsql-r-as-rx-tone reads them so",
       {}, {}},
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
        "\"Location\";\"Name\";\"Frequency\";\"Duplex\";\"Offset\";\"Tone\";\"rToneFreq\";\"cToneFreq\"\r\n"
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
  } cases[] = {{"tot=none", TotZero::kNone}, {"tot=fixed", TotZero::kFixed}, {"tot=0", TotZero::kAsTarget}};
  for (const auto& c : cases) {
    Plug p;
    ASSERT_TRUE(read(kHeader + row(1, "146.52", std::string(",0,,88.5,88.5,023,NN,FM,5.00,,") + c.word), p).ok);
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
  EXPECT_EQ(csv,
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
