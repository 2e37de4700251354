#include "codeplug/cli.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "codeplug/test_support.h"

namespace codeplug {
namespace {

struct Ran {
  int status;
  std::string out, err;
};

Ran run_cli(const std::vector<std::string>& args, const std::string& stdin_bytes = "") {
  char *o = nullptr, *e = nullptr;
  size_t on = 0, en = 0;
  std::FILE* in = std::tmpfile();
  std::fwrite(stdin_bytes.data(), 1, stdin_bytes.size(), in);
  std::rewind(in);
  std::FILE* out = open_memstream(&o, &on);
  std::FILE* err = open_memstream(&e, &en);
  Ran r;
  r.status = run(args, in, out, err);
  std::fclose(in);
  std::fclose(out);
  std::fclose(err);
  r.out.assign(o, on);
  r.err.assign(e, en);
  std::free(o);
  std::free(e);
  return r;
}

const std::string kDefaultRecord("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x5F\x80\x60\x69\x22\x0D\x5D\x7A", 16);
const std::string kPlugeditRecord("\xFF\xFF\xFF\xFF\xFF\xDF\xFF\xDF\x5F\x80\x80\xE1\x23\x63\x4C\x25",
                                  16);
const std::string kHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,"
    "Skip,Comment\r\n";

class Cli : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.ok()); }
  std::string p(const std::string& n) { return dir.path(n); }
  void put(const std::string& n, const std::string& bytes) {
    std::ofstream(p(n), std::ios::binary) << bytes;
  }
  std::string get(const std::string& n) {
    std::ifstream f(p(n), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  bool exists(const std::string& n) {
    struct stat st;
    return ::stat(p(n).c_str(), &st) == 0;
  }
  testing::Scratch dir;
};

// Every refusal and usage error: its status, its message, and no output
// file (the outputs below are all named OUT.*).
TEST_F(Cli, RefusalsAndUsageErrors) {
  std::string image(2048, '\xFF');
  image.replace(0, 16, kDefaultRecord);
  image.replace(0x300, 16, "squelch codes...");
  put("READ.BIN", image);
  put("WX.CSV", kHeader + "1,WX,162.550000,off,0,,88.5,88.5,023,NN,FM,5.00,,\r\n");
  put("DCS.CSV", kHeader + "1,D,146.520000,,0,DTCS,88.5,88.5,023,NN,FM,5.00,,\r\n");
  put("UHF.CSV", kHeader + "1,U,430.100000,,0,,88.5,88.5,023,NN,FM,5.00,,\r\n");
  put("ODD.CSV", kHeader + "1,T,146.520000,,0,Tone,159.8,88.5,023,NN,FM,5.00,,\r\n");
  put("TEXT.TXT", "just some notes\n");
  std::string txonly(513, '\xFF');
  txonly.back() = '\0';
  txonly.replace(8, 8,
                 std::string("\x5F\xFF\xFF\xEF\x2F\x6F\x4F\x2F", 8));  // receive 0, transmit 146.52
  put("TX.2BI", txonly);
  put("A.RAW", kDefaultRecord);
  put("EMPTY.BIN", "");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"convert", "READ.BIN", "OUT.RAW"},
       1,
       "READ.BIN: byte 0300h is not FFh, and raw holds 512 bytes (0000-01FFh): nothing written"},
      {{"convert", "READ.BIN", "OUT.2BI"}, 1, "byte 0300h is not FFh, and 2bi holds 512 bytes"},
      {{"convert", "WX.CSV", "OUT.HEX"},
       1,
       "WX.CSV: row 2: receive only (Duplex off): modgen's layout has no receive-only mode; it would "
       "transmit on "
       "162.5500 MHz"},
      {{"convert", "DCS.CSV", "OUT.2BI"}, 1, "DCS.CSV: row 2: tone mode DTCS cannot be encoded"},
      {{"convert", "UHF.CSV", "OUT.BIN"}, 1, "UHF.CSV: row 2: 430.1000 MHz is outside 140-190 MHz"},
      {{"convert", "ODD.CSV", "OUT.2BI"},
       1,
       "ODD.CSV: row 2: transmit tone 159.8 Hz is not on plugedit's tone list"},
      {{"convert", "TX.2BI", "OUT.CSV"},
       1,
       "TX.2BI: mode 1: transmit only (146.5200 MHz, no receive frequency)"},
      {{"convert", "TX.2BI", "OUT.RAW", "--translate"}, 1, "modgen's layout has no transmit-only mode"},
      {{"show", "TEXT.TXT"},
       1,
       "TEXT.TXT: cannot tell the format: text that is neither Intel HEX nor CHIRP CSV"},
      {{"diff", "A.RAW", "MISSING.RAW"}, 2, "MISSING.RAW"},
      {{"diff", "A.RAW", "TEXT.TXT"}, 2, "TEXT.TXT: cannot tell the format"},
      {{"diff", "A.RAW", "A.RAW", "--modes", "3"}, 2, "codeplug: diff takes no --modes option"},
      {{"show", "A.RAW", "--modes", "5"}, 2, "codeplug: show takes no --modes option"},
      {{"formats", "--all"}, 2, "codeplug: formats takes no --all option"},
      {{"convert", "A.RAW", "-"}, 2, "writing to standard output ('-') needs --to FORMAT"},
      {{"convert", "A.RAW", "OUT.BIN", "--layout", "chirp"}, 2, "unknown layout 'chirp'"},
      {{"diff", "-", "-"}, 2, "only one of A and B can be '-'"},
      {{"show", "A.RAW", "B.RAW"}, 2, "show takes one FILE"},
      {{"show", "A.RAW", "-q"}, 2, "codeplug: show takes no -q option"},
      {{"--to=hex", "convert", "A.RAW", "-"}, 2, "codeplug: '--to=hex' comes after the command"},
      {{"convert", "DCS.CSV", "OUT.HEX"}, 1, "DCS.CSV: --skip-bad leaves such rows out and lists them"},
      {{"convert", "EMPTY.BIN", "OUT.HEX"}, 1, "codeplug: EMPTY.BIN: the file is empty (0 bytes)\n"},
      {{"show", "-"}, 1, "codeplug: -: standard input is empty\n"},
  };
  ASSERT_EQ(chdir(dir.dir.c_str()), 0);
  for (const auto& c : cases) {
    const Ran r = run_cli(c.args);
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(r.status, c.status) << line << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << line << "\n" << r.err;
    for (const char* out : {"OUT.RAW", "OUT.2BI", "OUT.HEX", "OUT.BIN", "OUT.CSV", "-"})
      EXPECT_FALSE(exists(out)) << line << " wrote " << out;
  }
  // --skip-bad writes the rest and names what it left out; --truncate drops
  // the bytes it says.
  Ran r = run_cli({"convert", "WX.CSV", "OUT.HEX", "--skip-bad"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("WX.CSV: row 2 left out: receive only"), std::string::npos) << r.err;
  r = run_cli({"convert", "READ.BIN", "OUT.RAW", "--truncate"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("OUT.RAW: the bytes from 0300h are dropped (--truncate)"), std::string::npos)
      << r.err;
  EXPECT_EQ(get("OUT.RAW"), kDefaultRecord);
}

// The faults a new user met: each is the behaviour of a careful tool now.
TEST_F(Cli, ModulesKeepTheirBytesAndDiffTellsTheTruth) {
  ASSERT_EQ(chdir(dir.dir.c_str()), 0);
  std::string bi(513, '\xFF');
  bi.back() = '\0';
  bi.replace(0, 16, kPlugeditRecord);
  put("PLUG.2BI", bi);
  Ran r = run_cli({"convert", "PLUG.2BI", "PLUG.BIN"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("PLUG.BIN").substr(0, 512), bi.substr(0, 512))
      << "the burned EPROM is the module the user made";
  EXPECT_EQ(get("PLUG.BIN").size(), 2048u);
  EXPECT_NE(r.err.find("PLUG.BIN: mode 1: modgen reads the squelch type as RCS only where plugedit "
                       "reads Carrier and RCS"),
            std::string::npos)
      << r.err;

  std::string image(2048, '\xFF');
  image.replace(0, 16, kDefaultRecord);
  image.replace(0x300, 16, "squelch codes...");
  put("READ.BIN", image);
  ASSERT_EQ(run_cli({"convert", "READ.BIN", "COPY.BIN"}).status, 0);
  EXPECT_EQ(get("COPY.BIN"), image);
  ASSERT_EQ(run_cli({"convert", "READ.BIN", "CUT.RAW", "--truncate"}).status, 0);
  r = run_cli({"diff", "READ.BIN", "CUT.RAW"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "READ.BIN (image, modgen layout) | CUT.RAW (raw, modgen layout)\nbytes 0300-030F differ\n");
  r = run_cli({"diff", "READ.BIN", "COPY.BIN", "-q"});
  EXPECT_EQ(r.status, 0);
  r = run_cli({"diff", "READ.BIN", "CUT.RAW", "-q"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out + r.err, "");
  // A burn checked against plugedit's file: the layouts' readings are named,
  // and how to read the image as plugedit does.
  std::string burned = get("PLUG.BIN");
  burned[1] = '\x80';
  put("BURNED.BIN", burned);
  r = run_cli({"diff", "PLUG.2BI", "BURNED.BIN"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "codeplug: PLUG.2BI is read in plugedit's layout and BURNED.BIN in modgen's: fields the two read "
      "otherwise from the same bytes are listed too (--layout plugedit reads BURNED.BIN as plugedit "
      "does)\n");
  r = run_cli({"diff", "PLUG.2BI", "BURNED.BIN", "--layout", "plugedit"});
  EXPECT_EQ(r.out,
            "PLUG.2BI (2bi, plugedit layout) | BURNED.BIN (image, plugedit layout)\n"
            "mode 1: scan list: none | 10-16\n"
            "mode 1: scan type: No Scan | Non-Priority\n");
  EXPECT_EQ(r.err, "");
}

// "-" is standard input and output, never a file of that name; "./-" is.
TEST_F(Cli, DashIsStandardInputAndOutput) {
  ASSERT_EQ(chdir(dir.dir.c_str()), 0);
  Ran r = run_cli({"convert", "-", "-", "--to", "ihex"}, kDefaultRecord);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ":10000000FFFFFFFFFFFFFFFF5F806069220D5D7A4A\r\n:00000001FF\r\n");
  EXPECT_FALSE(exists("-"));
  r = run_cli({"show", "-"}, r.out);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "-: hex, modgen layout, 1 mode");
  r = run_cli({"convert", "-", "./-", "--to", "bin"}, kDefaultRecord);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("-").size(), 2048u);
  r = run_cli({"diff", "./-", "-"}, kDefaultRecord);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Aliases of names and extensions.
  EXPECT_EQ(run_cli({"convert", "./-", "A.IHX"}).status, 0);
  EXPECT_EQ(get("A.IHX"), ":10000000FFFFFFFFFFFFFFFF5F806069220D5D7A4A\r\n:00000001FF\r\n");
  EXPECT_EQ(run_cli({"convert", "A.IHX", "B.ihex"}).status, 0);
  EXPECT_EQ(get("B.ihex"), get("A.IHX"));
}

// /dev/stdout and /dev/fd/N are the descriptors the shell gave, regular
// files too: a ">>" keeps what the file held, and a file read half-way is
// read on from there. Replacing the file they lead to lost its lines.
TEST_F(Cli, NamesOfDescriptorsAreThoseDescriptors) {
  put("A.RAW", kDefaultRecord);
  put("LOG", "earlier\n");
  const int log = ::open(p("LOG").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(log, 0);
  const std::string name = "/dev/fd/" + std::to_string(log);
  Ran r = run_cli({"convert", p("A.RAW"), name, "--to", "hex"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = run_cli({"convert", p("A.RAW"), name, "--to", "raw"});
  EXPECT_EQ(r.status, 0) << r.err;
  ::close(log);
  EXPECT_EQ(get("LOG"),
            "earlier\n:10000000FFFFFFFFFFFFFFFF5F806069220D5D7A4A\r\n:00000001FF\r\n" + kDefaultRecord);

  put("HALF", "skip:" + kDefaultRecord);
  const int half = ::open(p("HALF").c_str(), O_RDONLY);
  ASSERT_GE(half, 0);
  ASSERT_EQ(::lseek(half, 5, SEEK_SET), 5);
  r = run_cli({"show", "/proc/self/fd/" + std::to_string(half)});
  ::close(half);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(": raw, modgen layout, 1 mode\n"), std::string::npos) << r.out << r.err;
}

// What a user's other tools write: HEX in lower case, a whole image as HEX
// (srec_cat's 32-byte records and segment record), a file named like an option.
TEST_F(Cli, AwkwardInputs) {
  ASSERT_EQ(chdir(dir.dir.c_str()), 0);
  put("LOWER.HEX", ":10000000ffffffffffffffff5f806069220d5d7a4a\r\n:00000001ff\r\n");
  Ran r = run_cli({"convert", "LOWER.HEX", "-", "--to", "raw"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kDefaultRecord);
  EXPECT_NE(r.err.find("LOWER.HEX: lower-case hex digits, read as upper case"), std::string::npos)
      << r.err;
  // As an editor may save it: a byte-order mark, blanks at the line ends.
  put("EDITED.HEX", "\xEF\xBB\xBF:10000000FFFFFFFFFFFFFFFF5F806069220D5D7A4A \r\n:00000001FF\t\r\n");
  r = run_cli({"convert", "EDITED.HEX", "-", "--to", "raw"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kDefaultRecord);
  EXPECT_NE(r.err.find("EDITED.HEX: a byte-order mark or blanks at line ends, passed over"),
            std::string::npos)
      << r.err;

  std::string image(2048, '\xFF');
  image.replace(0, 16, kDefaultRecord);
  std::string hex = ":020000040000FA\r\n";
  for (int at = 0; at < 2048; at += 32) {
    char line[80];
    unsigned sum = 32 + (at >> 8) + (at & 0xFF);
    int n = std::snprintf(line, sizeof line, ":20%04X00", at);
    for (int i = 0; i < 32; ++i) {
      const auto b = static_cast<uint8_t>(image[static_cast<size_t>(at + i)]);
      n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02X", b);
      sum += b;
    }
    std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02X\r\n", (0x100 - sum % 256) % 256);
    hex += line;
  }
  put("SREC.HEX", hex + ":00000001FF\r\n");
  r = run_cli({"show", "SREC.HEX", "--layout", "plugedit"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "SREC.HEX: image-hex, plugedit layout, 1 mode");
  EXPECT_EQ(r.err, "");
  r = run_cli({"show", "LOWER.HEX", "--layout", "plugedit"});
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "LOWER.HEX: hex, modgen layout, 1 mode");
  EXPECT_NE(r.err.find("--layout plugedit changed nothing"), std::string::npos) << r.err;
  // --modes counts raw and hex records only.
  for (const char* out : {"FIVE.BIN", "FIVE.2BI", "FIVE.CSV", "FIVE.HEX"}) {
    r = run_cli({"convert", "LOWER.HEX", p(out), "--modes", "5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.err.find("--modes 5 changed nothing: it is for raw and hex outputs") != std::string::npos,
        std::string(out) != "FIVE.HEX")
        << out << ": " << r.err;
  }

  put("--help", kDefaultRecord);
  r = run_cli({"show", "--", "--help"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "--help: raw, modgen layout, 1 mode");
}

// --partial and --truncate are for every command that reads: a HEX file
// cut off, an oversized raw file, each refused without them.
TEST_F(Cli, WhatReadingWouldLoseIsRefusedUnlessAsked) {
  ASSERT_EQ(chdir(dir.dir.c_str()), 0);
  put("CUT.HEX", ":10000000FFFFFFFFFFFFFFFF5F806069220D5D7A4A\r\n");
  std::string big = kDefaultRecord + std::string(600, '\xFF');
  big[0x250] = 0;
  put("BIG.RAW", big);
  put("A.RAW", kDefaultRecord);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"show", "CUT.HEX"}, 1, "CUT.HEX: no end-of-file record (:00000001FF) after line 1"},
      {{"show", "CUT.HEX", "--partial"},
       0,
       "CUT.HEX: no end-of-file record: read as far as line 1 (--partial)"},
      {{"diff", "CUT.HEX", "A.RAW"}, 2, "(--partial reads it as far as it goes)"},
      {{"diff", "CUT.HEX", "A.RAW", "--partial"}, 0, "(--partial)"},
      {{"convert", "CUT.HEX", "/dev/null", "--to", "raw", "--partial"}, 0, "(--partial)"},
      {{"show", "BIG.RAW"},
       1,
       "BIG.RAW: byte 0250h is not FFh, and raw holds 512 bytes (0000-01FFh): nothing read"},
      {{"show", "BIG.RAW", "--truncate"}, 0, "the bytes from 0250h are dropped (--truncate)"},
      {{"diff", "BIG.RAW", "A.RAW", "--truncate"}, 1, "the bytes from 0250h are dropped (--truncate)"},
  };
  for (const auto& c : cases) {
    const Ran r = run_cli(c.args);
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(r.status, c.status) << line << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << line << "\n" << r.err;
  }
}

TEST_F(Cli, HelpVersionAndFormats) {
  Ran r = run_cli({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* opt : {"--layout", "--translate", "--truncate", "--wide", "-q", "--skip-bad"})
    EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
  EXPECT_EQ(run_cli({"convert", "--help"}).out, r.out);
  r = run_cli({"--version"});
  EXPECT_EQ(r.out, std::string(kVersion) + "\n");
  r = run_cli({"formats"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 6);
}

// Output that cannot be written (a full disk; a closed pipe when SIGPIPE is
// ignored) is a failure, said once; diff's is trouble, not "different".
TEST_F(Cli, StandardOutputThatCannotBeWrittenFails) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full";
  put("A.RAW", kDefaultRecord);
  put("B.RAW", kPlugeditRecord);
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"show", p("A.RAW")}, 1},
      {{"formats"}, 1},
      {{"--help"}, 1},
      {{"diff", p("A.RAW"), p("B.RAW")}, 2},
      {{"convert", p("A.RAW"), "-", "--to", "hex"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::FILE* err = std::tmpfile();
    std::FILE* in = std::tmpfile();
    EXPECT_EQ(run(c.args, in, full, err), c.status);
    std::clearerr(full);
    std::rewind(err);
    char said[400] = {};
    const size_t n = std::fread(said, 1, sizeof said - 1, err);
    const std::string text(said, n);
    EXPECT_NE(text.find("codeplug: -: cannot write standard output\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("cannot write"), text.rfind("cannot write")) << text;
    std::fclose(in);
    std::fclose(err);
  }
  std::fclose(full);
  // A diff with nothing to print still says "the same".
  EXPECT_EQ(run_cli({"diff", p("A.RAW"), p("A.RAW")}).status, 0);
}

}  // namespace
}  // namespace codeplug
