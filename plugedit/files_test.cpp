// The binary data files: the file-name dialog and its file list, loading,
// saving with the overwrite question, and the failures that must never lose
// a saved file. Each test runs in a folder of its own as the current one.
#include "plugedit/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "pc/files.h"
#include "pc/testing/file_faults.h"
#include "pc/testing/headless.h"
#include "pc/testing/ports_testing.h"
#include "pc/screen.h"
#include "plugedit/app.h"
#include "plugedit/channels.h"
#include "plugedit/plug_data.h"
#include "plugedit/state.h"
#include "plugedit/test_fixture.h"
#include "plugedit/toolkit/toolkit.h"
#include "pc/testing/golden_screen.h"
#include "pc/testing/scratch_dir.h"

namespace plugedit {
namespace {

namespace fs = std::filesystem;
using testkit::expect_golden_screen;
using Bytes = std::vector<uint8_t>;

// Each test runs in a scratch folder of its own as the current folder.
class FilesTest : public testing::ProgramTest, protected testkit::ScratchDir {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    pc::testing::clear_file_faults();
    old_dir = fs::current_path();
    ASSERT_TRUE(make_dir("/tmp/plugedit_files_XXXXXX"));
    fs::current_path(dir);
  }
  void TearDown() override {
    pc::testing::clear_file_faults();
    fs::current_path(old_dir);
  }

  // Runs one operation on a key script; the run ends with the operation or
  // when the script runs out inside it.
  int run_op(void (*op)(), const std::string& keys) {
    con->type(keys);
    return pc::run_program([op] {
      op();
      return 0;
    });
  }
  // The dispatcher on one function key, as the main key loop hands it over.
  int run_dispatch(const std::string& key, const std::string& keys) {
    state().key_name = key;
    con->type(keys);
    return pc::run_program([] {
      dispatch();
      return 0;
    });
  }

  static void write_bytes(const std::string& name, const Bytes& b) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static Bytes read_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Bytes 1, 2, 3 ... (mod 256) so that every offset is told apart.
  static Bytes counting(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i + 1);
    return b;
  }
  static Bytes image_bytes() {
    Bytes b;
    for (int i = 1; i <= kImageCells; ++i) b.push_back(*plug_data().image.byte(i));
    return b;
  }
  static std::string row(int r) { return pc::screen().row_text(r - 1); }
  // The row (1-based) that shows text first, or 0.
  static int row_of(const std::string& text) {
    for (int r = 1; r <= pc::kRows; ++r)
      if (row(r).find(text) != std::string::npos) return r;
    return 0;
  }
  static bool screen_has(const std::string& text) {
    return pc::screen().text().find(text) != std::string::npos;
  }
  // Names in the folder apart from the given one: a temporary file left over.
  std::vector<std::string> other_files(const std::string& except) const {
    std::vector<std::string> out = entries();
    std::erase(out, except);
    return out;
  }
  // A table that differs from the reset one.
  static void fill_table() {
    Channel& c = plug_data().table[4];
    c.RcvFreq = Fixed4{1465200};
    c.XmtFreq = Fixed4{1470000};
    c.TOT = 9;
    plug_data().image.set_byte(70, 0x42);
  }

  fs::path old_dir;
};

// --- Saving -----------------------------------------------------------------

TEST_F(FilesTest, SaveToANewNameWritesTheImageAndAZero) {
  Channel& c = plug_data().table[1];
  c.RcvFreq = Fixed4{1465200};
  c.XmtFreq = Fixed4{1465200};
  c.TOT = 20;
  // F4 encodes, then saves; four Backspaces leave position 1 blank.
  EXPECT_EQ(run_dispatch("F4", "{BS}{BS}{BS}{BS}CH1{Enter}"), 0);
  Bytes file = read_bytes("CH1.2BI");
  ASSERT_EQ(file.size(), 513u);
  EXPECT_EQ(file[512], 0x00);
  Bytes image = image_bytes();
  EXPECT_TRUE(std::equal(image.begin(), image.end(), file.begin()));
  const Bytes record = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xDF, 0xFF, 0xDF,
                        0x5F, 0x80, 0x80, 0xE1, 0x23, 0x63, 0x4C, 0x25};
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 16), record);
  EXPECT_EQ(file[16], 0xFF);
  EXPECT_EQ(state().file_name, "CH1.2BI");
  EXPECT_EQ(toolkit::open_count(), 0);
  EXPECT_TRUE(other_files("CH1.2BI").empty());
}

TEST_F(FilesTest, SaveShowsEachByteInTheDataWindow) {
  plug_data().image.set_byte(512, 0x07);
  int presents = con->presents();
  EXPECT_EQ(run_op(save_binary_file, "{Enter}"), 0);
  EXPECT_GE(con->presents() - presents, 512);
  EXPECT_EQ(read_bytes("PROM.2BI").size(), 513u);
  // Closing the windows gave back the screen as it was.
  EXPECT_EQ(row(16).substr(26, 20), std::string(20, ' '));
}

TEST_F(FilesTest, OverwriteQuestion) {
  const Bytes old = counting(40);
  write_bytes("PROM.2BI", old);
  // The question is up and waits.
  EXPECT_EQ(run_op(save_binary_file, "{Enter}"), pc::kScriptEndedStatus);
  expect_golden_screen("plugedit/overwrite");
  toolkit::close_all();
  for (const char* answer : {"N", "n", "{Esc}", "{F1}"}) {
    SCOPED_TRACE(answer);
    EXPECT_EQ(run_op(save_binary_file, std::string("{Enter}") + answer), 0);
    EXPECT_EQ(read_bytes("PROM.2BI"), old);
    EXPECT_EQ(toolkit::open_count(), 0);
  }
  EXPECT_EQ(run_op(save_binary_file, "{Enter}y"), 0);
  EXPECT_EQ(read_bytes("PROM.2BI").size(), 513u);
  EXPECT_EQ(read_bytes("PROM.2BI"), [] {
    Bytes b = image_bytes();
    b.push_back(0);
    return b;
  }());
}

TEST_F(FilesTest, AnUnreadableFileIsStillAskedAbout) {
  write_bytes("PROM.2BI", counting(10));
  fs::permissions("PROM.2BI", fs::perms::none);
  EXPECT_EQ(run_op(save_binary_file, "{Enter}N"), 0);
  fs::permissions("PROM.2BI", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_bytes("PROM.2BI"), counting(10));
}

TEST_F(FilesTest, FailedSavesKeepTheOldFileAndSaySo) {
  const Bytes old = counting(513);
  struct Case {
    const char* what;
    pc::testing::FileOp op;
    int err;
  };
  const Case cases[] = {
      {"full disk", pc::testing::FileOp::Write, ENOSPC},
      {"no room for a new name", pc::testing::FileOp::Create, ENOSPC},
      {"read-only file system", pc::testing::FileOp::Create, EROFS},
      {"failing sync", pc::testing::FileOp::Sync, EIO},
      {"failing close", pc::testing::FileOp::Close, EIO},
      {"failing rename", pc::testing::FileOp::Rename, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes("PROM.2BI", old);
    pc::testing::fail_next(c.op, c.err);
    // The script ends while the alert waits for its "OK".
    EXPECT_EQ(run_op(save_binary_file, "{Enter}Y"), pc::kScriptEndedStatus);
    std::string msg = c.err == EIO ? "Drive not Ready" : "Unexpected Dumb Error";
    EXPECT_TRUE(screen_has(msg)) << pc::screen().text();
    // The system's reason on the line below the message.
    const std::string reason = std::strerror(c.err);
    const int at = row_of(msg);
    ASSERT_GT(at, 0) << pc::screen().text();
    EXPECT_NE(row(at + 1).find(reason), std::string::npos) << pc::screen().text();
    EXPECT_TRUE(screen_has("< OK >"));
    EXPECT_EQ(read_bytes("PROM.2BI"), old);
    EXPECT_TRUE(other_files("PROM.2BI").empty());
    toolkit::close_all();
    pc::testing::clear_file_faults();
  }
  // Dismissed, the message is gone and no window stays.
  write_bytes("PROM.2BI", old);
  pc::testing::fail_next(pc::testing::FileOp::Write, ENOSPC);
  EXPECT_EQ(run_op(save_binary_file, "{Enter}Y{Enter}"), 0);
  EXPECT_EQ(read_bytes("PROM.2BI"), old);
  EXPECT_EQ(state().error_message, "");
  EXPECT_EQ(toolkit::open_count(), 0);
}

// As an unprivileged user (root writes into any folder): the folder is
// another's and open to reading only. A file the user may not write stays as
// it was; one they may write is rewritten in place.
TEST_F(FilesTest, SaveIntoAFolderThatRefusesWriting) {
  using fs::perms;
  const perms read_only = perms::owner_read | perms::group_read | perms::others_read;
  const perms writable = read_only | perms::owner_write | perms::group_write | perms::others_write;
  for (bool may_write : {false, true}) {
    SCOPED_TRACE(may_write ? "writable file" : "read-only file");
    fs::remove("PROM.2BI");
    write_bytes("PROM.2BI", counting(20));
    fs::permissions("PROM.2BI", may_write ? writable : read_only);
    fs::permissions(dir, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                             perms::others_exec);
    if (geteuid() != 0) fs::permissions(dir, perms::owner_read | perms::owner_exec);
    auto got = pc::ports_testing::as_unprivileged([&] {
      const int status = run_op(save_binary_file, "{Enter}Y");
      return std::to_string(status) + (screen_has("Unexpected Dumb Error") ? " alert" : " no alert");
    });
    fs::permissions(dir, perms::owner_all);
    ASSERT_TRUE(got.has_value()) << "could not run as an unprivileged user";
    if (may_write) {
      EXPECT_EQ(*got, "0 no alert");
      EXPECT_EQ(read_bytes("PROM.2BI").size(), 513u);
    } else {
      EXPECT_EQ(*got, std::to_string(pc::kScriptEndedStatus) + " alert");
      EXPECT_EQ(read_bytes("PROM.2BI"), counting(20));
    }
    EXPECT_TRUE(other_files("PROM.2BI").empty());
  }
}

TEST_F(FilesTest, AFolderOfTheSameNameIsNotReplaced) {
  fs::create_directory("PROM.2BI");
  EXPECT_EQ(run_op(save_binary_file, "{Enter}Y"), pc::kScriptEndedStatus);
  EXPECT_TRUE(screen_has("Bad File Name"));
  EXPECT_TRUE(fs::is_directory("PROM.2BI"));
}

TEST_F(FilesTest, AbandonedSaveWritesNothing) {
  // Escape, and a leaving function key that then runs next.
  EXPECT_EQ(run_op(save_binary_file, "AB{Esc}"), 0);
  EXPECT_EQ(state().escape_flag, -1);
  EXPECT_EQ(run_op(save_binary_file, "{F9}"), 0);
  EXPECT_EQ(state().key_name, "F9");
  EXPECT_TRUE(other_files("").empty());
  EXPECT_EQ(state().file_name, "PROM.2BI");
  EXPECT_EQ(toolkit::open_count(), 0);
}

TEST_F(FilesTest, AKeyIgnoredInTheDialogRunsAfterTheSave) {
  // F5 does nothing in the dialog; once PROM.2BI is written the dispatcher
  // shows the Entry Keys window for it.
  EXPECT_EQ(run_keys("{F4}{F5}{Enter}"), pc::kScriptEndedStatus);
  EXPECT_EQ(read_bytes("PROM.2BI").size(), 513u);
  EXPECT_EQ(state().dispatched_key, "F5");
  EXPECT_TRUE(screen_has("Entry Keys"));
}

// --- Loading ----------------------------------------------------------------

TEST_F(FilesTest, LoadPutsByteJIntoCellJPlusOne) {
  struct Case {
    std::size_t size;
    std::size_t filled;  // cells taken from the file
  };
  for (Case c : {Case{100, 100}, Case{1000, 512}, Case{101, 101}, Case{513, 512}, Case{0, 0}}) {
    SCOPED_TRACE(c.size);
    reset_program();
    fill_table();
    write_bytes("DATA.2BI", counting(c.size));
    files_state().dialog_name = "DATA.2BI";
    EXPECT_EQ(run_op(load_binary_file, "{Enter}"), 0);
    EXPECT_EQ(state().escape_flag, 0);
    for (std::size_t j = 0; j < kImageCells; ++j) {
      std::string want = "FF";
      if (j < c.filled) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>((j + 1) & 0xFF));
        want = hex;
      }
      ASSERT_EQ(plug_data().image.cell(static_cast<int>(j) + 1), want) << "cell " << j + 1;
    }
    // The table was reset for decoding to rebuild it.
    EXPECT_EQ(plug_data().table, ChannelTable{});
    EXPECT_EQ(state().current_channel, 1);
    EXPECT_EQ(toolkit::open_count(), 0);
    // A load does not change the current file name; the dialog keeps the name.
    EXPECT_EQ(state().file_name, "PROM.2BI");
    EXPECT_EQ(files_state().dialog_name, "DATA.2BI");
  }
}

TEST_F(FilesTest, SavedFileLoadsBackAndDecodes) {
  Channel& c = plug_data().table[2];
  c.RcvFreq = Fixed4{1465200};
  c.XmtFreq = Fixed4{1470000};
  c.TOT = 20;
  c.RcvPL = 3;
  EXPECT_EQ(run_dispatch("F4", "{Enter}"), 0);
  reset_program();
  // F3, accept the name; the dispatcher decodes and opens the editor.
  EXPECT_EQ(run_keys("{F3}{Enter}"), pc::kScriptEndedStatus);
  EXPECT_EQ(state().dispatched_key, "F1");
  EXPECT_EQ(plug_data().table[2].RcvFreq, Fixed4{1465200});
  EXPECT_EQ(plug_data().table[2].XmtFreq, Fixed4{1470000});
  EXPECT_EQ(plug_data().table[2].TOT, 20);
  EXPECT_EQ(plug_data().table[2].RcvPL, 3);
  EXPECT_EQ(plug_data().table[3].RcvFreq, Fixed4{});
}

TEST_F(FilesTest, MissingFileShowsTheMessageAndKeepsTheTable) {
  fill_table();
  const PlugData before = plug_data();
  files_state().dialog_name = "NOSUCH.2BI";
  EXPECT_EQ(run_op(load_binary_file, "{Enter}"), pc::kScriptEndedStatus);
  expect_golden_screen("plugedit/load_error");
  toolkit::close_all();
  EXPECT_EQ(run_op(load_binary_file, "{Enter}{Enter}"), 0);
  EXPECT_EQ(state().escape_flag, -1);
  EXPECT_EQ(state().error_message, "");
  EXPECT_EQ(plug_data().table, before.table);
  EXPECT_EQ(plug_data().image, before.image);
  EXPECT_EQ(toolkit::open_count(), 0);
  // The dialog shows the current file name next time.
  EXPECT_EQ(files_state().dialog_name, "PROM.2BI");
}

TEST_F(FilesTest, LoadFailuresAreShownAndChangeNothing) {
  fill_table();
  const PlugData before = plug_data();
  fs::create_directory("DIR.2BI");
  ASSERT_EQ(mkfifo("FIFO.2BI", 0644), 0);
  // The same in lower case, as the typed upper-case name finds them.
  fs::create_directory("low_dir.2bi");
  ASSERT_EQ(mkfifo("low_fifo.2bi", 0644), 0);
  write_bytes("LOCKED.2BI", counting(30));
  fs::permissions("LOCKED.2BI", fs::perms::none);
  // The folder open to others: the unreadable file is tried as an
  // unprivileged user, since root reads anything.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  struct Case {
    const char* keys;
    const char* message;
    bool unprivileged;
  };
  const Case cases[] = {
      {"{BS}{BS}{BS}{BS}DIR{Enter}", "Bad File Name", false},
      {"{BS}{BS}{BS}{BS}DIR{Enter}", "Is a directory", false},
      // A FIFO is refused unread, with the reason line the others have.
      {"{BS}{BS}{BS}{BS}FIFO{Enter}", "not a regular file", false},
      {"{BS}{BS}{BS}{BS}LOW_DIR{Enter}", "Is a directory", false},
      {"{BS}{BS}{BS}{BS}LOW_FIFO{Enter}", "not a regular file", false},
      // Every character erased: a name of spaces, which no file has.
      {"{BS}{BS}{BS}{BS}{BS}{Enter}", "Bad File Name", false},
      {"{BS}{BS}{BS}{BS}LOCKED{Enter}", "Unexpected Dumb Error", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto attempt = [&] {
      files_state().dialog_name.clear();
      std::string got = std::to_string(run_op(load_binary_file, c.keys));
      got += screen_has(c.message) ? " shown" : " not shown:\n" + pc::screen().text() + "\n";
      toolkit::close_all();
      const bool same = plug_data().table == before.table && plug_data().image == before.image;
      return got + (same ? " unchanged" : " changed");
    };
    const auto got = c.unprivileged ? pc::ports_testing::as_unprivileged(attempt) : attempt();
    ASSERT_TRUE(got.has_value()) << "could not run as an unprivileged user";
    EXPECT_EQ(*got, std::to_string(pc::kScriptEndedStatus) + " shown unchanged");
  }
}

// The list shows names in any case; the dialog types upper case only.
TEST_F(FilesTest, ATypedNameFindsTheListedFileInAnyCase) {
  write_bytes("enc1.2bi", counting(512));
  EXPECT_EQ(run_op(load_binary_file, "{BS}{BS}{BS}{BS}ENC1{Enter}"), 0);
  EXPECT_FALSE(screen_has("File Not Found"));
  EXPECT_EQ(image_bytes(), counting(512));

  // Saving under the typed name asks about that file, and writes it.
  plug_data().image.set_byte(1, 0x5A);
  EXPECT_EQ(run_op(save_binary_file, "{Enter}"), pc::kScriptEndedStatus);
  EXPECT_TRUE(screen_has("OverWrite File ?"));
  toolkit::close_all();
  EXPECT_EQ(run_op(save_binary_file, "{Enter}N"), 0);
  EXPECT_EQ(read_bytes("enc1.2bi"), counting(512));
  EXPECT_EQ(run_op(save_binary_file, "{Enter}y"), 0);
  Bytes file = read_bytes("enc1.2bi");
  ASSERT_EQ(file.size(), 513u);
  EXPECT_EQ(file[0], 0x5A);
  EXPECT_TRUE(other_files("enc1.2bi").empty()) << "no second file beside it";
  EXPECT_EQ(state().file_name, "ENC1.2BI");
}

TEST_F(FilesTest, ARefusedNameLeavesTheCurrentFileName) {
  // Every character erased: "Bad File Name", and nothing of the blanks stays.
  EXPECT_EQ(run_op(save_binary_file, "{BS}{BS}{BS}{BS}{BS}{Enter}{Enter}"), 0);
  EXPECT_EQ(state().file_name, "PROM.2BI");
  EXPECT_EQ(files_state().dialog_name, "PROM.2BI");
  EXPECT_TRUE(other_files("").empty());
  // Both dialogs offer the current name again, and it works.
  EXPECT_EQ(run_op(save_binary_file, "{Enter}"), 0);
  EXPECT_EQ(read_bytes("PROM.2BI").size(), 513u);
  EXPECT_EQ(run_op(load_binary_file, "{Enter}"), 0);
  EXPECT_FALSE(screen_has("Bad File Name"));
}

TEST_F(FilesTest, AbandonedLoadChangesNothing) {
  write_bytes("PROM.2BI", counting(512));
  fill_table();
  const PlugData before = plug_data();
  // F3, Escape in the dialog: the dispatcher still goes on to the editor.
  EXPECT_EQ(run_dispatch("F3", "{Esc}"), pc::kScriptEndedStatus);
  EXPECT_EQ(state().dispatched_key, "F1");
  EXPECT_EQ(plug_data().table, before.table);
  EXPECT_EQ(plug_data().image, before.image);
}

// --- The dialog and the file list --------------------------------------------

TEST_F(FilesTest, DialogLooks) {
  write_bytes("PROM.2BI", counting(513));
  EXPECT_EQ(run_op(load_binary_file, ""), pc::kScriptEndedStatus);
  expect_golden_screen("plugedit/load_dialog");
  // The name field in yellow on blue, the cursor blinking after "PROM".
  const uint8_t field = toolkit::attr(toolkit::colour::yellow, toolkit::colour::blue);
  EXPECT_EQ(pc::screen().attr(6, 15), field);
  EXPECT_EQ(pc::screen().ch(10, 15), '_');
  EXPECT_EQ(pc::screen().attr(10, 15), field | toolkit::kBlink);
  toolkit::close_all();
  pc::screen().clear();
  EXPECT_EQ(run_op(save_binary_file, ""), pc::kScriptEndedStatus);
  expect_golden_screen("plugedit/save_dialog");
}

TEST_F(FilesTest, DialogEditing) {
  struct Case {
    const char* keys;
    const char* name;
    int cursor_col;  // screen column (1-based) of the blinking "_" at the end
  };
  const Case cases[] = {
      {"", "PROM.2BI", 11},
      {"X", "PROMX.2BI", 12},
      // Letters arrive in upper case; nine characters keep eight.
      {"{BS}{BS}{BS}{BS}abcdefghi", "ABCDEFGH.2BI", 15},
      {"1_", "PROM1_.2BI", 13},
      // Characters that cannot be in a name do nothing.
      {"./\\ -*", "PROM.2BI", 11},
      // Backspace at the first position blanks it and stays.
      {"{BS}{BS}{BS}{BS}{BS}{BS}Z", "Z.2BI", 8},
      {"{BS}{BS}", "PR.2BI", 9},
      // Keys without a use in the dialog change nothing.
      {"{Left}{Home}{Del}{Tab}", "PROM.2BI", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    reset_program();
    con->type(c.keys);
    EXPECT_EQ(pc::run_program([] {
                file_name_dialog(DialogLook::Save);
                return 0;
              }),
              pc::kScriptEndedStatus);
    EXPECT_EQ(pc::screen().ch(c.cursor_col - 1, 15), '_');
    toolkit::close_all();
    con->type(std::string(c.keys) + "{Enter}");
    files_state().dialog_name.clear();
    EXPECT_EQ(pc::run_program([] {
                file_name_dialog(DialogLook::Save);
                return 0;
              }),
              0);
    EXPECT_EQ(files_state().dialog_name, c.name);
    EXPECT_EQ(state().escape_flag, 0);
    toolkit::close_all();
  }
  // Everything erased: the name is the field as it stands.
  reset_program();
  con->type("{BS}{BS}{BS}{BS}{BS}{Enter}");
  pc::run_program([] {
    file_name_dialog(DialogLook::Load);
    return 0;
  });
  EXPECT_EQ(files_state().dialog_name, "         .2BI");
}

TEST_F(FilesTest, DialogKeepsTheLastNameTyped) {
  write_bytes("OTHER.2BI", counting(16));
  files_state().dialog_name.clear();
  EXPECT_EQ(run_op(load_binary_file, "{BS}{BS}{BS}{BS}OTHER{Enter}"), 0);
  EXPECT_EQ(files_state().dialog_name, "OTHER.2BI");
  // The save dialog offers it; saving makes it the current file name.
  EXPECT_EQ(run_op(save_binary_file, "{Enter}Y"), 0);
  EXPECT_EQ(state().file_name, "OTHER.2BI");
  EXPECT_EQ(read_bytes("OTHER.2BI").size(), 513u);
}

TEST_F(FilesTest, FileListRows) {
  struct Case {
    int n, top;
  };
  for (Case c : {Case{1, 12}, Case{2, 12}, Case{3, 12}, Case{4, 11}, Case{5, 10}, Case{10, 8},
                 Case{19, 4}, Case{20, 3}})
    EXPECT_EQ(file_list_top_row(c.n), c.top) << c.n;
  EXPECT_EQ(file_list_mask(), "*.2BI");
}

TEST_F(FilesTest, FileListShowsAtMostTwenty) {
  for (int i = 0; i < 25; ++i) write_bytes("F" + std::to_string(i) + ".2BI", {});
  write_bytes("NOTME.BIN", {});
  write_bytes("LONGERNAME.2BI", {});
  show_file_list();
  // Frame lines on rows 2 and 23, names on rows 3 to 22.
  EXPECT_NE(row(2).find("*.2BI Files"), std::string::npos);
  EXPECT_EQ(screen_text(23, 29, 31), "\xC0" + std::string(29, '\xC4') + "\xD9");
  int listed = 0;
  for (int r = 3; r <= 22; ++r) {
    std::string cell = screen_text(r, 30, 29);
    // Eight characters of base name, padded, then the extension.
    if (cell.substr(8, 4) == ".2BI" && cell[0] == 'F') ++listed;
    if (cell.rfind("LONGERNAME.2BI", 0) == 0) ++listed;
    EXPECT_EQ(cell.find("NOTME"), std::string::npos);
  }
  EXPECT_EQ(listed, 20);
  EXPECT_EQ(screen_text(24, 29, 31), std::string(31, ' '));
}

// Sorted without regard to case, whatever order the folder holds them in;
// the first twenty of the alphabet when more match.
TEST_F(FilesTest, FileListIsSortedWithoutRegardToCase) {
  for (const char* name : {"F20.2BI", "f11.2bi", "F24.2BI", "a.2BI", "F3.2BI", "Zed.2BI", "b.2bi"})
    write_bytes(name, {});
  for (int i = 30; i < 45; ++i) write_bytes("G" + std::to_string(i) + ".2BI", {});
  show_file_list();
  std::vector<std::string> shown;
  for (int r = 3; r <= 22; ++r) {
    const std::string cell = screen_text(r, 30, 12);
    shown.push_back(cell.substr(0, cell.find(' ')) + cell.substr(cell.find('.')));
  }
  std::vector<std::string> want = {"a.2BI", "b.2bi", "f11.2bi", "F20.2BI", "F24.2BI", "F3.2BI"};
  for (int i = 30; i < 44; ++i) want.push_back("G" + std::to_string(i) + ".2BI");
  EXPECT_EQ(shown, want);
}

TEST_F(FilesTest, FileListWithoutMatches) {
  show_file_list();
  expect_golden_screen("plugedit/file_list_empty");
  EXPECT_NE(row(11).find("*.2BI Files"), std::string::npos);
  EXPECT_EQ(screen_text(12, 30, 29), std::string(29, ' '));
  EXPECT_EQ(screen_text(13, 29, 1), "\xC0");
}

}  // namespace
}  // namespace plugedit
