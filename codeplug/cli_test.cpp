#include "codeplug/cli.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "codeplug/test_support.h"

namespace codeplug {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

Outcome run_cli(std::vector<std::string> args) {
  char *o = nullptr, *e = nullptr;
  size_t on = 0, en = 0;
  std::FILE* out = open_memstream(&o, &on);
  std::FILE* err = open_memstream(&e, &en);
  Outcome r;
  r.status = run(args, out, err);
  std::fclose(out);
  std::fclose(err);
  r.out.assign(o, on);
  r.err.assign(e, en);
  std::free(o);
  std::free(e);
  return r;
}

const std::string kDefaultRecord("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x5F\x80\x60\x69\x22\x0D\x5D\x7A", 16);
const std::string kHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,"
    "Skip,Comment\r\n";

class Cli : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.ok()); }
  std::string p(const std::string& n) { return dir.path(n); }
  testing::Scratch dir;
};

TEST_F(Cli, UsageErrorsExitWithTwo) {
  dir.put("m.raw", kDefaultRecord);
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"show"},
      {"show", p("m.raw"), p("m.raw")},
      {"convert", p("m.raw")},
      {"convert", p("m.raw"), p("out.dat")},
      {"convert", p("m.raw"), p("o.hex"), "--modes", "33"},
      {"convert", p("m.raw"), p("o.hex"), "--modes"},
      {"convert", p("m.raw"), p("o.hex"), "--to", "elf"},
      {"show", p("m.raw"), "--bogus"},
      {"formats", "x"},
  };
  for (const auto& args : cases) {
    Outcome r = run_cli(args);
    EXPECT_EQ(r.status, kExitUsage) << (args.empty() ? "" : args[0]);
    EXPECT_NE(r.err.find("Try 'codeplug --help'."), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(run_cli({"convert", p("m.raw"), p("out.dat")}).err.substr(0, 46),
            "codeplug: cannot tell the output format from '");
  EXPECT_FALSE(dir.exists("out.dat"));
}

TEST_F(Cli, HelpVersionAndFormats) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"help"}, {"convert", "--help"}, {"show", "x.raw", "-h"}}) {
    Outcome h = run_cli(args);
    EXPECT_EQ(h.status, 0) << args.back();
    EXPECT_EQ(h.out.rfind("Usage: codeplug show FILE", 0), 0u) << args.back();
  }
  Outcome r;
  EXPECT_EQ(run_cli({"--version"}).out, std::string(kVersion) + "\n");
  r = run_cli({"formats"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 6);
  EXPECT_EQ(r.out.rfind("raw        modgen's raw data file", 0), 0u);
}

TEST_F(Cli, ShowListsTheModesInUseAsModgenShowsThem) {
  dir.put("m.raw", kDefaultRecord + std::string(16, '\xFF') + kDefaultRecord);
  Outcome r = run_cli({"show", p("m.raw")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string line =
      "   1  144.0000  144.0000  Disabled, Auto-Select        Disabled, Auto-Select        5.00 min       "
      "Carrier and RCS  No Scan          --------------------------------  5.00\n";
  EXPECT_EQ(r.out, show_header() + "\n" + line + "   2  unused\n" + "   3" + line.substr(4));
  r = run_cli({"show", "--all", p("m.raw")});
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 33);
  EXPECT_NE(r.out.find("\n   2  unused\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n  32  unused\n"), std::string::npos);
}

TEST_F(Cli, ABadInputExitsWithOneNamesTheRowAndWritesNothing) {
  dir.put("rep.csv", kHeader + "1,A,146.52,,0,,88.5,88.5,023,NN,FM,5.00,,\r\n" +
                         "2,B,430.1,,0,,88.5,88.5,023,NN,FM,5.00,,\r\n");
  dir.put("old.hex", "old contents");
  Outcome r = run_cli({"convert", p("rep.csv"), p("old.hex")});
  EXPECT_EQ(r.status, kExitBad);
  EXPECT_EQ(r.err, "codeplug: " + p("rep.csv") + ": row 3: 430.1000 MHz is outside 140-190 MHz\n");
  EXPECT_EQ(dir.get("old.hex"), "old contents");
  r = run_cli({"convert", p("rep.csv"), p("new.hex")});
  EXPECT_EQ(r.status, kExitBad);
  EXPECT_FALSE(dir.exists("new.hex"));

  r = run_cli({"convert", "--skip-bad", p("rep.csv"), p("new.hex")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(p("rep.csv") + ": skipped row 3: 430.1000 MHz"), std::string::npos) << r.err;
  const std::string hex = dir.get("new.hex");
  EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), 2);

  r = run_cli({"show", p("missing.raw")});
  EXPECT_EQ(r.status, kExitBad);
  EXPECT_EQ(r.err, "codeplug: " + p("missing.raw") + ": No such file or directory\n");

  dir.put("odd.bin", std::string(600, '\x01'));
  r = run_cli({"show", p("odd.bin")});
  EXPECT_EQ(r.status, kExitBad);
  EXPECT_NE(r.err.find("cannot tell the format: 600 bytes"), std::string::npos);
  EXPECT_NE(r.err.find("--from"), std::string::npos);
  r = run_cli({"show", "--from", "raw", p("odd.bin")});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("only the first 512 bytes"), std::string::npos);
}

TEST_F(Cli, AnOutputThatCannotBeWrittenExitsWithOneAndLeavesNoFile) {
  dir.put("m.raw", kDefaultRecord);
  Outcome r = run_cli({"convert", p("m.raw"), p("no/such/dir/m.hex")});
  EXPECT_EQ(r.status, kExitBad);
  EXPECT_EQ(r.err.rfind("codeplug: " + p("no/such/dir/m.hex") + ": ", 0), 0u) << r.err;
  // A 2bi cannot hold a frequency the radio does not have.
  dir.put("wide.csv", kHeader + "1,A,146.52,split,200.0,,88.5,88.5,023,NN,FM,5.00,,\r\n");
  r = run_cli({"convert", p("wide.csv"), p("w.2bi")});
  EXPECT_EQ(r.status, kExitBad);
  EXPECT_NE(r.err.find("row 2: transmit 200.0000 MHz is outside 140-190 MHz"), std::string::npos);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"m.raw", "wide.csv"})) << "no temporary file left";
}

TEST_F(Cli, DiffComparesValuesNotBytes) {
  dir.put("a.csv", kHeader + "1,A,146.52,,0,TSQL,67.0,67.0,023,NN,FM,5.00,,\"tot=20 scan=1,2 type=nonprio\"\r\n" +
                       "2,B,146.94,-,0.6,,88.5,88.5,023,NN,FM,5.00,,\r\n");
  ASSERT_EQ(run_cli({"convert", p("a.csv"), p("a.raw")}).status, 0);
  ASSERT_EQ(run_cli({"convert", p("a.csv"), p("a.2bi")}).status, 0);
  Outcome r = run_cli({"diff", p("a.raw"), p("a.2bi")});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            "not compared (2bi cannot hold them): receive auto-select, transmit auto-select, squelch "
            "type, scan mode, talkback\n");
  dir.put("b.csv", kHeader + "1,A,146.525,,0,TSQL,67.0,67.0,023,NN,FM,5.00,,\"tot=20 scan=1,2 type=nonprio\"\r\n" +
                       "2,B,146.94,-,0.6,Tone,71.9,88.5,023,NN,FM,5.00,,\r\n" +
                       "3,C,146.94,-,0.6,Tone,71.9,88.5,023,NN,FM,5.00,,\r\n");
  r = run_cli({"diff", p("a.raw"), p("b.csv")});
  EXPECT_EQ(r.status, kExitBad);
  EXPECT_EQ(r.out,
            "mode 1: receive: 146.5200 | 146.5250\n"
            "mode 1: transmit: 146.5200 | 146.5250\n"
            "mode 2: transmit tone: off | 71.9\n"
            "mode 3: in use: unused | in use\n");
}

}  // namespace
}  // namespace codeplug
