#include "modgen/datamenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "modgen/datafile.h"
#include "modgen/program_image.h"
#include "modgen/test_support.h"
#include "pc/serial.h"
#include "pc/testing/file_faults.h"
#include "pc/testing/golden_screen.h"
#include "tools/iupsim/device.h"
#include "tools/iupsim/loopback.h"

namespace modgen {
namespace {

using test_support::FilesTest;

// Window 0's interior starts at screen (11, 8); its key prompt is on row 12.
constexpr int kMsgX = 11, kMsgY = 8, kPromptRow = 12;

class DataMenu : public FilesTest {
 protected:
  static std::string image_bytes(int records = kMaxModes) {
    return {reinterpret_cast<const char*>(image().bytes()), static_cast<size_t>(16 * records)};
  }
  // Keys for: the output menu's raw or HEX item, the name, Enter.
  static std::string save_keys(bool hex, const std::string& name) {
    return std::string(hex ? "{Down}" : "") + "{Enter}" + name + "{Enter}";
  }
  static std::string load_keys(const std::string& name) { return "{Enter}" + name + "{Enter}"; }
};

std::string pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + 7 * i);
  return s;
}

// --- Screens ------------------------------------------------------------------

TEST_F(DataMenu, GoldenMenusAndNamePrompt) {
  EXPECT_EQ(run_screen("", write_data), pc::kScriptEndedStatus);
  testkit::expect_golden_screen("modgen/data_output_menu");
  EXPECT_EQ(pc::screen().attr(25, 8), 0x1E);  // first item highlighted
  // The status bar is written into the main window first, in colour 1.
  EXPECT_EQ(text_at(7, 23, 20), "Use arrow keys to mo");
  EXPECT_EQ(pc::screen().attr(6, 23), 0x1F);

  fresh_program();
  EXPECT_EQ(run_screen("{Down}", read_data), pc::kScriptEndedStatus);
  testkit::expect_golden_screen("modgen/data_input_menu");

  fresh_program();
  EXPECT_EQ(run_screen("{Enter}my.bin", write_data), pc::kScriptEndedStatus);
  testkit::expect_golden_screen("modgen/name_prompt");
  EXPECT_EQ(text_at(10, 9, 18), "Datafile to write:");
  EXPECT_EQ(pc::screen().attr(10, 9), 0x71);
  EXPECT_EQ(text_at(30, 9, 8), "my.bin  ");
  EXPECT_EQ(pc::screen().attr(69, 9), 0x1E);  // the 40-cell field in colour 1
  EXPECT_EQ(pc::screen().attr(70, 9), 0x70);
  EXPECT_EQ(pc::screen().cursor_shape, pc::CursorShape::Underline);
}

TEST_F(DataMenu, MenuKeys) {
  struct Case {
    const char* keys;
    int windows;  // open when the keys ran out; 1 means the menu has returned
  } cases[] = {
      {"{Esc}", 1},          {"+-{PgUp}{PgDn}{F8}", 2},   // offered again
      {"+{Esc}", 1},         {"{F1}", 3},                 // its help, over the menu
      {"{F1}x", 2},          {"{Down}{Down}{Enter}", 1},  // a programmer item, then back
      {"{Enter}{Esc}", 1},                                // Escape at the name prompt
      {"{Enter}{Enter}", 1},                              // an empty name
  };
  // The programmer items go to a programmer that never answers, in-process:
  // each ends after its time-out on the fake clock, whatever serial ports
  // the machine has (a real /dev/ttyS0 took seconds, and another test holding
  // it made the item fail).
  iup::Config silent;
  silent.faults.silent = true;
  iup::Device dev(silent);
  iup::LoopbackProgrammer sim(dev);
  for (const auto& c : cases) {
    for (auto screen : {write_data, read_data}) {
      fresh_program();
      pc::set_com_factory([&](int) { return sim.connect(); });
      int status = run_screen(c.keys, screen);
      EXPECT_EQ(status, c.windows == 1 ? 0 : pc::kScriptEndedStatus) << c.keys;
      EXPECT_EQ(windows_open(), c.windows) << c.keys;
      EXPECT_EQ(entries(), std::vector<std::string>{}) << c.keys;
      EXPECT_EQ(image().max_chan, 15) << c.keys;
    }
  }
  EXPECT_EQ(sim.connections(), 2u) << "the programmer items of both menus";
}

TEST_F(DataMenu, HelpTexts) {
  EXPECT_EQ(run_screen("{F1}", write_data), pc::kScriptEndedStatus);
  EXPECT_NE(row(8).find("DATA OUTPUT MENU SCREEN"), std::string::npos) << row(8);
  EXPECT_NE(row(13).find(" intel Hex format will be written as an ASCII"), std::string::npos);
  fresh_program();
  EXPECT_EQ(run_screen("{F1}", read_data), pc::kScriptEndedStatus);
  EXPECT_NE(row(8).find("DATA INPUT MENU SCREEN"), std::string::npos) << row(8);
  EXPECT_NE(row(13).find("the data format as it is read."), std::string::npos);
}

TEST_F(DataMenu, NamePromptScrollsALongName) {
  // "Datafile to write:" puts the field at screen column 30 of row 9.
  const std::string name = path(std::string(50, 'n') + ".bin");
  ASSERT_GT(name.size(), 60u);
  EXPECT_EQ(run_screen("{Enter}" + name, write_data), pc::kScriptEndedStatus);
  EXPECT_EQ(text_at(30, 9, 40), std::string(1, '\xAE') + name.substr(name.size() - 39));
  EXPECT_EQ(pc::screen().cursor_x, 70);
  EXPECT_EQ(pc::screen().attr(70, 9), 0x70) << "nothing written past the field";

  // Back to 40 characters: the whole line again, as while it fits.
  fresh_program();
  const std::string forty = name.substr(0, 40);
  EXPECT_EQ(run_screen("{Enter}" + forty + "xy{BS}{BS}", write_data), pc::kScriptEndedStatus);
  EXPECT_EQ(text_at(30, 9, 40), forty);

  fresh_program();
  EXPECT_EQ(run_screen("{Enter}" + name + "{Enter}", write_data), 0);
  EXPECT_EQ(get(name.substr(dir.size() + 1)).size(), 256u) << "saved under the whole name";

  // The longest name the prompt takes; the next character is refused aloud.
  fresh_program();
  const std::string longest = path(std::string(kNameMax - dir.size() - 1, 'z'));
  ASSERT_EQ(longest.size(), static_cast<size_t>(kNameMax));
  EXPECT_EQ(run_screen("{Enter}" + longest + "abc{Enter}", write_data), 0);
  EXPECT_EQ(con->bells(), 3);
  EXPECT_EQ(get(longest.substr(dir.size() + 1)).size(), 256u);
}

TEST_F(DataMenu, NamesTypedReachTheFileSystemAsTyped) {
  struct Case {
    const char* typed;  // code page 437, as the keyboard gives it
    const char* name;   // the file made, in the scratch folder
  } cases[] = {
      {"caf\x82.bin", "caf\xC3\xA9.bin"},
      {"\x8E\x99\x9A\xE1.bin", "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F.bin"},  // ÄÖÜß
      {"~/home.bin", "home.bin"},
  };
  const char* old_home = std::getenv("HOME");
  const std::string saved_home = old_home ? old_home : "";
  setenv("HOME", dir.c_str(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_program();
    clear_dir();
    const std::string typed = c.typed[0] == '~' ? c.typed : path(c.typed);
    EXPECT_EQ(run_screen("{Enter}" + typed + "{Enter}", write_data), 0);
    EXPECT_EQ(entries(), std::vector<std::string>{c.name});
  }
  if (old_home)
    setenv("HOME", saved_home.c_str(), 1);
  else
    unsetenv("HOME");
  EXPECT_EQ(file_name_from_prompt("a/~/b"), "a/~/b") << "only a leading ~/";
  EXPECT_EQ(file_name_from_prompt("~user/x"), "~user/x");
}

// --- Raw files ----------------------------------------------------------------

TEST_F(DataMenu, RawSaveAndLoad) {
  // 16 default modes: 256 bytes, the default record 16 times.
  const std::string defaults = image_bytes(16);
  EXPECT_EQ(run_screen(save_keys(false, path("a.bin")), write_data), 0);
  EXPECT_EQ(windows_open(), 1);
  EXPECT_EQ(get("a.bin"), defaults);
  for (int m = 1; m < 16; ++m) EXPECT_EQ(defaults.substr(16 * m, 16), defaults.substr(0, 16));

  struct Case {
    size_t bytes;
    int max_chan;
  } cases[] = {{100, 6}, {16, 0}, {40 * 16, 31}, {512, 31}};
  for (const auto& c : cases) {
    fresh_program();
    const std::string before = image_bytes();
    const std::string file = pattern(c.bytes, 3);
    put("in.bin", file);
    EXPECT_EQ(run_screen(load_keys(path("in.bin")), read_data), 0) << c.bytes;
    EXPECT_EQ(windows_open(), 1);
    EXPECT_EQ(image().max_chan, c.max_chan) << c.bytes;
    const size_t used = std::min<size_t>(c.bytes, 512);
    EXPECT_EQ(image_bytes().substr(0, used), file.substr(0, used));
    // A short last record keeps the rest of its old bytes (mode 7 takes 4 of 16).
    EXPECT_EQ(image_bytes().substr(used), before.substr(used)) << c.bytes;
  }
}

TEST_F(DataMenu, ReadInTheMainMenuRedrawsTheModeCount) {
  put("seven.bin", pattern(100, 1));
  const std::string down5 = "{Down}{Down}{Down}{Down}{Down}";
  EXPECT_EQ(run_modgen("xx" + down5 + "{Enter}" + load_keys(path("seven.bin"))), pc::kScriptEndedStatus);
  EXPECT_EQ(windows_open(), 1);
  EXPECT_EQ(text_at(37, 9, 6), "    7 ");
  EXPECT_EQ(pc::screen().attr(41, 9), 0x0A);
}

// --- Intel HEX files ------------------------------------------------------------

TEST_F(DataMenu, AFrequencyTypedInTheEditorIsTheHexLineSaved) {
  // 146.52 MHz simplex on mode 1, then WRITE DATA as Intel HEX: the receive
  // and transmit words land in the five frequency bytes of record 0.
  const std::string edit = "{Down}{Down}{Down}{Enter}{Down}{Enter}146.52S{Enter}{Esc}";
  EXPECT_EQ(run_modgen("xx" + edit + "{Down}{Enter}" + save_keys(true, path("m.hex"))),
            pc::kScriptEndedStatus);
  const std::string text = get("m.hex");
  EXPECT_EQ(text.substr(0, 45), ":10000000FFFFFFFFFFFFFFFF5F80606923634C2559\r\n");
  // Mode 2 keeps the start-up record.
  EXPECT_EQ(text.substr(45, 45), ":10001000FFFFFFFFFFFFFFFF5F806069220D5D7A3A\r\n");
}

TEST_F(DataMenu, HexSaveAndLoadAllThirtyTwoModes) {
  image().max_chan = 31;
  for (int i = 0; i < 512; ++i) image().bytes()[i] = static_cast<uint8_t>(i * 13 + 5);
  const std::string saved = image_bytes();
  EXPECT_EQ(run_screen(save_keys(true, path("m.hex")), write_data), 0);
  const std::string text = get("m.hex");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 33);
  EXPECT_EQ(text.substr(0, 9), ":10000000");
  EXPECT_NE(text.find("\r\n:100100"), std::string::npos);
  EXPECT_NE(text.find("\r\n:1001F000"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 13), ":00000001FF\r\n");

  fresh_program();  // default modes, 16 of them
  EXPECT_EQ(run_screen(load_keys(path("m.hex")), read_data), 0);
  EXPECT_EQ(image_bytes(), saved);
  EXPECT_EQ(image().max_chan, 15);  // HEX files leave the count alone
}

TEST_F(DataMenu, FormatFollowsTheNameAsTyped) {
  image().max_chan = 1;
  for (int i = 0; i < 32; ++i) image().bytes()[i] = static_cast<uint8_t>(0xA0 + i);
  ASSERT_TRUE(write_intel_hex(path("module.hex")).ok);
  ASSERT_TRUE(write_intel_hex(path("DATA.HEX.BAK")).ok);
  const std::string hex_text = get("module.hex");

  fresh_program();
  EXPECT_EQ(run_screen(load_keys(path("module.hex")), read_data), 0);
  EXPECT_EQ(image().max_chan, 15);
  EXPECT_EQ(image().bytes()[0], 0xA0);
  EXPECT_EQ(image().bytes()[31], 0xBF);

  fresh_program();  // HEX text under a raw name: read as the name says when asked to
  EXPECT_EQ(run_screen(load_keys(path("DATA.HEX.BAK")) + "{Down}{Enter}", read_data), 0);
  EXPECT_EQ(image().max_chan, (hex_text.size() + 15) / 16 - 1);  // raw: the text itself
  EXPECT_EQ(image_bytes().substr(0, 11), hex_text.substr(0, 11));

  fresh_program();  // opened as typed: MODULE.HEX does not exist
  EXPECT_EQ(run_screen(load_keys(path("MODULE.HEX")), read_data), pc::kScriptEndedStatus);
  EXPECT_EQ(text_at(kMsgX + 5, kMsgY + 1, 35), kMsgOpenRead);
}

TEST_F(DataMenu, ContentsThatDisagreeWithTheNameAreAskedAbout) {
  image().max_chan = 1;
  for (int i = 0; i < 32; ++i) image().bytes()[i] = static_cast<uint8_t>(0xA0 + i);
  ASSERT_TRUE(write_intel_hex(path("hex.text")).ok);
  const std::string hex_text = get("hex.text");
  const std::string binary = pattern(48, 1);

  // The question itself: the contents' format highlighted.
  fresh_program();
  put("modes.bin", hex_text);
  EXPECT_EQ(run_screen(load_keys(path("modes.bin")), read_data), pc::kScriptEndedStatus);
  EXPECT_EQ(top_id(), 32);
  EXPECT_NE(row(11).find("The contents look like intel Hex text,"), std::string::npos) << row(11);
  EXPECT_NE(row(12).find("but the name says raw data. Read it:"), std::string::npos) << row(12);
  EXPECT_EQ(text_at(30, 14, 19), " READ AS intel HEX ");
  EXPECT_EQ(text_at(30, 15, 19), " READ AS RAW DATA  ");
  EXPECT_EQ(pc::screen().attr(30, 14), 0x1E);
  EXPECT_EQ(pc::screen().attr(30, 15), 0x70);

  enum class Read { hex, raw, nothing, bad_header };
  struct Case {
    const char* what;
    const char* name;
    std::string content;
    const char* answer;  // keys at the question; nullptr: no question
    Read read;
  } cases[] = {
      {"HEX under a raw name, the default", "modes.bin", hex_text, "{Enter}", Read::hex},
      {"HEX under a raw name, read as raw", "my.plug.hex", hex_text, "{Down}{Enter}", Read::raw},
      {"HEX under a raw name, Escape", "modes.bin", hex_text, "{Esc}", Read::nothing},
      {"binary under a HEX name, the default", "m.HEX", binary, "{Enter}", Read::raw},
      {"binary under a HEX name, read as HEX", "m.hex", binary, "{Up}{Enter}x", Read::bad_header},
      {"HEX under a HEX name", "m.hex", hex_text, nullptr, Read::hex},
      {"binary under a raw name", "m.bin", binary, nullptr, Read::raw},
      {"text that is neither, under a HEX name", "m.hex", "hello\n", nullptr, Read::bad_header},
      {"HEX with lower-case digits under a raw name", "m.bin", ":00000001ff\r\n", "{Enter}",
       Read::nothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_program();
    clear_dir();
    put(c.name, c.content);
    const std::string keys = load_keys(path(c.name));
    if (c.answer) {
      EXPECT_EQ(run_screen(keys, read_data), pc::kScriptEndedStatus);
      EXPECT_EQ(top_id(), 32);
      fresh_program();
    }
    const std::string before = image_bytes();
    const bool box = c.read == Read::bad_header;
    int status =
        run_screen(keys + (c.answer ? c.answer : "") + (box && !c.answer ? "x" : ""), read_data);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(windows_open(), 1);
    switch (c.read) {
      case Read::hex:
        EXPECT_EQ(image().max_chan, 15);
        EXPECT_EQ(image().bytes()[31], 0xBF);
        break;
      case Read::raw:
        EXPECT_EQ(image().max_chan, (c.content.size() + 15) / 16 - 1);
        EXPECT_EQ(image_bytes().substr(0, c.content.size()), c.content);
        break;
      case Read::nothing:
      case Read::bad_header:
        EXPECT_EQ(image().max_chan, 15);
        EXPECT_EQ(image_bytes(), before);
        break;
    }
  }
}

TEST(PlainFormat, WhatTheFirstBytesShow) {
  const std::string rec = ":10000000" + std::string(32, '1') + "E0";
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<FileFormat> shows;
  } cases[] = {
      {"a record and more", rec + "\r\n" + rec, FileFormat::hex},
      {"the end record alone", ":00000001FF", FileFormat::hex},
      {"lower-case digits", ":00000001ff\n", FileFormat::hex},
      {"white space after it", rec + " \t\r\n", FileFormat::hex},
      {"a wrong checksum", ":00000001FE\r\n", std::nullopt},
      {"a count that does not fit", ":02000000FE\r\n", std::nullopt},
      {"text after the checksum", rec + " x\r\n", std::nullopt},
      {"a first line beyond what is looked at", ":" + std::string(5000, '0'), std::nullopt},
      {"a NUL", std::string("ab\0cd", 5), FileFormat::raw},
      {"the start-up record", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x5F\x80\x60\x69\x22\x0D\x5D\x7A",
       FileFormat::raw},
      {"a record that starts with a colon", ":\x01\x02" + std::string(13, 'A'), FileFormat::raw},
      {"plain text", "DATA FILE\r\n\tnotes\f\x1A", std::nullopt},
      {"UTF-8 text", "caf\xC3\xA9 \xE2\x82\xAC", std::nullopt},
      {"UTF-8 cut off at the end", std::string(kFormatProbeBytes - 1, 'a') + "\xE2\x82\xAC",
       std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = plain_format(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(got, c.shows) << c.what;
  }
}

// --- Every message of window 0 ----------------------------------------------------

TEST_F(DataMenu, FailuresShowTheirMessageAndChangeNothing) {
  const char* kStd = "Press a key to continue";
  const std::string good = ":10000000" + std::string(32, '1') + "E0\r\n";  // sum 10h + 16 * 11h = 120h
  struct Case {
    const char* what;
    bool write;
    bool hex;
    std::string name;
    std::string content;  // the file put there first (read cases), or the old file
    pc::testing::FileOp fault;
    int err;  // 0: no fault
    const char* message;
    int x, y;
    const char* prompt;
    int records_loaded;  // records of the file that the read kept
    const char* detail;  // the line below the message
  } cases[] = {
      {"missing folder",
       true,
       false,
       "nofolder/a.bin",
       "",
       {},
       0,
       kMsgOpenWrite,
       5,
       1,
       kPromptAnyKey,
       0,
       "No such file or directory"},
      {"device",
       true,
       true,
       "/dev/full",
       "",
       {},
       0,
       kMsgOpenWrite,
       5,
       1,
       kPromptAnyKey,
       0,
       "not a regular file"},
      {"disk full", true, false, "old.bin", "old", pc::testing::FileOp::Write, ENOSPC, kMsgWrite, 5, 1,
       kPromptAnyKey, 0, "No space left on device"},
      {"close fails", true, true, "old.hex", "old", pc::testing::FileOp::Close, EIO, kMsgWrite, 5, 1,
       kPromptAnyKey, 0, "Input/output error"},
      {"missing file",
       false,
       false,
       "none.bin",
       "",
       {},
       0,
       kMsgOpenRead,
       5,
       1,
       kPromptAnyKey,
       0,
       "No such file or directory"},
      {"missing hex",
       false,
       true,
       "none.hex",
       "",
       {},
       0,
       kMsgOpenRead,
       5,
       1,
       kPromptAnyKey,
       0,
       "No such file or directory"},
      {"empty raw", false, false, "empty.bin", "", {}, 0, kMsgEmpty, 5, 1, kPromptAnyKey, 0, ""},
      {"no colon",
       false,
       true,
       "a.hex",
       good + "10000000\r\n",
       {},
       0,
       kMsgBadHeader,
       2,
       2,
       kStd,
       1,
       "Line 2."},
      {"bad sum",
       false,
       true,
       "b.hex",
       good + ":10001000" + std::string(32, '1') + "D1\r\n",
       {},
       0,
       kMsgChecksum,
       2,
       2,
       kStd,
       1,
       "Line 2."},
      {"beyond 07FFh",
       false,
       true,
       "c.hex",
       ":10080000" + std::string(32, '0') + "E8\r\n",
       {},
       0,
       kMsgRange,
       2,
       2,
       kStd,
       0,
       "Line 1."},
      {"type 06", false, true, "d.hex", ":0100000600F9\r\n", {}, 0, kMsgType, 2, 2, kStd, 0, "Line 1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool press : {false, true}) {
      fresh_program();
      clear_dir();
      const bool in_dir = c.name[0] != '/';
      const std::string name = in_dir ? path(c.name) : c.name;
      const bool old_file = !c.content.empty() || c.what == std::string("empty raw");
      if (old_file) put(c.name, c.content);
      if (c.err) pc::testing::fail_next(c.fault, c.err);
      const std::string before = image_bytes();
      const std::string keys = c.write ? save_keys(c.hex, name) : load_keys(name);
      int status = run_screen(keys + (press ? "x" : ""), c.write ? write_data : read_data);
      if (!press) {
        EXPECT_EQ(status, pc::kScriptEndedStatus);
        EXPECT_EQ(top_id(), 0);
        EXPECT_EQ(text_at(kMsgX + c.x, kMsgY + c.y, static_cast<int>(std::strlen(c.message))),
                  c.message);
        // The reason stands alone on the next row, the rest of it blank.
        EXPECT_EQ(text_at(kMsgX + c.x, kMsgY + c.y + 1, 58 - c.x),
                  c.detail + std::string(58 - c.x - std::strlen(c.detail), ' '));
        const int len = static_cast<int>(std::strlen(c.prompt));
        // io_prompt centres its own text at the middle less 12.
        const int px = c.prompt == kStd ? 30 - 12 : 30 - len / 2;
        EXPECT_EQ(text_at(kMsgX + px, kPromptRow, len), c.prompt);
        continue;
      }
      EXPECT_EQ(status, 0);
      EXPECT_EQ(windows_open(), 1);
      EXPECT_EQ(image().max_chan, 15);
      if (c.write) {
        std::vector<std::string> want;
        if (old_file) want.push_back(c.name);
        EXPECT_EQ(entries(), want);
        if (old_file) {
          EXPECT_EQ(get(c.name), c.content);
        }
      } else {
        const std::string after = image_bytes();
        EXPECT_EQ(after.substr(16 * c.records_loaded), before.substr(16 * c.records_loaded));
        if (c.records_loaded) {
          EXPECT_EQ(after.substr(0, 16), std::string(16, '\x11'));
        }
      }
    }
  }
}

}  // namespace
}  // namespace modgen
