#include "modgen/datafile.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "modgen/program_image.h"
#include "modgen/test_support.h"
#include "pc/files.h"
#include "pc/testing/file_faults.h"
#include "pc/testing/ports_testing.h"

namespace modgen {
namespace {

using test_support::kDefaultRecord;

// The program's start-up image with `modes` modes in use.
Image start_image(int modes) {
  reset_image();
  init_modes();
  Image img = image();
  img.max_chan = static_cast<uint16_t>(modes - 1);
  return img;
}

// Mode m of a pattern that differs in every byte of every mode.
void fill_pattern(Image& img, int modes, uint8_t seed) {
  for (int m = 0; m < modes; ++m)
    for (int i = 0; i < 16; ++i) img.bytes()[16 * m + i] = static_cast<uint8_t>(seed + 37 * m + 11 * i);
}

std::vector<uint8_t> record(const Image& img, int m) {
  return {img.bytes() + 16 * m, img.bytes() + 16 * m + 16};
}

class DataFileTest : public ::testing::Test, protected test_support::ScratchDir {
 protected:
  void SetUp() override { ASSERT_TRUE(make_dir("/tmp/datafile_test.XXXXXX")); }
};

void expect_message(const DataFileResult& r, const char* text) {
  if (text == nullptr) {
    EXPECT_TRUE(r.ok) << r.message.text;
    EXPECT_EQ(r.message.text, "");
    return;
  }
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message.text, text);
}

// ---- raw files ---------------------------------------------------------

TEST_F(DataFileTest, RawWriteOfDefaultModesIsTheDefaultRecordSixteenTimes) {
  Image img = start_image(16);
  DataFileResult r = write_raw_data(img, path("data.bin"));
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(r.records, 16);
  std::string file = get("data.bin");
  ASSERT_EQ(file.size(), 256u);
  for (int m = 0; m < 16; ++m)
    EXPECT_EQ(0, std::memcmp(file.data() + 16 * m, kDefaultRecord, 16)) << "mode " << m + 1;
  EXPECT_EQ(entries(), std::vector<std::string>{"data.bin"});  // no temporary left
}

TEST_F(DataFileTest, RawReadSetsTheModeCountFromTheRecords) {
  struct Case {
    size_t bytes;
    int modes;
  } cases[] = {{16, 1}, {100, 7}, {512, 32}, {640, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string file(c.bytes, '\0');
    for (size_t i = 0; i < c.bytes; ++i) file[i] = static_cast<char>(i * 7 + 1);
    put("in.bin", file);
    Image img = start_image(16);
    std::memset(img.bytes() + 512, 0xA5, kImageBytes - 512);
    DataFileResult r = read_raw_data(img, path("in.bin"));
    expect_message(r, nullptr);
    EXPECT_EQ(r.records, c.modes);
    EXPECT_EQ(img.max_chan, c.modes - 1);
    size_t loaded = std::min<size_t>(c.bytes, 512);
    EXPECT_EQ(0, std::memcmp(img.bytes(), file.data(), loaded));
    // A short last block takes only its bytes; the rest of its record, and
    // every record beyond 32, keep what they held.
    for (size_t i = loaded; i < 512; ++i)
      ASSERT_EQ(img.bytes()[i], kDefaultRecord[i % 16]) << "byte " << i;
    for (size_t i = 512; i < kImageBytes; ++i) ASSERT_EQ(img.bytes()[i], 0xA5) << "byte " << i;
  }
}

TEST_F(DataFileTest, RawReadFailuresChangeNothing) {
  put("empty.bin", "");
  mkdir(path("folder").c_str(), 0755);
  mkfifo(path("fifo").c_str(), 0644);
  struct Case {
    std::string name;
    const char* message;
    const char* detail;  // the reason shown under the message
  } cases[] = {
      {path("empty.bin"), kMsgEmpty, ""},
      {path("missing.bin"), kMsgOpenRead, "No such file or directory"},
      {path("folder"), kMsgOpenRead, "Is a directory"},
      // Refused unread, and said why: not "Invalid argument".
      {path("fifo"), kMsgOpenRead, "not a regular file"},  // would block for a writer
      {"/dev/zero", kMsgOpenRead, "not a regular file"},   // would never end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image img = start_image(16);
    const Image before = img;
    DataFileResult r = read_raw_data(img, c.name);
    expect_message(r, c.message);
    EXPECT_EQ(r.message.detail.rfind(c.detail, 0), 0u) << r.message.detail;
    EXPECT_EQ(r.message.x, 5);
    EXPECT_EQ(r.message.y, 1);
    EXPECT_EQ(r.message.prompt, kPromptAnyKey);
    // A copy, padding and all.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(0, std::memcmp(&img, &before, sizeof img));
  }
}

TEST(RawBytes, AnIoErrorKeepsTheRecordsReadOrFailsLikeAnOpen) {
  uint8_t data[40];
  for (int i = 0; i < 40; ++i) data[i] = static_cast<uint8_t>(i);
  Image img = start_image(16);
  DataFileResult r = load_raw_bytes(img, data, 40, true);
  expect_message(r, nullptr);
  EXPECT_EQ(img.max_chan, 2);
  EXPECT_EQ(0, std::memcmp(img.bytes(), data, 40));

  Image untouched = start_image(16);
  r = load_raw_bytes(untouched, data, 0, true);
  expect_message(r, kMsgOpenRead);
  EXPECT_EQ(untouched.max_chan, 15);
}

// An I/O error while reading keeps the records read before it; one before
// the first byte is a file that cannot be read, with the system's reason.
TEST_F(DataFileTest, IoErrorsWhileReadingKeepTheRecordsBeforeThem) {
  std::string raw(80, '\0');
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>(i);
  put("in.bin", raw);
  put("in.hex",
      ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
      ":10001000101112131415161718191A1B1C1D1E1F68\r\n:00000001FF\r\n");
  struct Case {
    const char* name;
    size_t fault_at;
    int records;  // 0: the opening error
  } cases[] = {{"in.bin", 40, 3}, {"in.bin", 0, 0}, {"in.hex", 45, 1}, {"in.hex", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.fault_at));
    Image img = start_image(16);
    pc::testing::fail_read_after(c.fault_at, EIO);
    DataFileResult r = read_file_data(img, path(c.name));
    if (c.records == 0) {
      expect_message(r, kMsgOpenRead);
      EXPECT_EQ(r.message.detail, "Input/output error");
      EXPECT_EQ(img.max_chan, 15);
      continue;
    }
    expect_message(r, nullptr);
    EXPECT_EQ(r.records, c.records);
    EXPECT_EQ(0, std::memcmp(img.bytes(), raw.data(), std::min<size_t>(c.fault_at, 16)));
  }
}

// ---- safe writing ------------------------------------------------------

TEST_F(DataFileTest, WriteReplacesAnOldFileAndKeepsItsPermissions) {
  put("data.bin", "old contents");
  chmod(path("data.bin").c_str(), 0640);
  Image img = start_image(2);
  ASSERT_TRUE(write_raw_data(img, path("data.bin")).ok);
  EXPECT_EQ(get("data.bin").size(), 32u);
  struct stat st {};
  ASSERT_EQ(stat(path("data.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), std::vector<std::string>{"data.bin"});
}

// A write that fails midway: the file size limit stands in for a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

TEST_F(DataFileTest, FailedSavesLeaveTheOldFileAndNoTemporary) {
  put("data.hex", "the old file\r\n");
  Image img = start_image(32);
  mkdir(path("sub").c_str(), 0755);
  struct Case {
    const char* what;
    std::string target;
    const char* message;
  } cases[] = {
      {"missing folder", path("nofolder/data.hex"), kMsgOpenWrite},
      {"target is a folder", path("sub"), kMsgOpenWrite},
      {"device", "/dev/full", kMsgOpenWrite},
      {"disk full", path("data.hex"), kMsgWrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool hex : {false, true}) {
      DataFileResult r;
      {
        FileSizeLimit limit(std::string(c.what) == "disk full" ? 100 : RLIM_INFINITY);
        r = hex ? write_intel_hex(img, c.target) : write_raw_data(img, c.target);
      }
      expect_message(r, c.message);
      EXPECT_EQ(r.message.x, 5);
      EXPECT_EQ(r.message.y, 1);
      EXPECT_EQ(r.message.prompt, kPromptAnyKey);
      EXPECT_FALSE(r.reason.empty());
      EXPECT_EQ(get("data.hex"), "the old file\r\n");
      EXPECT_EQ(entries(), (std::vector<std::string>{"data.hex", "sub"}));
    }
  }
  struct stat st {};
  EXPECT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// As an unprivileged user (root writes into any folder), raw and HEX alike.
TEST_F(DataFileTest, ReadOnlyFolderIsAnOpeningError) {
  chmod(dir.c_str(), 0755);
  mkdir(path("ro").c_str(), 0555);
  const Image img = start_image(4);
  auto got = pc::ports_testing::as_unprivileged([&] {
    std::string said;
    for (bool hex : {false, true}) {
      DataFileResult r =
          hex ? write_intel_hex(img, path("ro/data.hex")) : write_raw_data(img, path("ro/data.bin"));
      said += (r.ok ? "saved: " : "refused: ") + r.message.text + "\n";
    }
    return said;
  });
  ASSERT_TRUE(got.has_value()) << "could not run as an unprivileged user";
  const std::string refused = std::string("refused: ") + kMsgOpenWrite + "\n";
  EXPECT_EQ(*got, refused + refused);
  EXPECT_TRUE(std::filesystem::is_empty(path("ro")));
}

// ---- Intel HEX ---------------------------------------------------------

std::vector<std::string> split_crlf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

TEST_F(DataFileTest, HexOfThirtyTwoModes) {
  Image img = start_image(32);
  ASSERT_TRUE(write_intel_hex(img, path("m.hex")).ok);
  std::string text = get("m.hex");
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  std::vector<std::string> lines = split_crlf(text);
  ASSERT_EQ(lines.size(), 33u);
  EXPECT_EQ(lines[0], ":10000000FFFFFFFFFFFFFFFF5F806069220D5D7A4A");
  EXPECT_EQ(lines[31], ":1001F000FFFFFFFFFFFFFFFF5F806069220D5D7A59");
  for (int m = 0; m < 32; ++m) {
    char addr[5];
    std::snprintf(addr, sizeof addr, "%04X", 16 * m);
    EXPECT_EQ(lines[m].substr(0, 9), std::string(":10") + addr + "00");
  }
  EXPECT_EQ(lines[32], ":00000001FF");
}

TEST_F(DataFileTest, HexAgreesWithAnIndependentReaderAndReadsBack) {
  if (system("objcopy --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "objcopy missing";
  Image img = start_image(32);
  fill_pattern(img, 32, 3);
  ASSERT_TRUE(write_raw_data(img, path("m.bin")).ok);
  ASSERT_TRUE(write_intel_hex(img, path("m.hex")).ok);
  std::string cmd = "objcopy -I ihex -O binary '" + path("m.hex") + "' '" + path("objcopy.bin") + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  EXPECT_EQ(get("objcopy.bin"), get("m.bin"));

  Image back = start_image(5);
  DataFileResult r = read_hex_data(back, path("m.hex"));
  expect_message(r, nullptr);
  EXPECT_EQ(r.records, 32);
  EXPECT_EQ(back.max_chan, 4);  // a HEX file leaves the mode count alone
  EXPECT_EQ(0, std::memcmp(back.bytes(), img.bytes(), 512));

  // And a file that objcopy wrote itself loads to the same image.
  cmd = "objcopy -I binary -O ihex '" + path("m.bin") + "' '" + path("objcopy.hex") + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  Image other = start_image(5);
  expect_message(read_hex_data(other, path("objcopy.hex")), nullptr);
  EXPECT_EQ(0, std::memcmp(other.bytes(), img.bytes(), 512));
}

// A record line (without line end) with a correct checksum.
std::string hex_record(int type, unsigned address, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                            static_cast<uint8_t>(address), static_cast<uint8_t>(type)};
  b.insert(b.end(), data.begin(), data.end());
  unsigned sum = 0;
  std::string s = ":";
  char hex[3];
  for (uint8_t x : b) {
    std::snprintf(hex, sizeof hex, "%02X", x);
    s += hex;
    sum += x;
  }
  std::snprintf(hex, sizeof hex, "%02X", (256 - sum % 256) % 256);
  return s + hex;
}

TEST_F(DataFileTest, MalformedHexFiles) {
  Image patterned = start_image(3);
  fill_pattern(patterned, 3, 9);
  const std::string rec0 = hex_record(0, 0x00, record(patterned, 0));
  const std::string rec1 = hex_record(0, 0x10, record(patterned, 1));
  const std::string rec2 = hex_record(0, 0x20, record(patterned, 2));
  const std::string eof = ":00000001FF";
  std::string lower = rec1;
  for (char& c : lower) c = static_cast<char>(std::tolower(c));
  std::string bad_sum = rec1;
  bad_sum.back() = bad_sum.back() == '0' ? '1' : '0';
  std::string non_hex = rec1;
  non_hex[20] = 'G';

  // Each file: rec0, the lines of the case, rec2, the end record. `loaded`
  // tells which of records 1 and 2 hold the file's data afterwards.
  struct Case {
    const char* what;
    std::vector<std::string> middle;
    const char* message;
    bool rec1_loaded, rec2_loaded;
    const char* eol = "\r\n";
    long line = 2;  // of the message
  } cases[] = {
      {"good file", {rec1}, nullptr, true, true},
      {"LF endings", {rec1}, nullptr, true, true, "\n"},
      {"CR endings", {rec1}, nullptr, true, true, "\r"},
      {"CR CR LF endings", {rec1}, nullptr, true, true, "\r\r\n"},
      {"spaces and tabs after the checksum", {rec1 + " \t  "}, nullptr, true, true},
      {"white space beyond any record's length", {rec1 + std::string(100000, ' ')}, nullptr, true, true},
      {"text after the checksum", {rec1 + " ;note"}, kMsgChecksum, false, false},
      {"text far beyond the checksum",
       {rec1 + std::string(1000, ' ') + "x"},
       kMsgChecksum,
       false,
       false},
      {"bad record after CR CR LF", {bad_sum}, kMsgChecksum, false, false, "\r\r\n"},
      {"no colon", {rec1.substr(1)}, kMsgBadHeader, false, false},
      {"blank line", {""}, kMsgBadHeader, false, false},
      {"bad checksum", {bad_sum}, kMsgChecksum, false, false},
      {"lower-case digits", {lower}, kMsgChecksum, false, false},
      {"non-hex digit", {non_hex}, kMsgChecksum, false, false},
      {"short line", {rec1.substr(0, rec1.size() - 6)}, kMsgChecksum, false, false},
      {"odd digit count", {rec1 + "0"}, kMsgChecksum, false, false},
      {"header only", {":1000"}, kMsgChecksum, false, false},
      {"100 kB line", {":" + std::string(100000, '0')}, kMsgChecksum, false, false},
      {"100 kB line without colon", {std::string(100000, 'X')}, kMsgBadHeader, false, false},
      {"address 0800", {hex_record(0, 0x800, {1, 2})}, kMsgRange, false, false},
      {"record across 07FF", {hex_record(0, 0x7F8, record(patterned, 1))}, kMsgRange, false, false},
      {"last image bytes",
       {hex_record(0, 0x7F0, std::vector<uint8_t>(16, 0xEE)), rec1},
       nullptr,
       true,
       true},
      {"zero linear base", {hex_record(4, 0, {0, 0}), rec1}, nullptr, true, true},
      {"zero segment base", {hex_record(2, 0, {0, 0}), rec1}, nullptr, true, true},
      {"non-zero linear base", {hex_record(4, 0, {0, 1}), rec1}, kMsgRange, false, false, "\r\n", 3},
      {"non-zero segment base", {hex_record(2, 0, {0x10, 0}), rec1}, kMsgRange, false, false, "\n", 3},
      {"base set back to zero",
       {hex_record(4, 0, {0, 1}), hex_record(4, 0, {0, 0}), rec1},
       nullptr,
       true,
       true},
      {"start address records",
       {hex_record(3, 0, {0, 0, 0, 0}), hex_record(5, 0, {0, 0, 0, 0}), rec1},
       nullptr,
       true,
       true},
      {"unknown type", {hex_record(6, 0x10, record(patterned, 1))}, kMsgType, false, false},
      {"end record in the middle", {rec1, eof}, nullptr, true, false},
      {"count zero ends whatever the type", {":0000000000"}, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = rec0 + c.eol;
    for (const std::string& l : c.middle) file += l + c.eol;
    file += rec2 + c.eol + eof + c.eol;
    put("in.hex", file);
    Image img = start_image(7);
    DataFileResult r = read_hex_data(img, path("in.hex"));
    expect_message(r, c.message);
    if (c.message) {
      EXPECT_EQ(r.message.x, 2);
      EXPECT_EQ(r.message.y, 2);
      EXPECT_EQ(r.message.prompt, "");  // io_prompt's own text
      EXPECT_EQ(r.message.detail, "Line " + std::to_string(c.line) + ".");
    }
    EXPECT_EQ(record(img, 0), record(patterned, 0));
    std::vector<uint8_t> def(kDefaultRecord, kDefaultRecord + 16);
    EXPECT_EQ(record(img, 1), c.rec1_loaded ? record(patterned, 1) : def);
    EXPECT_EQ(record(img, 2), c.rec2_loaded ? record(patterned, 2) : def);
    EXPECT_EQ(img.max_chan, 6);
    // Nothing but the named records, and the last 16 bytes for the case that
    // writes them, ever changes.
    for (int m = 3; m < 127; ++m) ASSERT_EQ(record(img, m), record(start_image(7), m)) << m;
  }
}

TEST_F(DataFileTest, HexFilesWithoutData) {
  Image patterned = start_image(1);
  fill_pattern(patterned, 1, 1);
  const std::string rec0 = hex_record(0, 0, record(patterned, 0));
  struct Case {
    const char* what;
    std::string file;
    bool loaded;
  } cases[] = {
      {"end record first", ":00000001FF\r\n" + rec0 + "\r\n", false},
      {"no end record", rec0 + "\r\n", true},
      {"no final line end", rec0, true},
      {"empty file", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("in.hex", c.file);
    Image img = start_image(16);
    expect_message(read_hex_data(img, path("in.hex")), nullptr);
    EXPECT_EQ(record(img, 0), c.loaded ? record(patterned, 0) : record(start_image(16), 0));
  }
  Image img = start_image(16);
  expect_message(read_hex_data(img, path("missing.hex")), kMsgOpenRead);
  expect_message(read_hex_data(img, "/dev/zero"), kMsgOpenRead);
}

// ---- names -------------------------------------------------------------

TEST(DataFileNames, FormatFollowsTheUpperCasedNameFromTheFirstDot) {
  struct Case {
    const char* name;
    bool hex;
  } cases[] = {
      {"module.hex", true},  {"MODULE.HEX", true},  {"a.Hex", true},    {"DATA.HEX.BAK", false},
      {"DATA", false},       {"data.bin", false},   {"hex", false},     {".hex", true},
      {"x.hexa", false},     {"dir.d/m.hex", true}, {"../m.hex", true}, {"../data", false},
      {"m.hex/data", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_intel_hex_name(c.name), c.hex) << c.name;
}

TEST_F(DataFileTest, ReadFileDataOpensTheNameAsTyped) {
  Image src = start_image(3);
  fill_pattern(src, 3, 5);
  ASSERT_TRUE(write_intel_hex(src, path("module.hex")).ok);
  ASSERT_TRUE(write_raw_data(src, path("DATA.HEX.BAK")).ok);

  Image img = start_image(16);
  expect_message(read_file_data(img, path("module.hex")), nullptr);
  EXPECT_EQ(img.max_chan, 15);  // read as HEX: the count stays
  EXPECT_EQ(0, std::memcmp(img.bytes(), src.bytes(), 48));

  img = start_image(16);
  expect_message(read_file_data(img, path("DATA.HEX.BAK")), nullptr);
  EXPECT_EQ(img.max_chan, 2);  // read as raw: the count follows the file
  EXPECT_EQ(0, std::memcmp(img.bytes(), src.bytes(), 48));

  // Only the format decision uses the upper-cased name.
  expect_message(read_file_data(img, path("MODULE.HEX")), kMsgOpenRead);
  expect_message(read_file_data(img, ""), nullptr);
}

TEST(HexDigits, UpperCasePairsOnly) {
  struct Case {
    const char* s;
    int value;
  } cases[] = {{"00", 0},  {"09", 9},  {"0A", 10}, {"FF", 255}, {"7F", 127}, {"a0", -1},
               {"0f", -1}, {"G0", -1}, {"0:", -1}, {" 1", -1},  {"", -1},    {"F", -1}};
  for (const Case& c : cases) EXPECT_EQ(hexstr2dec(c.s), c.value) << '"' << c.s << '"';
}

}  // namespace
}  // namespace modgen
