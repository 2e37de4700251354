#include "pc/dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "pc/testing/ports_testing.h"

namespace pc {
namespace {

using ports_testing::TempDir;

TEST(Wildcard, DosStyleMatching) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.2BI", "PROM.2BI", true},
      {"*.2BI", "prom.2bi", true},
      {"*.2BI", "PROM.2BI.BAK", false},
      {"*.2BI", "PROM2BI", false},
      {"PROM.*", "PROM.TXT", true},
      {"PROM.*", "prom", true},
      {"PROM.*", "PROMX.TXT", false},
      {"?.2BI", "A.2BI", true},
      {"?.2BI", "AB.2BI", false},
      {"?.2BI", ".2BI", false},
      {"*", "anything.at.all", true},
      {"*.*", "NOEXT", true},
      {"*.*", "A.B", true},
      {"P?OM.2BI", "PROM.2BI", true},
      {"P*M.2BI", "PM.2BI", true},
      {"", "", true},
      {"", "X", false},
      {"A*", "", false},
      {"\xC4*", "\xC4x", true},
      {"\xC4*", "\xE4x", false},  // bytes above ASCII are not folded
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildcard_match(c.mask, c.name), c.match) << c.mask << " / " << c.name;
  // Many stars against a long near-miss: must stay quick, not explode.
  EXPECT_FALSE(wildcard_match("*a*a*a*a*a*a*a*a*b", std::string(5000, 'a')));
}

TEST(FindFiles, RegularFilesThatMatch) {
  TempDir dir;
  for (const char* f : {"PROM.2BI", "mine.2bi", "B.2BI.BAK", "prom", "PROM.TXT", "x.2BI"}) {
    ports_testing::spit(dir / f, "x");
  }
  std::filesystem::create_directory(dir / "folder.2BI");
  std::filesystem::create_directory(dir / "sub");
  ports_testing::spit(dir / "sub/in.2BI", "x");
  symlink("PROM.2BI", (dir / "link.2BI").c_str());
  symlink("nowhere", (dir / "dangling.2BI").c_str());

  auto as_set = [](const std::vector<std::string>& v) {
    return std::set<std::string>(v.begin(), v.end());
  };
  using S = std::set<std::string>;
  struct Case {
    std::string pattern;
    S found;
  } cases[] = {
      {dir / "*.2BI", {"PROM.2BI", "mine.2bi", "x.2BI", "link.2BI"}},
      {dir / "PROM.*", {"PROM.2BI", "prom", "PROM.TXT"}},
      {dir / "?.2BI", {"x.2BI"}},
      {dir / "*", {"PROM.2BI", "mine.2bi", "B.2BI.BAK", "prom", "PROM.TXT", "x.2BI", "link.2BI"}},
      {dir / "sub/*.2bi", {"in.2BI"}},
      {dir / "nothing*", {}},
      {dir / "missing/*.2BI", {}},
      {dir / "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(as_set(find_files(c.pattern)), c.found) << c.pattern;

  // Without a folder part the current directory is searched, and the order is
  // the directory's own: the same on every call.
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  auto first = find_files("*.2BI");
  auto second = find_files("*.2BI");
  std::filesystem::current_path(old);
  EXPECT_EQ(as_set(first), (S{"PROM.2BI", "mine.2bi", "x.2BI", "link.2BI"}));
  EXPECT_EQ(first, second);

  // Every kind of name on request, "." and ".." never.
  mkfifo((dir / "pipe.2bi").c_str(), 0644);
  EXPECT_EQ(as_set(find_files(dir / "*.2BI", Entries::Any)),
            (S{"PROM.2BI", "mine.2bi", "x.2BI", "link.2BI", "folder.2BI", "dangling.2BI", "pipe.2bi"}));
  const S all = as_set(find_files(dir / "*", Entries::Any));
  EXPECT_TRUE(all.count("sub") && !all.count(".") && !all.count(".."));
}

}  // namespace
}  // namespace pc
