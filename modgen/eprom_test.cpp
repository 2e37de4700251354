#include "modgen/eprom.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "modgen/datafile.h"
#include "modgen/datamenu.h"
#include "modgen/program_image.h"
#include "modgen/status_window.h"
#include "modgen/test_support.h"
#include "modgen/protocol.h"
#include "modgen/com_driver.h"
#include "ui/errors.h"

namespace modgen {
namespace {

using test_support::LinkTest;
using test_support::Transport;
using Log = std::vector<std::string>;

std::string hex4(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v);
  return b;
}

// The type selection with the default types (2732 first, then 2716).
const Log kSelect = {"C", "V", "S", "V"};

Log plus(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Log transfers(char letter, int count) {
  Log l;
  for (int m = 0; m < count; ++m) l.push_back(std::string(1, letter) + " " + hex4(16 * m));
  return l;
}
// A write of count modes after the type selection: the modes, "F", the
// blank check, then the modes read back and "F".
Log write_all(int count) {
  return plus(plus(plus(transfers('P', count), {"F", "B"}), transfers('R', count)), {"F"});
}

// An EPROM holding a pattern in its first 32 records.
void fill(iup::Device& dev) {
  for (size_t i = 0; i < 512; ++i) dev.eprom()[i] = static_cast<uint8_t>(i * 7 + 3);
}
std::string eprom_bytes(iup::Device& dev, size_t from, size_t n) {
  return {reinterpret_cast<const char*>(dev.eprom().data() + from), n};
}

// The operations of the data menus, against the simulated programmer
// in-process and on a real pseudo-terminal.
class EpromOps : public LinkTest, public ::testing::WithParamInterface<Transport> {
 protected:
  iup::Device& plug(iup::Config cfg = {}) { return connect(GetParam(), std::move(cfg)); }
};

TEST_P(EpromOps, WriteAllModes) {
  plug();
  image().channel[3].timer ^= 1;  // changed since the start
  ASSERT_TRUE(modes_changed());
  EXPECT_EQ(run_screen("", [] { program_raw_data(0); }), 0);
  EXPECT_FALSE(modes_changed()) << "the EPROM holds them now";
  EXPECT_EQ(commands(), plus(kSelect, write_all(16)));

  test_support::ScratchDir scratch;
  ASSERT_TRUE(scratch.make_dir("/tmp/mge.XXXXXX"));
  const std::string raw = scratch.path("modes.bin");
  ASSERT_TRUE(write_raw_data(image(), raw).ok);
  const std::string file = test_support::ScratchDir::slurp(raw);
  ASSERT_EQ(file.size(), 256u);
  EXPECT_EQ(eprom_bytes(device(), 0, 256), file);
  EXPECT_EQ(eprom_bytes(device(), 256, 16), std::string(16, '\xFF'));

  EXPECT_TRUE(log.seen("Writing Mode 16"));
  EXPECT_TRUE(log.seen("(iUP-200A) OK, COMPLETED."));
  EXPECT_TRUE(log.seen(" Mode 16 of 16 "));
  EXPECT_TRUE(log.seen("Verifying Mode 16"));
  EXPECT_TRUE(log.seen("Verified: 16 modes"));
  EXPECT_FALSE(log.seen("ERROR,"));
  EXPECT_FALSE(log.seen("PROM is blank."));
  EXPECT_EQ(windows_open(), 1);
  EXPECT_EQ(com().dev, nullptr) << "the port is closed after the operation";
}

TEST_P(EpromOps, ReadAllModesKeepsTheCount) {
  fill(plug());
  const uint64_t t0 = pc::monotonic_ms();
  image().channel[3].timer ^= 1;  // changed since the start
  ASSERT_TRUE(modes_changed());
  EXPECT_EQ(run_screen("", [] { read_programmer(0); }), 0);
  EXPECT_FALSE(modes_changed()) << "read from the EPROM";
  EXPECT_EQ(commands(), plus(plus(plus(kSelect, {"B"}), transfers('R', 32)), {"F"}));
  EXPECT_EQ(image_bytes(32), eprom_bytes(device(), 0, 512));
  EXPECT_EQ(image().max_chan, 15);
  EXPECT_TRUE(log.seen("Reading Mode 32"));
  EXPECT_TRUE(log.seen(" Mode 32 of 32 "));
  EXPECT_GE(pc::monotonic_ms() - t0, 2000u) << "the last status stays up for 2 s";
}

TEST_P(EpromOps, OneModeByNumber) {
  iup::Device& dev = plug();
  // Mode 32 is written although only 16 are in use.
  std::memset(image().bytes() + 16 * 31, 0x5C, 16);
  EXPECT_EQ(run_screen("32{Enter}", [] { program_raw_data(1); }), 0);
  EXPECT_TRUE(log.seen("Mode # to write:"));
  Log want = plus(kSelect, {"P 01F0", "F", "R 01F0", "F"});
  EXPECT_EQ(dev.take_log(), want);
  EXPECT_TRUE(log.seen("Verified: 1 mode"));

  const std::string before = image_bytes(32);
  EXPECT_EQ(run_screen("5{Enter}", [] { read_programmer(1); }), 0);
  EXPECT_EQ(commands(), (Log{"C", "V", "B", "R 0040", "F"})) << "2716 is still selected";
  EXPECT_TRUE(log.seen("Mode # to read:"));
  std::string after = before;
  after.replace(64, 16, eprom_bytes(device(), 64, 16));
  EXPECT_EQ(image_bytes(32), after);
  EXPECT_EQ(eprom_bytes(device(), 0x1F0, 16), std::string(16, '\x5C'));
}

TEST_P(EpromOps, UnwantedTypesEndSilently) {
  iup::Config cfg;
  cfg.types = {"2732", "2764", "27128"};
  plug(cfg);
  const uint64_t t0 = pc::monotonic_ms();
  EXPECT_EQ(run_screen("", [] { program_raw_data(0); }), 0);
  EXPECT_EQ(commands(), (Log{"C", "V", "S", "V", "S", "V", "S", "V"}));
  EXPECT_FALSE(log.seen("ERROR"));
  EXPECT_LT(pc::monotonic_ms() - t0, 2000u) << "no pause";
  EXPECT_EQ(windows_open(), 1);
}

TEST_P(EpromOps, BlankEpromOnRead) {
  plug();
  const std::string before = image_bytes(32);
  EXPECT_EQ(run_screen("x", [] { read_programmer(0); }), 0);
  EXPECT_EQ(commands(), plus(kSelect, {"B"}));
  const std::string screen = log.first("PROM is blank.");
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(test_support::ScreenLog::row(screen, 10).substr(31, 14), "PROM is blank.");
  EXPECT_NE(screen.find("Press a key to continue"), std::string::npos);
  EXPECT_EQ(image_bytes(32), before);
}

TEST_P(EpromOps, ProgrammingErrorGoesOnWithTheNextMode) {
  iup::Config cfg;
  cfg.faults.code = 1;
  cfg.faults.only = "P";
  cfg.faults.skip = 2;
  cfg.faults.times = 1;
  plug(cfg);
  EXPECT_EQ(run_screen(" ", [] { program_raw_data(0); }), 0);
  EXPECT_EQ(commands(), plus(kSelect, write_all(16)));
  const std::string screen = log.first("ERROR,PROGRAMMING ERROR.");
  ASSERT_FALSE(screen.empty());
  EXPECT_NE(screen.find("  Programmer can not write requested data."), std::string::npos);
  EXPECT_TRUE(log.seen("Writing Mode 4"));
  EXPECT_TRUE(log.seen(" Mode 16 of 16 ")) << "the progress row is back after a good status";
  EXPECT_EQ(eprom_bytes(device(), 32, 16), std::string(16, '\xFF')) << "mode 3 was not written";
  EXPECT_EQ(eprom_bytes(device(), 48, 16), image_bytes(4).substr(48, 16));
  // Reading back finds mode 3 as it was, and says so until a key.
  EXPECT_TRUE(log.seen("Verify failed: 1 of 16 modes differs."));
  EXPECT_TRUE(log.seen("Mode 3, byte 8 (address 0028h): written 5Fh, read FFh."));
  EXPECT_EQ(con->keys_left(), 0u) << "the message waited for its key";
}

TEST_P(EpromOps, ErrorStatusOnReadLeavesThatRecord) {
  iup::Config cfg;
  cfg.faults.code = 4;
  cfg.faults.only = "R";
  cfg.faults.skip = 3;
  cfg.faults.times = 1;
  fill(plug(cfg));
  const std::string before = image_bytes(32);
  EXPECT_EQ(run_screen("", [] { read_programmer(0); }), 0);
  std::string want = eprom_bytes(device(), 0, 512);
  want.replace(48, 16, before.substr(48, 16));
  EXPECT_EQ(image_bytes(32), want);
  EXPECT_TRUE(log.seen("ERROR,DEVICE INSTALLED IMPROPERLY."));
}

TEST_P(EpromOps, HangUpMidOperation) {
  iup::Config cfg;
  cfg.faults.hangup = 6;  // C, V, S, V and two modes
  plug(cfg);
  EXPECT_EQ(run_screen("x", [] { program_raw_data(0); }), 0);
  EXPECT_EQ(log.count("Programmer connection lost."), 1);
  EXPECT_TRUE(log.seen("has gone"));
  EXPECT_FALSE(log.seen("Write Failed."));
  EXPECT_FALSE(log.seen("Command timeout."));
  EXPECT_FALSE(log.seen("Writing Mode 4"));
  EXPECT_LT(pc::monotonic_ms(), 1000u);
  EXPECT_EQ(windows_open(), 1);
  EXPECT_EQ(com().dev, nullptr);
  EXPECT_EQ(con->keys_left(), 0u) << "the message waited for its key";
}

INSTANTIATE_TEST_SUITE_P(Transports, EpromOps, ::testing::Values(Transport::kLoopback, Transport::kPty),
                         [](const auto& p) {
                           return std::string(test_support::transport_name(p.param));
                         });

// --- Faults, in-process on the fake clock ---------------------------------------

using EpromFaults = LinkTest;

TEST_F(EpromFaults, SilentProgrammer) {
  iup::Config cfg;
  cfg.faults.silent = true;
  connect(Transport::kLoopback, cfg);
  image().channel[3].timer ^= 1;  // changed since the start
  EXPECT_EQ(run_screen("", [] { program_raw_data(0); }), 0);
  EXPECT_EQ(commands(), (Log{"C"}));
  EXPECT_EQ(log.count("Command timeout."), 1);
  EXPECT_TRUE(modes_changed()) << "nothing was written";
  const int64_t shown = log.first_time("Command timeout.");
  EXPECT_GE(shown, 3000);
  EXPECT_LE(shown, 4000);
  EXPECT_GE(pc::monotonic_ms() - static_cast<uint64_t>(shown), 2000u) << "the message stays up for 2 s";
  // Window 0's interior starts at (11, 8).
  const std::string screen = log.first("Command timeout.");
  using test_support::ScreenLog;
  EXPECT_EQ(ScreenLog::row(screen, 9).substr(31, 16), "Command timeout.");
  EXPECT_EQ(ScreenLog::row(screen, 10).substr(28, 22), "Dumping Serial Buffer.");
  // Below them: the device, and what usually keeps a programmer silent.
  EXPECT_EQ(ScreenLog::row(screen, 11).substr(12, 34), "No answer on simulated programmer.");
  EXPECT_EQ(ScreenLog::row(screen, 12).substr(12, 55),
            "Programmer off? Wrong port? Another program reading it?");
  EXPECT_EQ(windows_open(), 1);
}

TEST_F(EpromFaults, MessagesThatEndTheOperation) {
  struct Case {
    const char* name;
    void (*fault)(iup::Faults&);
    const char* message;
  } cases[] = {
      {"length 0", [](iup::Faults& f) { f.length = 0; }, "Bad response from programmer."},
      {"length -2", [](iup::Faults& f) { f.length = 0xFE; }, "Bad response from programmer."},
      {"length too long", [](iup::Faults& f) { f.length = 60; }, "Command timeout."},
      {"garbage", [](iup::Faults& f) { f.garbage = 40; }, "Command timeout."},
      {"over-long answers", [](iup::Faults& f) { f.extra = 3; }, "Command timeout."},
  };
  for (const Case& c : cases) {
    fresh_program();
    iup::Config cfg;
    c.fault(cfg.faults);
    connect(Transport::kLoopback, cfg);
    EXPECT_EQ(run_screen("", [] { program_raw_data(0); }), 0) << c.name;
    EXPECT_TRUE(log.seen(c.message)) << c.name;
    EXPECT_FALSE(log.seen("Writing Mode")) << c.name << ": the operation ended at once";
    // The programmer did answer: the reason must not say it was silent.
    const std::string screen = log.first("Command timeout.");
    if (!screen.empty()) {
      EXPECT_NE(screen.find("Bad answer on simulated programmer."), std::string::npos) << c.name;
      EXPECT_NE(screen.find("More or fewer bytes came than the answer should have."), std::string::npos)
          << c.name;
    }
    EXPECT_EQ(windows_open(), 1) << c.name;
    EXPECT_EQ(com().dev, nullptr) << c.name;
  }
}

// Bytes that trickle in at the line rate. An answer longer than it said is
// not accepted, and its tail, still on its way when the next command goes
// out, is not taken for that command's length byte.
TEST_F(EpromFaults, PacedOverLongAnswers) {
  {
    image().max_chan = 5;
    iup::Config cfg;
    cfg.faults.extra = 3;
    cfg.faults.only = "P";
    cfg.faults.skip = 3;
    cfg.faults.times = 1;
    iup::Device& dev = connect(Transport::kLoopback, cfg, true);
    EXPECT_EQ(run_screen("", [] { program_raw_data(0); }), 0);
    EXPECT_EQ(dev.take_log(), plus(kSelect, write_all(6)));
    EXPECT_EQ(log.count("Command timeout."), 1) << "mode 4's answer, and no other";
    EXPECT_FALSE(log.seen("ERROR,"));
    EXPECT_FALSE(log.seen("Write Failed."));
    EXPECT_TRUE(log.seen("Writing Mode 6"));
    EXPECT_EQ(eprom_bytes(dev, 0, 96), image_bytes(6));
  }
  {
    fresh_program();
    iup::Config cfg;
    cfg.faults.extra = 3;
    cfg.faults.only = "R";
    cfg.faults.skip = 3;
    cfg.faults.times = 1;
    iup::Device& dev = connect(Transport::kLoopback, cfg, true);
    fill(dev);
    std::string want = eprom_bytes(dev, 0, 512);
    std::memcpy(&want[48], image().bytes() + 48, 16);  // record 4 stays ours
    EXPECT_EQ(run_screen("", [] { read_programmer(0); }), 0);
    EXPECT_EQ(dev.take_log(), plus(plus({"C", "V", "S", "V", "B"}, transfers('R', 32)), {"F"}));
    EXPECT_EQ(log.count("Command timeout."), 1);
    EXPECT_FALSE(log.seen("Read Failed."));
    EXPECT_EQ(image_bytes(32), want);
  }
  {
    // A length byte short of the answer that follows: over-long as well.
    fresh_program();
    iup::Config cfg;
    cfg.faults.length = 10;
    cfg.faults.only = "R";
    cfg.faults.times = 1;
    iup::Device& dev = connect(Transport::kLoopback, cfg, true);
    fill(dev);
    const std::string before = image_bytes(32);
    EXPECT_EQ(run_screen("1{Enter}", [] { read_programmer(1); }), 0);
    EXPECT_TRUE(log.seen("Command timeout."));
    EXPECT_FALSE(log.seen("OK, COMPLETED."));
    EXPECT_EQ(image_bytes(32), before);
  }
}

// Answers that are whole but carry fewer data bytes than asked for.
TEST_F(EpromFaults, ShortAnswers) {
  {
    // A "V" answer too short for a name never names the wanted type.
    iup::Config cfg;
    cfg.faults.short_data = 7;
    cfg.faults.only = "V";
    iup::Device& dev = connect(Transport::kLoopback, cfg, true);
    EXPECT_EQ(run_screen("", [] { program_raw_data(0); }), 0);
    EXPECT_EQ(dev.take_log(), (Log{"C", "V", "S", "V"}));
    EXPECT_FALSE(log.seen("ERROR"));
  }
  // An "R" answer with part of a record is a failed read: the record stays.
  struct Case {
    size_t cut;
    const char* why;
  } cases[] = {{10, "6 of the 16 bytes came back."},
               {1, "15 of the 16 bytes came back."},
               {16, "0 of the 16 bytes came back."}};
  for (const Case& c : cases) {
    fresh_program();
    iup::Config cfg;
    cfg.faults.short_data = c.cut;
    cfg.faults.only = "R";
    iup::Device& dev = connect(Transport::kLoopback, cfg, true);
    fill(dev);
    const std::string before = image_bytes(32);
    EXPECT_EQ(run_screen("1{Enter} ", [] { read_programmer(1); }), 0) << c.cut;
    EXPECT_EQ(image_bytes(32), before) << c.cut;
    const std::string shown = log.first("Read Failed.");
    EXPECT_NE(shown.find(c.why), std::string::npos) << c.cut << "\n" << shown;
    EXPECT_TRUE(log.seen("(iUP-200A) OK, COMPLETED.")) << "the programmer's own status is shown too";
    EXPECT_EQ(con->keys_left(), 0u) << "the message waited for its key";
  }
}

TEST_F(EpromFaults, ModeNumbersOutsideTheRange) {
  struct Case {
    const char* keys;
    bool pause;
  } cases[] = {{"33{Enter}", true}, {"0{Enter}", true}, {"{Esc}", false}};
  for (const Case& c : cases) {
    fresh_program();
    iup::Device& dev = connect(Transport::kLoopback);
    const std::string before = image_bytes(32);
    EXPECT_EQ(run_screen(c.keys, [] { program_raw_data(1); }), 0) << c.keys;
    EXPECT_EQ(dev.take_log(), kSelect) << c.keys;
    EXPECT_EQ(pc::monotonic_ms() >= 2000, c.pause) << c.keys;
    EXPECT_FALSE(log.seen("ERROR")) << c.keys;
    EXPECT_EQ(eprom_bytes(dev, 0, 512), std::string(512, '\xFF'));
  }
}

TEST_F(EpromFaults, MissingDevice) {
  pc::set_com_mapping(0, "/nonexistent/ttyUSB9");
  EXPECT_EQ(run_screen("x", [] { program_raw_data(0); }), 0);
  EXPECT_TRUE(log.seen("COM1: the programmer's port cannot be opened."));
  EXPECT_TRUE(log.seen("/nonexistent/ttyUSB9 does not exist."));
  EXPECT_FALSE(log.seen("Command timeout."));
  EXPECT_EQ(pc::monotonic_ms(), 0u);
  EXPECT_EQ(windows_open(), 1);
}

TEST_F(EpromFaults, CtrlBreakDuringAnOperation) {
  iup::Config cfg;
  cfg.faults.silent = true;
  connect(Transport::kLoopback, cfg);
  ui::install_break_handler();
  pc::raise_break();
  EXPECT_EQ(run_screen("", [] { read_programmer(0); }), 1);
  EXPECT_NE(pc::dos_output().find("Program terminated by operator."), std::string::npos);
  EXPECT_EQ(com().dev, nullptr) << "the port is closed on the way out";
  pc::set_break_handler(nullptr);
}

TEST_F(EpromFaults, ComPortOfTheOptions) {
  int asked = -1;
  iup::Device dev;
  iup::LoopbackProgrammer sim(dev);
  pc::set_com_factory([&](int p) {
    asked = p;
    return sim.connect();
  });
  options().comport = 2;
  options().chiptype[1] = '8';  // 2816
  EXPECT_EQ(run_screen("", [] { program_raw_data(0); }), 0);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(dev.take_log(), plus({"C", "V", "S", "V", "S", "V"}, write_all(16)));
}

TEST_F(EpromFaults, ProgrammerModel) {
  struct Case {
    iup::Model model;
    const char* text;
  } cases[] = {{iup::Model::kIup200A, "iUP-200A Programmer"},
               {iup::Model::kIup201A16k, "iUP-201A 16k RAM Programmer"},
               {iup::Model::kIup201A32k, "iUP-201A 32k RAM Programmer"}};
  for (const Case& c : cases) {
    fresh_program();
    iup::Config cfg;
    cfg.model = c.model;
    connect(Transport::kLoopback, cfg);
    run_screen("", [] {
      std::string why;
      ASSERT_TRUE(initport(0, &why));
      StatusWindow window;
      reset_eprom(EpromJob{}, window);
      ui::open_window(ui::window::kProgrammerStatus);
      getpgm();
      reset_eprom();
    });
    EXPECT_EQ(text_at(12, 8, static_cast<int>(std::strlen(c.text))), c.text);
  }
}

// The data menus reach the operations.
TEST_F(EpromFaults, FromTheDataMenus) {
  iup::Device& dev = connect(Transport::kLoopback);
  EXPECT_EQ(run_screen("{Down}{Down}{Enter}", write_data), 0);
  EXPECT_EQ(dev.take_log(), plus(kSelect, write_all(16)));
  fill(dev);
  EXPECT_EQ(run_screen("{Down}{Down}{Enter}7{Enter}", read_data), 0);
  EXPECT_EQ(dev.take_log(), (Log{"C", "V", "B", "R 0060", "F"})) << "2716 is still selected";
}

}  // namespace
}  // namespace modgen
