#include "pc/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "pc/testing/file_faults.h"
#include "pc/testing/ports_testing.h"

namespace pc {
namespace {

using ports_testing::entries;
using ports_testing::slurp;
using ports_testing::spit;
using ports_testing::TempDir;

unsigned mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode) & 07777u : 0u;
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::clear_file_faults();
    old_umask_ = umask(022);
  }
  void TearDown() override {
    testing::clear_file_faults();
    umask(old_umask_);
  }
  TempDir dir;
  mode_t old_umask_ = 0;
};

TEST_F(Files, SaveReplacesKeepingPermissions) {
  std::string f = dir / "PROM.2BI";
  spit(f, "old content that is longer than the new");
  chmod(f.c_str(), 0640);
  std::string err = "stale";
  ASSERT_TRUE(save_file(f, "new", 3, &err)) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(slurp(f), "new");
  EXPECT_EQ(mode_of(f), 0640u);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"PROM.2BI"})) << "no temporary file left";

  umask(027);
  std::string g = dir / "NEW.2BI";
  ASSERT_TRUE(save_file(g, "", 0, &err)) << err;
  EXPECT_EQ(slurp(g), "");
  EXPECT_EQ(mode_of(g), 0640u) << "0644 less the umask";
}

TEST_F(Files, ANameAtTheFileSystemsLimitIsSaved) {
  // 255 bytes, the longest name a Linux file system takes; the temporary
  // file beside it must not need a longer one.
  const std::string name(255, 'x');
  std::string err;
  ASSERT_TRUE(save_file(dir / name, "new", 3, &err)) << err;
  ASSERT_TRUE(save_file(dir / name, "again", 5, &err)) << err;
  EXPECT_EQ(slurp(dir / name), "again");
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{name})) << "no temporary file left";
}

TEST_F(Files, SaveThroughALinkKeepsTheLink) {
  std::string real = dir / "real.hex", link = dir / "link.hex";
  spit(real, "old");
  symlink("real.hex", link.c_str());
  std::string err;
  ASSERT_TRUE(save_file(link, "new", 3, &err)) << err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(slurp(real), "new");
}

// Links in a sticky folder that everyone may write, as the kernel's
// protected_symlinks rule sees them, whatever that rule is set to here.
TEST_F(Files, LinksInASharedFolderFollowTheKernelsRule) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own links and folders as another user";
  const unsigned kOther = 65534;
  std::string victim = dir / "victim";
  struct Case {
    const char* what;
    unsigned folder_owner;
    unsigned folder_mode;
    unsigned link_owner;
    bool through_folder;  // the link is a folder on the way, not the file
    bool followed;
  } cases[] = {
      {"another user's link in /tmp's kind of folder", 0, 01777, kOther, false, false},
      {"the same as a folder on the way", 0, 01777, kOther, true, false},
      {"our own link there", 0, 01777, 0, false, true},
      {"the folder owner's link", kOther, 01777, kOther, false, true},
      {"another user's link in a folder not sticky", 0, 0777, kOther, false, true},
      {"in a sticky folder others may not write", 0, 01755, kOther, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string shared = dir / "shared";
    std::filesystem::remove_all(shared);
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folder_mode), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
    spit(victim, "keep");
    std::string link = shared + "/plant.hex", saved = link;
    if (c.through_folder) {
      ASSERT_EQ(symlink(dir.path().c_str(), link.c_str()), 0);
      saved = link + "/victim";
    } else {
      ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    }
    ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    std::string err;
    int code = 0;
    bool ok = save_file(saved, "new", 3, &err, &code);
    EXPECT_EQ(ok, c.followed) << err;
    EXPECT_EQ(slurp(victim), c.followed ? "new" : "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link itself stays";
    EXPECT_EQ(entries(shared), (std::set<std::string>{"plant.hex"}));
    if (!c.followed) {
      EXPECT_EQ(code, EACCES);
      EXPECT_EQ(err, saved + ": another user's link in a shared folder: not followed");
    }
  }
  // A chain is checked at every link: ours leads to another user's.
  std::string shared = dir / "shared";
  std::string mine = shared + "/mine.hex";
  ASSERT_EQ(symlink("plant.hex", mine.c_str()), 0);
  ASSERT_EQ(chown(shared.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  std::string err;
  EXPECT_FALSE(save_file(mine, "new", 3, &err));
  EXPECT_NE(err.find("not followed"), std::string::npos) << err;
}

// Plain files in a sticky folder that everyone may write, as the kernel's
// protected_regular rule sees them, whatever it is set to here: another
// user's file there is not replaced (unless the folder is theirs); a hard
// link of ours is, by a new file, so its other name keeps the old content.
TEST_F(Files, FilesInASharedFolderFollowTheKernelsRule) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own files and folders as another user";
  const unsigned kOther = 65534;
  const std::string shared = dir / "shared", twin = dir / "twin";
  struct Case {
    const char* what;
    unsigned folder_owner;
    unsigned folder_mode;
    unsigned file_owner;
    bool hard_linked;
    bool replaced;
  } cases[] = {
      {"another user's file in /tmp's kind of folder", 0, 01777, kOther, false, false},
      {"the folder owner's file", kOther, 01777, kOther, false, true},
      {"another user's file in a folder not sticky", 0, 0777, kOther, false, true},
      {"our own file with another name elsewhere", 0, 01777, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(shared);
    std::filesystem::remove(twin);
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folder_mode), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
    const std::string f = shared + "/OUT.BIN";
    spit(f, "keep");
    ASSERT_EQ(chown(f.c_str(), c.file_owner, c.file_owner), 0);
    ASSERT_EQ(chmod(f.c_str(), 0666), 0);
    if (c.hard_linked) {
      ASSERT_EQ(link(f.c_str(), twin.c_str()), 0);
    }
    std::string err;
    int code = 0;
    EXPECT_EQ(save_file(f, "new", 3, &err, &code), c.replaced) << err;
    EXPECT_EQ(slurp(f), c.replaced ? "new" : "keep");
    if (!c.replaced) {
      EXPECT_EQ(code, EACCES);
      EXPECT_EQ(err, f + ": another user's file in a shared folder: not replaced");
    }
    if (c.hard_linked) {
      EXPECT_EQ(slurp(twin), "keep");
    }
    EXPECT_EQ(entries(shared), (std::set<std::string>{"OUT.BIN"}));
  }
}

// What a save leaves is the saving user's, and others may write it only
// when the user's own file allowed them before: another user's file left
// writable for all (or setuid) becomes ours without those bits, as root
// and as an unprivileged user alike.
TEST_F(Files, ASavedFileIsTheSaversAndOnlyTheirsToChange) {
  auto owner_and_mode = [](const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return std::to_string(st.st_uid) + " " + std::to_string(st.st_mode & 07777);
  };
  const std::string me = std::to_string(geteuid());
  std::string err;
  const std::string mine = dir / "mine.bin";
  spit(mine, "old");
  chmod(mine.c_str(), 0666);
  ASSERT_TRUE(save_file(mine, "new", 3, &err)) << err;
  EXPECT_EQ(owner_and_mode(mine), me + " " + std::to_string(0666)) << "our own file keeps its mode";
  if (geteuid() != 0) GTEST_SKIP() << "needs root for files of other users";
  const std::string theirs = dir / "theirs.bin";
  spit(theirs, "old");
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(theirs.c_str(), 04777), 0);
  ASSERT_TRUE(save_file(theirs, "new", 3, &err)) << err;
  EXPECT_EQ(slurp(theirs), "new");
  EXPECT_EQ(owner_and_mode(theirs), "0 " + std::to_string(0755));
  // nobody saves root's file that a folder open to all holds.
  chmod(dir.path().c_str(), 0777);
  const std::string roots = dir / "roots.bin";
  spit(roots, "old");
  chmod(roots.c_str(), 0666);
  auto got = ports_testing::as_unprivileged([&] {
    std::string e;
    return save_file(roots, "new", 3, &e) ? std::string("saved") : e;
  });
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, "saved");
  EXPECT_EQ(owner_and_mode(roots), "65534 " + std::to_string(0644));
}

TEST_F(Files, LinksAreFollowedAsThePathWalkWould) {
  std::filesystem::create_directories(dir / "a/b");
  spit(dir / "a/real.hex", "old");
  symlink("../real.hex", (dir / "a/b/up.hex").c_str());    // through ".."
  symlink("b/up.hex", (dir / "a/chain.hex").c_str());      // a link to a link
  symlink((dir / "a").c_str(), (dir / "folder").c_str());  // a folder on the way
  symlink("loop2", (dir / "loop1").c_str());
  symlink("loop1", (dir / "loop2").c_str());
  symlink("absent/x.hex", (dir / "dangling.hex").c_str());
  struct Case {
    std::string path;
    const char* says;  // nullptr: saved into a/real.hex
  } cases[] = {
      {dir / "a/b/up.hex", nullptr},
      {dir / "a/chain.hex", nullptr},
      {dir / "folder/b/../chain.hex", nullptr},
      {dir / "loop1", "Too many levels of symbolic links"},
      {dir / "dangling.hex", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    spit(dir / "a/real.hex", "old");
    std::string err;
    EXPECT_EQ(save_file(c.path, "new", 3, &err), c.says == nullptr) << err;
    EXPECT_EQ(slurp(dir / "a/real.hex"), c.says ? "old" : "new");
    if (c.says) {
      EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
  }
  // A relative name, from the current folder.
  std::string here = std::filesystem::current_path();
  ASSERT_EQ(chdir((dir / "a/b").c_str()), 0);
  std::string err;
  EXPECT_TRUE(save_file("up.hex", "rel", 3, &err)) << err;
  ASSERT_EQ(chdir(here.c_str()), 0);
  EXPECT_EQ(slurp(dir / "a/real.hex"), "rel");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "a/b/up.hex"));
}

TEST_F(Files, TheFileALinkNamedMustStillBeThereAtTheCommit) {
  std::string real = dir / "real.hex", link = dir / "link.hex";
  spit(real, "old");
  symlink("real.hex", link.c_str());
  SaveFile w(link);
  ASSERT_TRUE(w.write("new"));
  // Another file takes the name meanwhile: it is not the one that was checked.
  spit(dir / "other", "other");
  ASSERT_EQ(rename((dir / "other").c_str(), real.c_str()), 0);
  EXPECT_FALSE(w.commit());
  EXPECT_EQ(w.reason(), "the file changed while it was being saved");
  EXPECT_EQ(slurp(real), "other");
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"link.hex", "real.hex"}));
}

TEST_F(Files, AFolderThatRefusesATemporaryFileGetsTheFileRewrittenInPlace) {
  std::string sub = dir / "locked";
  std::filesystem::create_directory(sub);
  std::string f = sub + "/MODES.HEX", twin = sub + "/twin";
  spit(f, "old content, longer than the new");
  chmod(f.c_str(), 0666);
  ASSERT_EQ(link(f.c_str(), twin.c_str()), 0);
  struct stat before;
  ASSERT_EQ(stat(f.c_str(), &before), 0);
  chmod(sub.c_str(), 0555);
  auto got = ports_testing::as_unprivileged([&] {
    std::string out;
    SaveFile w(f);
    out += w.in_place() ? "in place|" : "renamed|";
    out += w.write("new") && w.commit() ? "saved|" : w.error() + "|";
    testing::fail_next(testing::FileOp::Write, ENOSPC);
    std::string err;
    out += save_file(f, "lost", 4, &err) ? "saved" : err;
    return out;
  });
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got,
            "in place|saved|" + f + ": cannot write: No space left on device (file now incomplete)");
  struct stat after;
  ASSERT_EQ(stat(f.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(slurp(twin), "") << "the failed write is not hidden: the file was emptied for it";
  EXPECT_EQ(entries(sub), (std::set<std::string>{"MODES.HEX", "twin"}));
}

TEST_F(Files, FailuresLeaveTheOldFileAndNoTemporary) {
  std::string f = dir / "PROM.2BI";
  const std::string old = std::string("old\0bytes", 9);
  using testing::FileOp;
  struct Case {
    const char* name;
    FileOp op;
    int err;
    const char* says;
  } cases[] = {
      {"cannot create", FileOp::Create, EMFILE, "Too many open files"},
      {"disk full", FileOp::Write, ENOSPC, "No space left on device"},
      {"sync fails", FileOp::Sync, EIO, "Input/output error"},
      {"close fails", FileOp::Close, EDQUOT, "quota"},
      {"rename fails", FileOp::Rename, EXDEV, "cross-device"},
  };
  for (const auto& c : cases) {
    spit(f, old);
    testing::fail_next(c.op, c.err);
    std::string err;
    int code = 0;
    EXPECT_FALSE(save_file(f, "new content", 11, &err, &code)) << c.name;
    EXPECT_EQ(code, c.err) << c.name;
    EXPECT_NE(err.find(f), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(slurp(f), old) << c.name;
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"PROM.2BI"})) << c.name;
  }
}

TEST_F(Files, BadTargetsAreRefused) {
  std::filesystem::create_directory(dir / "folder");
  ports_testing::spit(dir / "folder/inside", "keep");
  struct Case {
    std::string path;
    const char* says;
  } cases[] = {
      {dir / "missing/x.2BI", "No such file or directory"},
      {dir / "folder", "Is a directory"},
      {dir / "folder/", "Is a directory"},
      {"/dev/full", "not a regular file"},
  };
  for (const auto& c : cases) {
    if (c.path == "/dev/full" && !std::filesystem::exists("/dev/full")) continue;
    std::string err;
    EXPECT_FALSE(save_file(c.path, "x", 1, &err)) << c.path;
    EXPECT_NE(err.find(c.path), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  EXPECT_EQ(slurp(dir / "folder/inside"), "keep");
  EXPECT_EQ(entries(dir / "folder"), (std::set<std::string>{"inside"}));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full") || !std::filesystem::exists("/dev/full"));
}

TEST_F(Files, ReadOnlyFolderRefusesANewFile) {
  std::string sub = dir / "ro";
  std::filesystem::create_directory(sub);
  spit(sub + "/PROM.2BI", "old");
  std::string f = sub + "/NEW.2BI";
  chmod(sub.c_str(), 0555);
  auto got = ports_testing::as_unprivileged([&] {
    std::string err;
    return save_file(f, "new", 3, &err) ? std::string("saved") : err;
  });
  ASSERT_TRUE(got.has_value());
  EXPECT_NE(got->find("Permission denied"), std::string::npos) << *got;
  EXPECT_NE(got->find(f), std::string::npos) << *got;
  EXPECT_EQ(slurp(sub + "/PROM.2BI"), "old");
  EXPECT_EQ(entries(sub), (std::set<std::string>{"PROM.2BI"}));
}

TEST_F(Files, ReadOnlyFileIsNotReplaced) {
  // The folder would let a new file take the name; the file itself says no.
  std::string f = dir / "PROM.2BI";
  spit(f, "keep");
  chmod(dir.path().c_str(), 0777);
  chmod(f.c_str(), 0444);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0);
  }
  auto got = ports_testing::as_unprivileged([&] {
    std::string err;
    SaveFile s(f);
    std::string streamed = s.ok() ? "started" : s.error();
    return (save_file(f, "new", 3, &err) ? std::string("saved") : err) + "|" + streamed;
  });
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, f + ": Permission denied|" + f + ": Permission denied");
  EXPECT_EQ(slurp(f), "keep");
  EXPECT_EQ(mode_of(f), 0444u);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"PROM.2BI"}));
}

TEST_F(Files, StreamingWriterCommitsOrLeavesNothing) {
  std::string f = dir / "MODES.HEX";
  spit(f, "old");
  std::string expect;
  {
    SaveFile w(f);
    for (int i = 0; i < 10000; ++i) {  // well past the internal buffer
      std::string line = ":10" + std::to_string(i) + "\r\n";
      expect += line;
      ASSERT_TRUE(w.write(line));
    }
    EXPECT_EQ(slurp(f), "old") << "nothing replaced before the commit";
    ASSERT_TRUE(w.commit()) << w.error();
    EXPECT_TRUE(w.commit()) << "a second commit changes nothing";
    w.abandon();
    EXPECT_TRUE(w.ok()) << "nothing to drop once committed: " << w.error();
    EXPECT_FALSE(w.write("late")) << "a committed file takes no more";
  }
  EXPECT_EQ(slurp(f), expect);

  {
    SaveFile w(f);
    w.write("half a file");
  }  // dropped without commit
  EXPECT_EQ(slurp(f), expect);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"MODES.HEX"}));

  {
    testing::fail_next(testing::FileOp::Write, ENOSPC);
    SaveFile w(f);
    std::string big(70000, 'x');
    EXPECT_FALSE(w.write(big)) << "the failure shows at the flush";
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"MODES.HEX"}))
        << "the temporary file goes at once";
    EXPECT_FALSE(w.write("more")) << "and every write after it fails";
    EXPECT_FALSE(w.commit());
    EXPECT_EQ(w.error_code(), ENOSPC);
  }
  EXPECT_EQ(slurp(f), expect);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"MODES.HEX"}));
}

TEST_F(Files, ReadFile) {
  std::string f = dir / "data.bin";
  spit(f, std::string(600, '\x5A'));
  auto r = read_file(f, 512);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.data.size(), 512u);
  EXPECT_TRUE(r.truncated);
  r = read_file(f, 600);
  EXPECT_EQ(r.data.size(), 600u);
  EXPECT_FALSE(r.truncated);
  r = read_file(f, 0);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.data.empty());
  EXPECT_TRUE(r.truncated);
  spit(dir / "empty", "");
  r = read_file(dir / "empty", 512);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.data.empty());
  EXPECT_FALSE(r.truncated);

  mkfifo((dir / "fifo").c_str(), 0644);
  struct Case {
    std::string path;
    ReadStatus status;
    const char* says;
  } cases[] = {
      {dir / "absent", ReadStatus::NotFound, "No such file or directory"},
      {dir.path(), ReadStatus::NotRegular, "Is a directory"},
      {"/dev/zero", ReadStatus::NotRegular, "not a regular file"},
      {dir / "fifo", ReadStatus::NotRegular, "not a regular file"},
      {dir / "data.bin/x", ReadStatus::Failed, "Not a directory"},
  };
  for (const auto& c : cases) {
    r = read_file(c.path, 512);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_NE(r.error.find(c.path), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    EXPECT_TRUE(r.data.empty());
  }

  chmod(f.c_str(), geteuid() == 0 ? 0600 : 0);  // nobody, or we unprivileged, may not read it
  auto status = ports_testing::as_unprivileged([&] {
    auto res = read_file(f, 512);
    return std::to_string(static_cast<int>(res.status)) + " " + std::to_string(res.err_no);
  });
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status,
            std::to_string(static_cast<int>(ReadStatus::NoAccess)) + " " + std::to_string(EACCES));
}

// An I/O error keeps what was read before it, and says it came while reading;
// one past the limit costs nothing that was asked for.
TEST_F(Files, ReadFileKeepsWhatCameBeforeAnIoError) {
  std::string f = dir / "data.bin";
  spit(f, std::string(100, '\x33'));
  struct Case {
    size_t fault_at, max;
    bool ok;
    size_t kept;
  } cases[] = {{40, 512, false, 40}, {0, 512, false, 0}, {64, 64, true, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault_at);
    testing::fail_read_after(c.fault_at, EIO);
    auto r = read_file(f, c.max);
    EXPECT_EQ(r.ok(), c.ok);
    EXPECT_EQ(r.data.size(), c.kept);
    EXPECT_EQ(r.read_failed, !c.ok);
    if (!c.ok) {
      EXPECT_EQ(r.err_no, EIO);
      EXPECT_NE(r.error.find("Input/output error"), std::string::npos) << r.error;
    }
  }
  EXPECT_TRUE(read_file(f, 512).ok()) << "the fault is used up";
}

TEST_F(Files, FileExistsForAnyKindOfName) {
  spit(dir / "file", "x");
  mkfifo((dir / "fifo").c_str(), 0644);
  ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
  for (const char* name : {"file", "fifo", "dangling"}) EXPECT_TRUE(file_exists(dir / name)) << name;
  EXPECT_TRUE(file_exists(dir.path()));
  EXPECT_FALSE(file_exists(dir / "absent"));
  EXPECT_FALSE(file_exists(dir / "file/x"));
}

}  // namespace
}  // namespace pc
