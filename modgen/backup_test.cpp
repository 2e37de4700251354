#include "modgen/backup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "modgen/backup_name.h"
#include "modgen/eprom.h"
#include "modgen/image.h"
#include "modgen/status_window.h"
#include "modgen/test_support.h"
#include "modgen/shorten.h"
#include "pc/testing/ports_testing.h"

namespace modgen {
namespace {

using test_support::ScratchDir;
using test_support::Transport;

// Backups go to a state folder inside a scratch folder of the test's own.
class Backups : public test_support::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    ASSERT_TRUE(scratch.make_dir("/tmp/mgbackup.XXXXXX"));
    unsetenv("MODGEN_BACKUPS");
    setenv("XDG_STATE_HOME", scratch.path("state").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_STATE_HOME");
    setenv("MODGEN_BACKUPS", "none", 1);
    LinkTest::TearDown();
  }
  std::string dir() const { return scratch.path("state") + "/modgen/backups"; }
  std::vector<std::string> files() const {
    ScratchDir view;
    view.dir = dir();
    std::vector<std::string> names = view.entries();
    view.dir.clear();  // not ours to remove
    return names;
  }
  static std::string eprom_records(iup::Device& dev) {
    return {reinterpret_cast<const char*>(dev.eprom().data()), 512};
  }

  ScratchDir scratch;
};

TEST_F(Backups, WritesAndReadsEachLeaveTheir32Records) {
  iup::Device& dev = connect(Transport::kLoopback);
  const std::string written = image_bytes(32);
  EXPECT_EQ(run_screen("", [] { program_raw_data(0); }), 0);
  std::vector<std::string> names = files();
  ASSERT_EQ(names.size(), 1u);
  const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d{6}-write\.bin)");
  EXPECT_TRUE(std::regex_match(names[0], stamp)) << names[0];
  EXPECT_EQ(ScratchDir::slurp(dir() + "/" + names[0]), written);
  // The status window names it on a line of its own: the scratch path is
  // long, its folder is cut in the middle, the file's name stays whole.
  EXPECT_TRUE(log.seen("Backup: /tmp/mgba")) << log.first("Writing Mode 1");
  EXPECT_TRUE(log.seen("/" + names[0])) << log.first("Writing Mode 1");

  // A read: the records as they came from the EPROM.
  for (size_t i = 0; i < 512; ++i) dev.eprom()[i] = static_cast<uint8_t>(i * 5 + 1);
  EXPECT_EQ(run_screen("", [] { read_programmer(0); }), 0);
  names = files();
  ASSERT_EQ(names.size(), 2u);
  const std::string read = names[0].find("-read") != std::string::npos ? names[0] : names[1];
  EXPECT_TRUE(std::regex_match(read, std::regex(R"(\d{4}-\d\d-\d\dT\d{6}-read\.bin)"))) << read;
  EXPECT_EQ(ScratchDir::slurp(dir() + "/" + read), eprom_records(dev));

  // One mode each way is an operation of its own, with its backup.
  EXPECT_EQ(run_screen("3{Enter}", [] { program_raw_data(1); }), 0);
  EXPECT_EQ(run_screen("3{Enter}", [] { read_programmer(1); }), 0);
  EXPECT_EQ(files().size(), 4u);
}

// The name alone, as the page names its downloads: the fields in order.
TEST(BackupName, LocalTimeThenTheOperation) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 4;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(backup_name(t, "write"), "2026-12-04T090507-write.bin");
  EXPECT_EQ(backup_name(t, "read", 2), "2026-12-04T090507-read-2.bin");
}

// A write whose read-back differs (a stuck bit in the EPROM) keeps that in
// its backup's name; the status window shows the name as it is now, and the
// first difference until a key.
TEST_F(Backups, AFailedVerifyIsInTheBackupsName) {
  iup::Config cfg;
  cfg.stuck = {{0x29, 0}};  // mode 3, byte 9: 80h written, bit 0 stays 1 (blank)
  connect(Transport::kLoopback, cfg);
  const std::string written = image_bytes(32);
  EXPECT_EQ(run_screen(" ", [] { program_raw_data(0); }), 0);
  const std::vector<std::string> names = files();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(
      std::regex_match(names[0], std::regex(R"(\d{4}-\d\d-\d\dT\d{6}-write-verify-failed\.bin)")))
      << names[0];
  EXPECT_EQ(ScratchDir::slurp(dir() + "/" + names[0]), written) << "what was meant to be burned";
  EXPECT_TRUE(log.seen("/" + names[0]));
  EXPECT_TRUE(log.seen("Verify failed: 1 of 16 modes differs."));
  EXPECT_TRUE(log.seen("Mode 3, byte 9 (address 0029h): written 80h, read 81h."));
  EXPECT_EQ(con->keys_left(), 0u) << "the message waited for its key";
  // A failure to rename leaves the name as it was, and says nothing more.
  const BackupResult none = mark_backup(scratch.path("no-such-write.bin"), "verify-failed");
  EXPECT_FALSE(none.saved);
  EXPECT_EQ(none.path, scratch.path("no-such-write.bin"));
}

TEST_F(Backups, TheSameSecondNeverReplacesAnEarlierBackup) {
  const std::string a(512, 'a'), b(512, 'b'), c(512, 'c');
  BackupResult first = save_backup(reinterpret_cast<const uint8_t*>(a.data()), 512, "read");
  BackupResult second = save_backup(reinterpret_cast<const uint8_t*>(b.data()), 512, "read");
  BackupResult third = save_backup(reinterpret_cast<const uint8_t*>(c.data()), 512, "read");
  ASSERT_TRUE(first.saved && second.saved && third.saved);
  EXPECT_EQ(second.path, first.path.substr(0, first.path.size() - 4) + "-2.bin");
  EXPECT_EQ(third.path, first.path.substr(0, first.path.size() - 4) + "-3.bin");
  EXPECT_EQ(ScratchDir::slurp(first.path), a);
  EXPECT_EQ(ScratchDir::slurp(second.path), b);
}

TEST_F(Backups, WhereTheFolderComesFrom) {
  const char* old_home = getenv("HOME");
  const std::string saved_home = old_home ? old_home : "";
  const std::string home = scratch.path("home");
  setenv("HOME", home.c_str(), 1);
  struct Case {
    const char* xdg;  // nullptr: unset
    std::string want;
  } cases[] = {
      {nullptr, home + "/.local/state/modgen/backups"},
      {"", home + "/.local/state/modgen/backups"},
      {"relative/state", home + "/.local/state/modgen/backups"},
      {"/srv/state/", "/srv/state/modgen/backups"},
  };
  for (const Case& c : cases) {
    if (c.xdg)
      setenv("XDG_STATE_HOME", c.xdg, 1);
    else
      unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(backup_dir(), c.want) << (c.xdg ? c.xdg : "(unset)");
  }
  setenv("MODGEN_BACKUPS", "none", 1);
  EXPECT_EQ(backup_dir(), "");
  if (old_home)
    setenv("HOME", saved_home.c_str(), 1);
  else
    unsetenv("HOME");
}

// As an unprivileged user (root sets the scene): the folder is made only
// along links a save would follow, and a backups folder that is not the
// user's alone is refused, as is one below a state folder or a folder on the
// way that is not; each refusal names the backups folder, and nothing is
// made or written where the refused link leads.
TEST_F(Backups, FolderNotTheUsersAloneIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  constexpr uid_t kNobody = 65534, kOther = 1;  // "daemon": neither root nor nobody
  chmod(scratch.dir.c_str(), 0755);
  auto mkdir_as = [](const std::string& d, uid_t uid, mode_t mode) {
    ASSERT_EQ(mkdir(d.c_str(), mode), 0) << d;
    ASSERT_EQ(chown(d.c_str(), uid, uid), 0);
    ASSERT_EQ(chmod(d.c_str(), mode), 0);
  };
  auto link_as = [](const std::string& to, const std::string& at, uid_t uid) {
    ASSERT_EQ(symlink(to.c_str(), at.c_str()), 0) << at;
    ASSERT_EQ(lchown(at.c_str(), uid, uid), 0);
  };
  const std::string s = scratch.dir;
  mkdir_as(s + "/shared", 0, 01777);  // as /tmp
  mkdir_as(s + "/target", kNobody, 0700);
  link_as(s + "/target", s + "/shared/planted", kOther);
  mkdir_as(s + "/mine", kNobody, 0700);
  link_as(s + "/mine", s + "/shared/own", kNobody);
  for (const char* d : {"/a", "/a/modgen", "/b", "/b/modgen", "/c", "/c/modgen", "/d", "/d/modgen"})
    mkdir_as(s + d, kNobody, 0700);
  mkdir_as(s + "/a/modgen/backups", 0, 0777);
  mkdir_as(s + "/b/modgen/backups", kNobody, 0777);
  mkdir_as(s + "/theirs", kNobody, 0700);
  link_as(s + "/theirs", s + "/c/modgen/backups", kOther);
  // A state folder another user owns, whose modgen they replaced by a link
  // to a folder of the user's own (root's, as the machine is set up).
  mkdir_as(s + "/e", kOther, 0755);
  mkdir_as(s + "/private", kNobody, 0700);
  mkdir_as(s + "/private/backups", kNobody, 0700);
  link_as(s + "/private", s + "/e/modgen", kOther);
  // A folder on the way that others may write: backups could be moved away.
  for (const char* d : {"/f", "/f/modgen", "/f/modgen/backups"}) mkdir_as(s + d, kNobody, 0700);
  ASSERT_EQ(chmod((s + "/f/modgen").c_str(), 0777), 0);
  const struct {
    std::string state;
    const char* says;
  } cases[] = {
      {s + "/shared/planted", "another user's link"},
      {s + "/a", "another user's folder"},
      {s + "/b", "others may write in it"},
      {s + "/c", "another user's link"},
      {s + "/e", "another user's folder"},
      {s + "/f", "others may write in it"},
      {s + "/shared/own", ""},  // the user's own link is followed
      {s + "/d", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const auto got = pc::ports_testing::as_unprivileged([&] {
      setenv("XDG_STATE_HOME", c.state.c_str(), 1);
      const uint8_t data[16] = {};
      const BackupResult r = save_backup(data, sizeof data, "read");
      return (r.saved ? "saved" : r.error) + "|" + r.folder;
    });
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, (*c.says ? std::string(c.says) : "saved") + "|" + c.state + "/modgen/backups");
  }
  struct stat st {};
  EXPECT_NE(lstat((s + "/target/modgen").c_str(), &st), 0) << "made through the planted link";
  for (const char* d : {"/theirs", "/private/backups"}) {
    ScratchDir untouched;
    untouched.dir = s + d;
    EXPECT_TRUE(untouched.entries().empty()) << d;
    untouched.dir.clear();
  }
}

TEST_F(Backups, OffOrFailingTheOperationStillRuns) {
  {
    setenv("MODGEN_BACKUPS", "none", 1);
    iup::Device& dev = connect(Transport::kLoopback);
    EXPECT_EQ(run_screen("", [] { program_raw_data(0); }), 0);
    EXPECT_FALSE(scratch.exists("state")) << "nothing is made when backups are off";
    EXPECT_FALSE(log.seen("Backup"));
    EXPECT_EQ(eprom_records(dev).substr(0, 256), image_bytes(16));
  }
  {
    // A file where the folder should be: said, and the write goes on.
    fresh_program();
    unsetenv("MODGEN_BACKUPS");
    scratch.put("state", "not a folder");
    iup::Device& dev = connect(Transport::kLoopback);
    EXPECT_EQ(run_screen("", [] { program_raw_data(0); }), 0);
    EXPECT_TRUE(
        log.seen("Backup not saved: Not a directory (" + shorten_middle(dir(), 57 - 33 - 3) + ")"));
    EXPECT_EQ(eprom_records(dev).substr(0, 256), image_bytes(16));
    EXPECT_TRUE(log.seen("Writing Mode 16"));
  }
  {
    // A read that brought no record in (the EPROM is blank) leaves none.
    fresh_program();
    unsetenv("MODGEN_BACKUPS");
    std::remove(scratch.path("state").c_str());
    connect(Transport::kLoopback);
    EXPECT_EQ(run_screen(" ", [] { read_programmer(0); }), 0);
    EXPECT_TRUE(log.seen("PROM is blank."));
    EXPECT_TRUE(files().empty());
  }
}

TEST(ShortenMiddle, KeepsBothEnds) {
  EXPECT_EQ(shorten_middle("/dev/ttyUSB0", 20), "/dev/ttyUSB0");
  EXPECT_EQ(shorten_middle("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", 30),
            "/dev/serial/by...BI-if00-port0");
  EXPECT_EQ(shorten_middle("abcdef", 5), "a...f");
  EXPECT_EQ(shorten_middle("abcdef", 2), "ab");
}

}  // namespace
}  // namespace modgen
