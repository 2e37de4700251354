/*
 * Exercises Document from outside: each test builds one, changes it through its public calls, and
 * checks the view, the saved bytes and the undo history. The helper saved() turns a document into
 * bytes so that two states can be compared, but it goes through save() and so also resets what
 * dirty() measures from. plugedit_doc() and chirp_export() supply a plugedit image and a CHIRP
 * file to open. Tests that walk a table of cases either build a fresh document per case or undo
 * each one, so no case depends on an earlier one.
 */
#include "codeplug/document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace codeplug {
namespace {

// The bytes a plug of n of modgen's default records is saved as.
std::vector<uint8_t> saved(Document& d, Format f = Format::Raw) {
  std::vector<uint8_t> out;
  // Saving moves the state that dirty() is measured from, so a test that checks dirty() after
  // calling this helper sees a document with nothing unsaved. The undo and redo history is left as
  // it was.
  const Result r = d.save(f, "OUT", out);
  EXPECT_TRUE(r.ok) << r.error;
  return out;
}

// A plugedit file: channel 1 at 146.5200 MHz both ways (plugedit's own record).
const uint8_t kPlugeditRecord[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xDF, 0xFF, 0xDF,
                                     0x5F, 0x80, 0x80, 0xE1, 0x23, 0x63, 0x4C, 0x25};
Document plugedit_doc() {
  // The image is the 32 records and one more byte. FFh everywhere makes every channel empty until
  // a record is copied over it.
  std::vector<uint8_t> file(k2biBytes, 0xFF);
  std::copy(std::begin(kPlugeditRecord), std::end(kPlugeditRecord), file.begin());
  // The byte after the last record is zero, as it is in the .2BI files the document itself saves
  // (see the EPROM test).
  file.back() = 0;
  Document d;
  const Result r = d.open("P.2BI", file, std::nullopt);
  EXPECT_TRUE(r.ok) << r.error;
  return d;
}

TEST(Document, StartsAsModgenDoes) {
  Document d;
  const View v = d.view();
  EXPECT_EQ(v.format, Format::Raw);
  EXPECT_EQ(v.layout, Layout::Modgen);
  EXPECT_EQ(v.modes, 16);
  EXPECT_TRUE(v.counted);
  EXPECT_FALSE(v.dirty);
  ASSERT_EQ(v.modgen.size(), 16u);
  EXPECT_EQ(v.modgen[0].rx, "144.0000");
  // The raw file's length follows the number of modes: 16 modes give 16 records, not the module's
  // full 32.
  EXPECT_EQ(saved(d).size(), 16u * kRecordBytes);
}

// Each accepted edit: what the mode's cell shows after it, and that only its
// record changed.
TEST(Document, ModgenEditsShowTheirValueAndTouchOneRecord) {
  // The pointer to member lets one table name which cell of the row to read, so a new field needs
  // only a new line.
  struct Case {
    const char* field;
    const char* value;
    std::string ModgenRow::*cell;
    const char* shown;
  };
  const Case cases[] = {
      {"rx", "146.52", &ModgenRow::rx, "146.5200"},
      {"rx", " 147.105 ", &ModgenRow::rx, "147.1050"},
      {"tx", "146.52", &ModgenRow::tx, "146.5200"},
      {"rxTone", "XZ", &ModgenRow::rx_tone, "67.0 (XZ)"},
      {"txTone", "1Z", &ModgenRow::tx_tone, "100.0 (1Z)"},
      {"txTone", "off", &ModgenRow::tx_tone, "Disabled"},
      {"squelch", "", &ModgenRow::squelch, "RCS only"},
  };
  // A fresh document per case keeps the byte comparison below to the one edit under test.
  for (const Case& c : cases) {
    Document d;
    const std::vector<uint8_t> before = saved(d);
    const EditResult r = d.edit(3, c.field, c.value);
    ASSERT_TRUE(r.ok()) << c.field << " " << c.value << ": " << r.reason;
    EXPECT_EQ(d.view().modgen[2].*c.cell, c.shown) << c.field << " " << c.value;
    const std::vector<uint8_t> after = saved(d);
    for (size_t k = 0; k < before.size(); ++k) {
      // Mode 3 is index 2. With 16-byte records it owns bytes 32 to 47, since 32 / 16 and 47 / 16
      // both give 2; a change at any other offset fails.
      if (k / kRecordBytes != 2) {
        ASSERT_EQ(before[k], after[k]) << c.field << " byte " << k;
      }
    }
  }
}

TEST(Document, SimplexMarkerCopiesReceiveAndARepeaterInputIsOffered) {
  Document d;
  // The offer is the usual repeater input 0.6 MHz below the receive frequency: 146.94 - 0.60 =
  // 146.34. It comes back in the result and is not written to the record.
  EXPECT_EQ(d.edit(1, "rx", "146.94").offer, "146.3400");
  EXPECT_EQ(d.view().modgen[0].tx, "144.0000");  // offered, not taken
  // The "offset" field takes the transmit frequency itself, not the difference, so accepting an
  // offer means passing its text back here.
  EXPECT_TRUE(d.edit(1, "offset", "146.34").ok());
  EXPECT_EQ(d.view().modgen[0].tx, "146.3400");
  // A trailing S means simplex: the receive frequency is written to transmit as well, so there is
  // nothing left to offer.
  const EditResult s = d.edit(2, "rx", "146.94S");
  EXPECT_EQ(s.offer, "");
  EXPECT_EQ(d.view().modgen[1].tx, "146.9400");
}

// A refusal names its reason and leaves the bytes and the history as they were.
TEST(Document, RefusalsKeepEverything) {
  struct Case {
    int mode;
    const char* field;
    const char* value;
    const char* reason;
  };
  // The values sit just past the limits where there is one: 139.99 below 140 MHz, time-out 32
  // above 31, mode 0 below 1.
  const Case cases[] = {
      {1, "rx", "139.99", "outside 140.0000-190.0000 MHz"},
      {1, "rx", "146,52", "a decimal point, not a comma"},
      {1, "rxTone", "abc", "not a tone"},
      {1, "tot", "32", "a time-out code from 0 to 31"},
      {0, "rx", "146.52", "no such mode"},
      {1, "nonsense", "1", "no such field"},
  };
  for (const Case& c : cases) {
    Document d;
    const std::vector<uint8_t> before = saved(d);
    const EditResult r = d.edit(c.mode, c.field, c.value);
    // Only part of the reason is matched, so the wording around it may change without breaking the
    // table.
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.value << ": " << r.reason;
    EXPECT_EQ(saved(d), before) << c.value;
    // A refused edit must not push a state, or the user's next undo would appear to do nothing.
    EXPECT_FALSE(d.view().can_undo) << c.value;
  }
}

TEST(Document, UndoReturnsTheBytesExactlyAndTheOpenedStateIsClean) {
  Document d;
  const std::vector<uint8_t> opened = saved(d);
  // states[k] holds the file after k changes, so undoing change k must give states[k - 1].
  std::vector<std::vector<uint8_t>> states = {opened};
  ASSERT_TRUE(d.edit(1, "rx", "146.52").ok());
  states.push_back(saved(d));
  ASSERT_TRUE(d.edit(1, "rxTone", "XZ").ok());
  states.push_back(saved(d));
  // Lowering the number of modes is a history step like an edit: the file shrinks to 3 records
  // here, and the first undo below must bring back all 16.
  ASSERT_EQ(d.set_modes("3"), "");
  states.push_back(saved(d));
  // saved() above made the last state the saved one.
  EXPECT_FALSE(d.dirty());
  // The loop saves after each undo. Those saves must not drop the redo states, because the redo
  // after the loop relies on them.
  for (size_t k = states.size() - 1; k > 0; --k) {
    ASSERT_TRUE(d.undo());
    EXPECT_EQ(saved(d, Format::Raw), states[k - 1]) << k;
  }
  // Three changes were made and three undone, so the history is empty and undo() reports that by
  // returning false.
  EXPECT_FALSE(d.undo());
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(saved(d), states[1]);
}

TEST(Document, UnsavedChangesGoWhenUndoReachesTheOpenedState) {
  Document d;
  EXPECT_FALSE(d.dirty());
  ASSERT_TRUE(d.edit(1, "rx", "146.52").ok());
  EXPECT_TRUE(d.dirty());
  // dirty() compares revisions, not a flag set by edits, so undoing back to the opened state
  // clears it and redoing sets it again.
  d.undo();
  EXPECT_FALSE(d.dirty());
  d.redo();
  EXPECT_TRUE(d.dirty());
  std::vector<uint8_t> out;
  ASSERT_TRUE(d.save(Format::Hex, "X.HEX", out).ok);
  EXPECT_FALSE(d.dirty());
  d.undo();
  EXPECT_TRUE(d.dirty());  // the saved state is the one undone
}

TEST(Document, TheNumberOfModesKeepsTheRecordsBeyondIt) {
  Document d;
  // Mode 10 lies beyond the 4 modes set next. Its frequency can come back only if the records past
  // the count are kept and not reset to defaults.
  ASSERT_TRUE(d.edit(10, "rx", "150").ok());
  ASSERT_EQ(d.set_modes("4"), "");
  EXPECT_EQ(d.view().modgen.size(), 4u);
  ASSERT_EQ(d.set_modes("16"), "");
  EXPECT_EQ(d.view().modgen[9].rx, "150.0000");
  // 33 is one more than the 32 records a module holds.
  EXPECT_NE(d.set_modes("33"), "");
}

TEST(Document, RecordsReadFromTheEpromBecomeThePlugInItsLayout) {
  std::vector<uint8_t> records(kRawBytes);
  // Byte i is i * 7 modulo 256, for example byte 37 is 259 - 256 = 3. Neighbouring bytes and
  // neighbouring records differ, so data shifted by one of either would show.
  for (size_t i = 0; i < records.size(); ++i) records[i] = static_cast<uint8_t>(i * 7);
  Document d;  // 16 modes
  // This edit makes the document dirty and gives it an undo state, so the checks below show that
  // take_eprom() drops both.
  d.edit(1, "rx", "146.52");
  d.take_eprom(records.data());
  View v = d.view();
  EXPECT_EQ(v.name, "EPROM.RAW");
  EXPECT_EQ(v.modes, 16) << "modgen's number of modes stays";
  EXPECT_FALSE(v.dirty);
  EXPECT_FALSE(v.can_undo);
  // 16 of the 32 records were out of view. Raising the count brings them back, and the file then
  // equals everything that was read.
  EXPECT_EQ(d.set_modes("32"), "");
  EXPECT_EQ(saved(d), records);
  Document p = plugedit_doc();
  // The layout of the document open at the time decides how the same records are taken: here they
  // stay plugedit's, and the .2BI file is the records plus the closing zero.
  p.take_eprom(records.data());
  v = p.view();
  EXPECT_EQ(v.layout, Layout::Plugedit);
  std::vector<uint8_t> file = records;
  file.push_back(0);
  EXPECT_EQ(saved(p, Format::Bi2), file);
}

TEST(Document, PlugeditChannelsAreEditedWithPlugeditsEncoder) {
  Document d = plugedit_doc();
  ASSERT_EQ(d.view().layout, Layout::Plugedit);
  ASSERT_EQ(d.view().plugedit.size(), 32u);
  EXPECT_EQ(d.view().plugedit[0].rcv_edit, "146.5200");
  ASSERT_TRUE(d.edit(1, "xmt", "147.12").ok());
  EXPECT_EQ(d.view().plugedit[0].xmt_edit, "147.1200");
  // Channel 2 was all FFh, so typing a receive frequency is what turns an empty channel into a
  // used one.
  ASSERT_TRUE(d.edit(2, "rcv", "146.52").ok());
  EXPECT_FALSE(d.view().plugedit[1].empty);
  ASSERT_TRUE(d.edit(1, "p1", "2").ok());
  EXPECT_EQ(d.view().plugedit[0].p1, 2);
  // scan counts from 0, so scan[1] is channel 2, the one just made priority 1; its scan digit must
  // read '0'.
  EXPECT_EQ(d.view().plugedit[0].scan[1], '0');
  EXPECT_NE(d.edit(3, "xmt", "146.52").reason,
            "");  // an empty channel takes its receive frequency first
}

// A module's bytes may hold what plugedit's table cannot (here a squelch
// type of RCS only): an edit of the frequency re-encodes the channel, and
// what that changes beyond the field is named.
TEST(Document, APlugeditEditNamesWhatTheTableCannotKeep) {
  std::vector<uint8_t> file(k2biBytes, 0xFF);
  const uint8_t tail[4] = {0x06, 0x00, 0x00, 0x00};
  // The four bytes land at offsets 12 to 15 of channel 1. The rest of the record stays FFh, but it
  // no longer counts as empty because not all 16 bytes are.
  std::copy(std::begin(tail), std::end(tail), file.begin() + 12);
  file.back() = 0;
  Document d;
  ASSERT_TRUE(d.open("P.2BI", file, std::nullopt).ok);
  ASSERT_EQ(d.view().layout, Layout::Plugedit);
  const EditResult r = d.edit(1, "rcv", "146.52");
  ASSERT_TRUE(r.ok()) << r.reason;
  // The edit succeeds and still carries a notice: reason tells whether the value was taken, notice
  // what else the user should know.
  EXPECT_NE(r.notice.find("plugedit's channel table cannot hold this channel as it was: squelch type "),
            std::string::npos)
      << r.notice;
  // plugedit's own channel keeps all it holds: nothing to name.
  Document own = plugedit_doc();
  EXPECT_EQ(own.edit(1, "xmt", "147.12").notice, "");
}

TEST(Document, SavesAreConvertsBytes) {
  Document d;
  ASSERT_TRUE(d.edit(2, "rx", "147.33").ok());
  Input in;
  // The same plug is read back from its raw bytes into a separate Input, so convert() works from
  // the file alone and not from the document's own state.
  ASSERT_TRUE(read_input("IN.RAW", saved(d), {}, in).ok);
  for (const Format f : kFormats) {
    std::vector<uint8_t> want;
    const Result r = convert(in, f, "OUT", {}, want);
    std::vector<uint8_t> got;
    const Result g = d.save(f, "OUT", got);
    // Some formats may be refused. The two paths must then agree on the refusal as well as on the
    // bytes.
    EXPECT_EQ(r.ok, g.ok) << format_name(f);
    EXPECT_EQ(got, want) << format_name(f);
  }
}

TEST(Document, CsvRowsPasteThroughTheLayoutAndCopyBack) {
  Document d;
  const std::string header =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,"
      "Skip,"
      "Comment\r\n";
  int rows = 0;
  // Pasted rows go where `at` says, not where their Location says: Location 1 lands on mode 5.
  // Duplex - with 0.6 gives transmit 146.94 - 0.60 = 146.34.
  ASSERT_TRUE(
      d.paste_csv(5, header + "1,RPT,146.940000,-,0.600000,Tone,88.5,88.5,023,NN,FM,5.00,,\r\n", rows)
          .ok());
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(d.view().modgen[4].rx, "146.9400");
  EXPECT_EQ(d.view().modgen[4].tx, "146.3400");
  EXPECT_NE(d.copy_csv(5, 5).find("146.940000"), std::string::npos);
  // Two rows starting at mode 32 would need a mode 33, so the whole paste is refused.
  EXPECT_FALSE(d.paste_csv(32,
                           header + "1,A,146.5,,0,,88.5,88.5,023,NN,FM,5.00,,\r\n2,B,146.5,,0,,88.5,88."
                                    "5,023,NN,FM,5.00,,\r\n",
                           rows)
                   .ok());
}

TEST(Document, ARefusedOpenKeepsTheDocument) {
  Document d;
  ASSERT_TRUE(d.edit(1, "rx", "146.52").ok());
  // The bytes are not a CHIRP table. Opening has to succeed in full before it replaces anything,
  // so the earlier edit and its unsaved mark both survive.
  const Result r = d.open("X.CSV", std::vector<uint8_t>{'x', ',', '\n'}, std::nullopt);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(d.view().modgen[0].rx, "146.5200");
  EXPECT_TRUE(d.dirty());
}

// A cell takes what modgen's entry field would take, whole, or says why not.
TEST(Document, ModgenCellsTakeANumberWholeOrSayWhy) {
  struct Case {
    const char* field;
    const char* value;
    const char* reason;  // "" when taken
  };
  // The whole text must be one number, with spaces around it allowed and exponents read: 1.4652e2
  // is 146.52. The S suffix belongs to rx alone, so the same text is refused for tx. A bare 023 in
  // a tone cell is treated as a DCS code and not as 23 Hz.
  const Case cases[] = {
      {"rx", " 146.52 ", ""},
      {"rx", "146.52S", ""},
      {"rx", "1.4652e2", ""},
      {"rx", "abc", "not a number"},
      {"rx", "-146", "a negative number"},
      {"rx", "146.52.1", "not one number"},
      {"rx", "146.52Sx", "not one number"},
      {"rx", "", "no number"},
      {"tx", "146.52S", "not one number"},
      {"rxTone", "D023N", "is a DCS code"},
      {"rxTone", "023", "is a DCS code"},
      {"txTone", "-88.5", "a negative number"},
      {"txTone", "88.5x", "not one number"},
      {"p1", "5abc", "not one number"},
      {"p1", "-3", "a negative number"},
      {"tot", "3.x", "not one number"},
  };
  for (const Case& c : cases) {
    Document d;
    const std::vector<uint8_t> before = saved(d);
    const EditResult r = d.edit(2, c.field, c.value);
    // An empty reason marks a value that is taken; the refusal checks below do not apply to it.
    if (*c.reason == 0) {
      EXPECT_TRUE(r.ok()) << c.field << " '" << c.value << "': " << r.reason;
      continue;
    }
    EXPECT_NE(r.reason.find(c.reason), std::string::npos)
        << c.field << " '" << c.value << "': " << r.reason;
    EXPECT_EQ(saved(d), before) << c.value;
  }
  Document d;
  // The number of modes follows the same whole-number rule as the cells, and a refusal leaves the
  // count at 16.
  for (const char* text : {"-3", "5abc", "abc"}) EXPECT_NE(d.set_modes(text), "") << text;
  EXPECT_EQ(d.mode_count(), 16);
  EXPECT_EQ(d.set_modes(" 5 "), "");
  EXPECT_EQ(d.mode_count(), 5);
}

TEST(Document, AutoSelectIsItsOwnToggle) {
  Document d;
  ASSERT_TRUE(d.edit(1, "rxTone", "XZ").ok());
  const bool was = d.view().modgen[0].rx_autosel;
  // A copy, not a reference: input() returns the live document, which the next edit changes.
  const Plug before = d.input().values;
  ASSERT_TRUE(d.edit(1, "rxAuto", "").ok());
  EXPECT_NE(d.view().modgen[0].rx_autosel, was);
  // Comparing the decoded plugs shows that the toggle changed auto-select and nothing else, the
  // tone set above included.
  const std::vector<Difference> diffs = compare(before, d.input().values);
  ASSERT_EQ(diffs.size(), 1u);
  EXPECT_EQ(diffs[0].field, kFieldRxAutosel);
  ASSERT_TRUE(d.edit(1, "txAuto", "").ok());
  // Mode 2 has not been edited, so it stands for the default setting that mode 1 must now differ
  // from.
  EXPECT_NE(d.view().modgen[0].tx_autosel, d.view().modgen[1].tx_autosel);
}

// A typo in plugedit's frequency field never empties a channel; Empty does.
TEST(Document, PlugeditTyposNeverEmptyAChannel) {
  // An empty cell and 0 are in the list because either could be read as "no frequency", which on
  // the receive side would mean an empty channel.
  for (const char* typed : {"abc", "x146.52", "", "  ", "0", "-146.52", "146.52x", "146.5.2"}) {
    Document d = plugedit_doc();
    const EditResult r = d.edit(1, "rcv", typed);
    EXPECT_FALSE(r.ok()) << "'" << typed << "'";
    EXPECT_FALSE(d.view().plugedit[0].empty) << "'" << typed << "'";
    EXPECT_FALSE(d.view().can_undo);
  }
  Document d = plugedit_doc();
  EXPECT_NE(d.edit(1, "rcv", "abc").reason.find("not a frequency"), std::string::npos);
  // The same 0 that is refused for receive is accepted for transmit, so the two fields need
  // separate rules.
  EXPECT_TRUE(d.edit(1, "xmt", "0").ok());  // no transmit frequency: receive only
  EXPECT_TRUE(d.clear(1).ok());
  EXPECT_TRUE(d.view().plugedit[0].empty);
  d.undo();
  EXPECT_FALSE(d.view().plugedit[0].empty);
}

TEST(Document, ARecordCutShortIsAMode) {
  Document d;
  // 17 bytes are one full 16-byte record and one byte of a second, and the count rounds up to 2.
  ASSERT_TRUE(d.open("P.RAW", std::vector<uint8_t>(17, 0xFF), std::nullopt).ok);
  EXPECT_EQ(d.view().modes, 2);
  EXPECT_EQ(d.view().modgen.size(), 2u);
}

// A CHIRP export of n rows, 146.000 MHz up in 15 kHz steps; `odd` replaces
// some rows (by index) with rows the radio cannot hold.
std::vector<uint8_t> chirp_export(int n, const std::vector<std::pair<int, std::string>>& odd) {
  std::string csv =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,"
      "Skip,"
      "Comment\r\n";
  for (int i = 0; i < n; ++i) {
    char f[16];
    std::snprintf(f, sizeof f, "%.6f", 146.0 + 0.015 * i);
    std::string row = std::to_string(i) + ",N" + std::to_string(i) + "," + f +
                      ",,0.000000,,88.5,88.5,023,NN,FM,5.00,,";
    // The replacement text starts after the Location, so an odd row keeps its place and number in
    // the file.
    for (const auto& [at, text] : odd)
      if (at == i) row = std::to_string(i) + "," + text;
    csv += row + "\r\n";
  }
  return std::vector<uint8_t>(csv.begin(), csv.end());
}

TEST(Document, AChirpExportOpensWithWhatTheRadioCanHold) {
  const std::vector<std::pair<int, std::string>> odd = {
      {1, "DCS,146.520000,,0.000000,DTCS,88.5,88.5,023,NN,FM,5.00,,"},
      {2, "UHF,446.000000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,"},
      {3, "RXO,146.600000,off,0.000000,,88.5,88.5,023,NN,FM,5.00,,"}};
  Document d;
  const Result r = d.open("X.CSV", chirp_export(8, odd), std::nullopt);
  ASSERT_TRUE(r.ok) << r.error;
  // The Locations stay the knob positions: Location 4 is mode 5, modes 2-4
  // stay unused.
  EXPECT_EQ(d.view().modes, 8);
  EXPECT_EQ(d.view().modgen[0].name, "N0");
  EXPECT_TRUE(d.view().modgen[1].blank);
  EXPECT_EQ(d.view().modgen[4].name, "N4");
  ASSERT_GE(r.notes.size(), 3u);
  // Notes number rows by the file's lines: index 1 is row 3, with Location 1.
  EXPECT_NE(r.notes[0].find("row 3 (Location 1, DCS) left out: "), std::string::npos) << r.notes[0];
  EXPECT_NE(r.notes[1].find("row 4 (Location 2, UHF) left out: "), std::string::npos) << r.notes[1];
  EXPECT_NE(r.notes[2].find("row 5 (Location 3, RXO) left out: receive only"), std::string::npos)
      << r.notes[2];
  // Every format saves: nothing the radio cannot hold is left in it.
  for (const Format f : kFormats) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(d.save(f, "OUT", out).ok) << format_name(f);
  }
}

// A TSQL-R row names the page's own way to read it, never a command-line
// option; taken, the row opens as a receive tone alone.
TEST(Document, ATsqlRRowNamesThePagesChoice) {
  const std::vector<uint8_t> file =
      chirp_export(3, {{1, "REV,146.520000,,0.000000,TSQL-R,88.5,100.0,023,NN,FM,5.00,,"}});
  Document d;
  Result r = d.open("R.CSV", file, std::nullopt);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_FALSE(r.notes.empty());
  EXPECT_NE(r.notes[0].find("row 3 (Location 1, REV) left out: Tone TSQL-R is reverse tone squelch"),
            std::string::npos)
      << r.notes[0];
  EXPECT_NE(r.notes[0].find("\"Read TSQL-R as a receive tone\" reads them so"), std::string::npos)
      << r.notes[0];
  for (const std::string& n : r.notes) EXPECT_EQ(n.find("--"), std::string::npos) << n;
  // The choice affects files opened from now on, not the plug already held, so the file has to be
  // opened again.
  d.read_tsql_r_as_rx_tone(true);
  r = d.open("R.CSV", file, std::nullopt);
  ASSERT_TRUE(r.ok) << r.error;
  // 10000 is 100.0 Hz in hundredths. It comes from the row's cToneFreq column, not from the 88.5
  // in rToneFreq.
  EXPECT_EQ(d.input().values.modes[1].rx_tone, (Tone{true, 10000, true}));
  ASSERT_EQ(r.notes.size(), 2u);
  EXPECT_EQ(r.notes[0], "R.CSV: row 3: TSQL-R read as a receive tone alone");
  // Because this file uses Location 0, every Location moves up by one to its mode. A file that
  // starts at 1, like the one in the Latin-1 test, keeps Location 1 as mode 1.
  EXPECT_EQ(r.notes[1], "R.CSV: Locations 0 to 31 are modes 1 to 32 (row 2: Location 0 is mode 1)");
}

// A paste takes rows with or without a header, in CHIRP's column sets;
// what it leaves out is named, the rest is pasted.
TEST(Document, APasteNamesWhatItDrops) {
  Document d;  // a new plug: modgen's records
  int rows = 0;
  // These rows have no header and 21 cells, while the refused paste further down has 14, so the
  // column set is told from the rows themselves.
  EditResult r = d.paste_csv(
      3,
      "7,KEEP,147.330000,+,0.600000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,S,5.0W,club,,,,\r\n"
      "8,DCS,146.520000,,0.000000,DTCS,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n"
      "9,TOO,147.390000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n",
      rows);
  ASSERT_TRUE(r.ok()) << r.reason;
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(d.view().modgen[2].name, "KEEP");
  EXPECT_EQ(d.view().modgen[2].tx, "147.9300");
  // Pasted rows close up: the DCS row leaves no gap, and TOO takes mode 4. Opening a file differs,
  // since there a row left out leaves its mode unused.
  EXPECT_EQ(d.view().modgen[3].name, "TOO");
  EXPECT_EQ(r.notice,
            "row 2 not pasted: tone mode DTCS cannot be encoded (CTCSS tones only, no DCS)\n"
            "the Power column is not read: the radio has no such setting\n"
            "Skip of row 1: not kept beside a module (Name and Comment are)");
  // Nothing the layout can hold: refused, nothing changed.
  const std::vector<uint8_t> before = d.input().module.bytes;
  r = d.paste_csv(1, "1,UHF,446.000000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,\r\n", rows);
  EXPECT_EQ(r.reason, "row 1 not pasted: 446.0000 MHz is outside 140-190 MHz");
  EXPECT_EQ(d.input().module.bytes, before);
}

TEST(Document, MoreThan32RowsAskWhichToOpen) {
  Document d;
  const Result r = d.open(
      "BIG.CSV", chirp_export(40, {{5, "DCS,146.520000,,0.000000,DTCS,88.5,88.5,023,NN,FM,5.00,,"}}),
      std::nullopt);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("39 rows the radio can hold"), std::string::npos) << r.error;
  // The list has all 40 rows, the DCS row included, although the error counts just the 39 that the
  // radio can hold.
  ASSERT_EQ(d.choice().size(), 40u);
  EXPECT_EQ(d.view().name, "PLUG.RAW");  // the document stays until rows are chosen
  std::vector<int> last;
  for (int row = 10; row <= 41; ++row) last.push_back(row);
  const Result o = d.open_rows("BIG.CSV", chirp_export(40, {}), last);
  ASSERT_TRUE(o.ok) << o.error;
  // The chosen rows fill modes 1 to 32 in order. Their Locations, 8 to 39, could not all serve as
  // knob positions.
  EXPECT_EQ(d.view().modes, 32);
  EXPECT_EQ(d.view().modgen[0].name, "N8");
  EXPECT_EQ(d.view().modgen[31].name, "N39");
  EXPECT_NE(o.notes[0].find("row 2 (Location 0, N0) left out: not chosen"), std::string::npos)
      << o.notes[0];
}

// Rows move as a spreadsheet's do: their records go byte for byte to the
// other mode numbers, and one undo brings them back.
TEST(Document, RowsMoveInsertDeleteAndFillDown) {
  Document d;
  ASSERT_TRUE(d.edit(1, "rx", "146.01").ok());
  ASSERT_TRUE(d.edit(2, "rx", "146.02").ok());
  ASSERT_TRUE(d.edit(3, "rx", "146.03").ok());
  const auto rx = [&] {
    std::string s;
    // Takes the three digits after "146.", so "146.0100" gives "010". Each row adds four
    // characters, and the first 16 cover four rows.
    for (const ModgenRow& r : d.view().modgen) s += r.rx.substr(4, 3) + " ";
    return s.substr(0, 16);
  };
  ASSERT_EQ(rx(), "010 020 030 000 ");
  const std::vector<uint8_t> start = saved(d);
  struct Case {
    const char* what;
    std::function<EditResult()> act;
    const char* rows;  // the first four rows' kHz after it ("" when refused)
  };
  // The lambdas work on the one shared document. That holds together because every accepted act is
  // undone before the next case runs.
  const Case cases[] = {
      {"up", [&] { return d.move_rows(2, 3, -1); }, "020 030 010 000 "},
      {"down", [&] { return d.move_rows(1, 1, 1); }, "020 010 030 000 "},
      {"first up", [&] { return d.move_rows(1, 2, -1); }, ""},
      {"last down", [&] { return d.move_rows(16, 16, 1); }, ""},
      {"delete", [&] { return d.delete_rows(1, 2); }, "030 000 000 000 "},
      {"insert", [&] { return d.insert_row(2); }, "010 000 020 030 "},
      {"fill", [&] { return d.fill_down(1, 3, "rx"); }, "010 010 010 000 "},
  };
  for (const Case& c : cases) {
    const EditResult r = c.act();
    if (*c.rows == 0) {
      EXPECT_FALSE(r.ok()) << c.what;
    } else {
      ASSERT_TRUE(r.ok()) << c.what << ": " << r.reason;
      EXPECT_EQ(rx(), c.rows) << c.what;
      // A single undo must reverse the whole act, even when it changed several records, as the
      // fill of modes 2 and 3 does.
      ASSERT_TRUE(d.undo()) << c.what;
    }
    EXPECT_EQ(saved(d), start) << c.what;
  }
  EXPECT_EQ(d.view().modes, 16);
  ASSERT_TRUE(d.delete_rows(1, 2).ok());
  // Deleting rows lowers the count of a raw file, 16 - 2 = 14, and inserting one raises it to 15,
  // so the saved length changes with them.
  EXPECT_EQ(d.view().modes, 14);  // a raw file holds fewer modes
  ASSERT_TRUE(d.insert_row(1).ok());
  EXPECT_EQ(d.view().modes, 15);
}

TEST(Document, NamesAndCommentsStayWithTheirModesIntoCsv) {
  Document d;
  ASSERT_TRUE(d.edit(2, "name", "RPT").ok());
  ASSERT_TRUE(d.edit(2, "comment", "=cmd").ok());
  ASSERT_TRUE(d.edit(2, "rx", "146.94").ok());        // an edit of the record keeps them
  // Transmit 144.0 is too far from 146.94 to be a plain repeater shift, so CHIRP's form is
  // "split", where Offset holds the transmit frequency itself.
  EXPECT_EQ(d.view(true).modgen[1].duplex, "split");  // the offer not taken: TX still 144.0000
  EXPECT_EQ(d.view(true).modgen[1].offset, "144.000000");
  ASSERT_TRUE(d.edit(2, "offset", "146.34").ok());
  EXPECT_EQ(d.view(true).modgen[1].duplex, "-");
  EXPECT_EQ(d.view(true).modgen[1].offset, "0.600000");
  // Without the argument, view() leaves Duplex and Offset empty, since working them out costs time
  // per mode.
  EXPECT_EQ(d.view().modgen[1].duplex, "");
  ASSERT_TRUE(d.move_rows(2, 2, 1).ok());
  EXPECT_EQ(d.view().modgen[2].name, "RPT");
  EXPECT_EQ(d.view().modgen[1].name, "");
  const std::vector<uint8_t> csv = saved(d, Format::Csv);
  const std::string text(csv.begin(), csv.end());
  EXPECT_NE(text.find("3,RPT,146.940000,-,0.600000"), std::string::npos) << text;
  EXPECT_FALSE(d.edit(20, "name", "X").ok());  // beyond the number of modes
  ASSERT_EQ(d.set_modes("32"), "");
  // Either step may be the one that refuses; what must not happen is that an empty mode ends up
  // with a name.
  EXPECT_FALSE(d.clear(20).ok() && d.edit(20, "name", "X").ok());  // an empty mode has no name
  ASSERT_TRUE(d.clear(3).ok());
  EXPECT_EQ(d.view().modgen[2].name, "");
}

// A Latin-1 file stays Latin-1 where typed text can be, else all of it
// becomes UTF-8: never a mix of the two.
TEST(Document, TypedTextJoinsTheFilesEncoding) {
  const std::string head =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,"
      "Skip,"
      "Comment\r\n";
  const std::string file = head + "1,Caf\xE9,146.520000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,\r\n" +
                           "2,B,146.550000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,\r\n";
  Document d;
  ASSERT_TRUE(d.open("L1.CSV", std::vector<uint8_t>(file.begin(), file.end()), std::nullopt).ok);
  // E9h is é in Latin-1. The view hands out UTF-8, so the one byte is shown as C3h A9h while the
  // document keeps E9h.
  EXPECT_EQ(d.view().modgen[0].name, "Caf\xC3\xA9");  // shown as its characters
  ASSERT_TRUE(d.edit(2, "name", "Zo\xC3\xAB").ok());
  EXPECT_EQ(d.input().values.modes[1].name, "Zo\xEB");  // kept Latin-1, as the file is
  EXPECT_EQ(d.view().modgen[1].name, "Zo\xC3\xAB");
  ASSERT_TRUE(d.edit(2, "comment", "5 \xE2\x82\xAC").ok());  // a euro sign has no Latin-1 byte
  // Mode 1 was not touched, yet its name is converted too: one character outside Latin-1 moves
  // every kept text to UTF-8, so the file has a single encoding.
  EXPECT_EQ(d.input().values.modes[0].name, "Caf\xC3\xA9");
  EXPECT_EQ(d.input().values.modes[1].name, "Zo\xC3\xAB");
  EXPECT_EQ(d.input().values.modes[1].comment, "5 \xE2\x82\xAC");
}

}  // namespace
}  // namespace codeplug
