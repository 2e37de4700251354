// The programmer operations with no screen: a recording report, the fake
// clock, and the simulated programmer in-process at the line's pace, both
// forgiving (it drops a half packet after a quiet half second) and strict
// (as the protocol's words have it: it never does, and it refuses a command
// that comes before the last answer's acknowledge).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "modgen/eprom.h"
#include "modgen/eprom_report.h"
#include "modgen/protocol.h"
#include "modgen/com_driver.h"
#include "pc/clock.h"
#include "pc/serial.h"
#include "pc/testing/fake_clock.h"
#include "tools/iupsim/device.h"
#include "tools/iupsim/loopback.h"

namespace modgen {
namespace {

using Log = std::vector<std::string>;

// Every call, as a line of text.
class RecordingReport : public EpromReport {
 public:
  void begin(char rwstat) override { add(std::string("begin ") + rwstat); }
  void end() override { add("end"); }
  void transfer(char what, int mode) override { add(transfer_line(what, mode)); }
  void progress(const EpromProgress& p) override {
    char b[64];
    std::snprintf(b, sizeof b, "progress %d/%d %d/%d", p.mode, p.modes, p.bytes, p.total_bytes);
    add(b);
  }
  void status(const StatusLine& l) override { add("status " + l.model + l.completion); }
  void message(const EpromNotice& n) override {
    messages.push_back(n);
    add("message " + n.text + (n.detail.empty() ? "" : " / " + n.detail));
  }
  int32_t ask_mode(const char* prompt) override {
    add(std::string("ask ") + prompt);
    return answer;
  }
  void backup(const uint8_t*, size_t n, const char* what) override {
    add("backup " + std::to_string(n) + " " + what);
  }
  void verified(const VerifyResult& v) override {
    verify = v;
    for (const std::string& l : verify_lines(v)) add("verified " + l);
  }
  void programmer(const std::string& name) override { add("programmer " + name); }
  void pause(int ms) override { add("pause " + std::to_string(ms)); }
  void user_break() override { add("break"); }
  bool cancel_requested() override { return cancel_after > 0 && count("Writing Mode") >= cancel_after; }

  bool seen(const std::string& text) const {
    for (const std::string& e : events)
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
  int count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& e : events) n += e.rfind(prefix, 0) == 0;
    return n;
  }

  Log events;
  std::vector<EpromNotice> messages;
  VerifyResult verify;
  int32_t answer = -1;
  int cancel_after = 0;  // asks to stop once this many modes have gone out

 private:
  void add(std::string e) { events.push_back(std::move(e)); }
};

std::string hex4(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v);
  return b;
}
Log transfers(char letter, int count) {
  Log l;
  for (int m = 0; m < count; ++m) l.push_back(std::string(1, letter) + " " + hex4(16 * m));
  return l;
}
Log plus(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const Log kSelect = {"C", "V", "S", "V"};

class Link : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::set_clock(std::make_unique<pc::FakeClock>());
    for (size_t i = 0; i < sizeof records; ++i) records[i] = static_cast<uint8_t>(i * 13 + 7);
  }
  void TearDown() override {
    reset_com();
    reset_eprom();
    pc::reset_com_ports();
  }
  // The programmer on COM1, at the line's pace.
  iup::Device& plug(iup::Config cfg) {
    dev = std::make_unique<iup::Device>(std::move(cfg));
    sim = std::make_unique<iup::LoopbackProgrammer>(*dev);
    sim->set_pace(true);
    pc::set_com_factory([this](int) { return sim->connect(); });
    return *dev;
  }
  EpromJob job() {
    EpromJob j;
    j.records = records;
    j.modes = 16;
    return j;
  }
  // One operation; what it reported.
  RecordingReport run(int flag, char rwstat, int32_t answer = -1) {
    RecordingReport r;
    r.answer = answer;
    init_eprom(flag, rwstat, job(), r);
    return r;
  }
  std::string eprom(size_t from, size_t n) const {
    return {reinterpret_cast<const char*>(dev->eprom().data() + from), n};
  }
  std::string mine(size_t from, size_t n) const {
    return {reinterpret_cast<const char*>(records + from), n};
  }

  uint8_t records[kEpromModes * kRecordBytes] = {};
  std::unique_ptr<iup::Device> dev;
  std::unique_ptr<iup::LoopbackProgrammer> sim;
};

// What a whole write reports, in order, with no screen.
TEST_F(Link, AWholeWriteAsReported) {
  plug({});
  const RecordingReport r = run(0, 'W');
  EXPECT_EQ(dev->take_log(),
            plus(kSelect, plus(plus(plus(transfers('P', 16), {"F", "B"}), transfers('R', 16)), {"F"})));
  ASSERT_GE(r.events.size(), 10u);
  EXPECT_EQ(r.events[0], "begin W");
  EXPECT_EQ(r.events[1], "backup 512 write");
  EXPECT_EQ(r.events[2], "progress 1/16 0/256");
  EXPECT_EQ(r.events[3], "Writing Mode 1");
  EXPECT_EQ(r.events[4], "status (iUP-200A) OK, COMPLETED.\n");
  EXPECT_EQ(r.events[5], "progress 1/16 16/256");
  EXPECT_TRUE(r.seen("Verifying Mode 16"));
  EXPECT_EQ(r.events[r.events.size() - 3], "verified Verified: 16 modes");
  EXPECT_EQ(r.events[r.events.size() - 2], "pause 2000");
  EXPECT_EQ(r.events.back(), "end");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(eprom_state().modes_kept);
  EXPECT_EQ(eprom(0, 256), mine(0, 256));
  EXPECT_EQ(com().dev, nullptr) << "the port is closed after the operation";
}

// A watcher that asks to stop gets it between two modes: "F" ends the
// transfer, nothing follows, the programmer is in step for the next one. The
// read-back alone ('V') writes nothing; a type the programmer does not offer
// is said so in the state.
TEST_F(Link, CancelBetweenModesReadBackAloneAndAMissingType) {
  for (bool strict : {false, true}) {
    iup::Config cfg;
    cfg.strict = strict;
    plug(cfg);
    RecordingReport r;
    r.cancel_after = 3;
    init_eprom(0, 'W', job(), r);
    EXPECT_TRUE(eprom_state().cancelled);
    EXPECT_FALSE(eprom_state().modes_kept);
    EXPECT_EQ(dev->take_log(), plus(kSelect, plus(transfers('P', 3), {"F"})));
    EXPECT_FALSE(r.seen("verified"));
    const RecordingReport v = run(0, 'V');
    EXPECT_EQ(dev->take_log(), plus({"C", "V"}, plus(transfers('R', 16), {"F"})));
    EXPECT_TRUE(v.seen("verified Verify failed: 13 of 16 modes differ."))
        << "modes 4-16 were never written";
    EXPECT_FALSE(eprom_state().type_missing);
  }
  iup::Config cfg;
  cfg.types = {"2732", "2764"};
  plug(cfg);
  run(0, 'W');
  EXPECT_TRUE(eprom_state().type_missing);
  EXPECT_EQ(dev->take_log(), (Log{"C", "V", "S", "V", "S", "V"}));
}

// One mode by number: the question goes through the report.
TEST_F(Link, OneModeByNumber) {
  plug({});
  RecordingReport r = run(1, 'W', 32);
  EXPECT_TRUE(r.seen("ask Mode # to write:"));
  EXPECT_EQ(dev->take_log(), plus(kSelect, {"P 01F0", "F", "R 01F0", "F"}));
  EXPECT_TRUE(r.seen("verified Verified: 1 mode"));
  EXPECT_EQ(eprom(0x1F0, 16), mine(0x1F0, 16));
  for (int32_t declined : {-1, 0, 33}) {
    r = run(1, 'W', declined);
    EXPECT_EQ(dev->take_log(), (Log{"C", "V"})) << declined << ": 2716 is still selected";
    EXPECT_EQ(r.seen("pause"), declined != -1) << declined;
  }
  r = run(1, 'R', 3);
  EXPECT_TRUE(r.seen("ask Mode # to read:"));
  EXPECT_EQ(dev->take_log(), (Log{"C", "V", "B", "R 0020", "F"}));
}

// Every fault of the programmer's answers, against a forgiving and a strict
// programmer: the host keeps strictly one command outstanding and finishes
// every packet it begins, so the programmer stays in step. The next mode
// goes through, and so does the next operation.
TEST_F(Link, EveryFaultLeavesTheProgrammerInStep) {
  struct Case {
    const char* name;
    void (*fault)(iup::Faults&);
    const char* only;
  } cases[] = {
      {"silence", [](iup::Faults& f) { f.silent = true; }, "P"},
      {"garbage", [](iup::Faults& f) { f.garbage = 40; }, "P"},
      {"short answer", [](iup::Faults& f) { f.short_data = 6; }, "R"},
      {"long answer (more announced than sent)", [](iup::Faults& f) { f.length = 60; }, "P"},
      {"over-long answer", [](iup::Faults& f) { f.extra = 3; }, "P"},
      {"over-long read", [](iup::Faults& f) { f.extra = 2; }, "R"},
      {"length byte short of the answer", [](iup::Faults& f) { f.length = 3; }, "P"},
      {"length byte 0", [](iup::Faults& f) { f.length = 0; }, "P"},
      {"negative length byte", [](iup::Faults& f) { f.length = 0xFE; }, "P"},
  };
  for (bool strict : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (strict ? ", strict" : ", forgiving"));
      iup::Config cfg;
      cfg.strict = strict;
      c.fault(cfg.faults);
      cfg.faults.only = c.only;
      cfg.faults.skip = 1;  // the second of these commands
      cfg.faults.times = 1;
      plug(cfg);
      const RecordingReport w = run(0, 'W');
      EXPECT_FALSE(w.messages.empty()) << "the fault is reported";
      const Log log = dev->take_log();
      for (const std::string& l : log) {
        EXPECT_EQ(l.find("checksum-error"), std::string::npos) << l;
        EXPECT_EQ(l.find("format-error"), std::string::npos) << l;
        EXPECT_EQ(l.find("out-of-step"), std::string::npos) << l;
      }
      int p = 0;
      for (const std::string& l : log) p += l[0] == 'P';
      EXPECT_EQ(p, 16) << "every mode once: none sent again, none left out";
      EXPECT_EQ(eprom(0, 256), mine(0, 256)) << "the next mode went through";
      // The next operation works as if nothing had been.
      std::memset(records, 0, sizeof records);
      const RecordingReport r = run(0, 'R');
      EXPECT_TRUE(r.messages.empty()) << (r.messages.empty() ? "" : r.messages[0].text);
      EXPECT_EQ(eprom_state().records_read, kEpromModes);
      EXPECT_EQ(mine(0, 512), eprom(0, 512));
      EXPECT_EQ(dev->take_log(), plus(plus({"C", "V", "B"}, transfers('R', 32)), {"F"}));
      SetUp();
    }
  }
}

// A port whose cable is pulled after a number of writes: from then on it is
// gone, as a USB adapter pulled out is.
class PulledCable : public pc::SerialPort {
 public:
  PulledCable(std::unique_ptr<pc::SerialPort> port, int writes)
      : port_(std::move(port)), left_(writes) {}
  bool open(int baud) override { return port_->open(baud); }
  void close() override { port_->close(); }
  bool is_open() const override { return port_->is_open(); }
  bool write(const void* data, size_t n) override {
    if (left_ <= 0) return false;
    --left_;
    return port_->write(data, n);
  }
  long read(void* buf, size_t n) override { return left_ <= 0 ? -1 : port_->read(buf, n); }
  pc::WaitResult wait_readable(int ms) override {
    return left_ <= 0 ? pc::WaitResult::Gone : port_->wait_readable(ms);
  }
  void set_dtr(bool on) override { port_->set_dtr(on); }
  void set_rts(bool on) override { port_->set_rts(on); }
  bool carrier() override { return left_ > 0 && port_->carrier(); }
  void drain() override {}
  void discard_input() override { port_->discard_input(); }
  bool gone() const override { return left_ <= 0; }
  const std::string& error() const override { return why_; }
  std::string name() const override { return "pulled cable"; }

 private:
  std::unique_ptr<pc::SerialPort> port_;
  int left_;
  std::string why_ = "The device has gone (unplugged).";
};

// The cable pulled in the middle of a write, just after mode 1's "P" went
// out whole, and plugged in again: the next operation works, with a
// forgiving and with a strict programmer (which may still wait for the
// acknowledge of the answer nobody read; that costs the next "C" alone).
TEST_F(Link, UnpluggedAndPluggedInAgain) {
  for (bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict" : "forgiving");
    iup::Config cfg;
    cfg.strict = strict;
    plug(cfg);
    int connection = 0;
    pc::set_com_factory([&](int) -> std::unique_ptr<pc::SerialPort> {
      std::unique_ptr<pc::SerialPort> p = sim->connect();
      // C, V, S, V with their acknowledges, then P: nine writes.
      if (connection++ == 0) return std::make_unique<PulledCable>(std::move(p), 9);
      return p;
    });
    const RecordingReport w = run(0, 'W');
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0].text, "Programmer connection lost.");
    EXPECT_EQ(w.messages[0].detail, "The device has gone (unplugged).");
    EXPECT_EQ(dev->take_log(), plus(kSelect, {"P 0000"}));
    std::memset(records, 0, sizeof records);
    const RecordingReport r = run(0, 'R');
    EXPECT_TRUE(r.messages.empty()) << (r.messages.empty() ? "" : r.messages[0].text);
    EXPECT_EQ(eprom_state().records_read, kEpromModes);
    EXPECT_EQ(mine(0, 512), eprom(0, 512));
    const Log log = dev->take_log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], strict ? "C out-of-step" : "C");
    EXPECT_EQ(Log(log.begin() + 1, log.end()), plus(plus({"V", "B"}, transfers('R', 32)), {"F"}));
    SetUp();
  }
}

// A programmer whose answers the host cannot take shows why, once, and the
// operation ends; the next one works (the programmer is in step).
TEST_F(Link, MessagesOfTheFaults) {
  struct Case {
    void (*fault)(iup::Faults&);
    EpromMessage what;
    const char* text;
    bool answered;
  } cases[] = {
      {[](iup::Faults& f) { f.silent = true; }, EpromMessage::command_timeout, "Command timeout.",
       false},
      {[](iup::Faults& f) { f.extra = 3; }, EpromMessage::command_timeout, "Command timeout.", true},
      {[](iup::Faults& f) { f.length = 0; }, EpromMessage::bad_response, "Bad response from programmer.",
       false},
  };
  for (const Case& c : cases) {
    iup::Config cfg;
    cfg.strict = true;
    c.fault(cfg.faults);
    cfg.faults.times = 1;
    plug(cfg);
    const RecordingReport r = run(0, 'W');
    ASSERT_EQ(r.messages.size(), 1u) << c.text;
    EXPECT_EQ(r.messages[0].what, c.what);
    EXPECT_EQ(r.messages[0].text, c.text);
    EXPECT_EQ(r.messages[0].answered, c.answered) << c.text;
    EXPECT_EQ(r.messages[0].wait, MessageWait::hold);
    EXPECT_EQ(r.messages[0].hold_ms, 2000);
    EXPECT_EQ(dev->take_log(), (Log{"C"})) << "the operation ends at once";
    const RecordingReport again = run(0, 'W');
    EXPECT_TRUE(again.messages.empty()) << c.text;
    EXPECT_TRUE(again.seen("verified Verified: 16 modes")) << c.text;
  }
  // The device goes: said once, with why, and nothing more is sent.
  iup::Config cfg;
  cfg.faults.hangup = 6;
  plug(cfg);
  const RecordingReport r = run(0, 'W');
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].text, "Programmer connection lost.");
  EXPECT_NE(r.messages[0].detail.find("has gone"), std::string::npos) << r.messages[0].detail;
  EXPECT_FALSE(eprom_state().modes_kept);
  EXPECT_EQ(com().dev, nullptr);
}

// A cell with a stuck bit: the programmer says it took every mode, reading
// back finds the difference and names it.
TEST_F(Link, ReadingBackFindsAStuckBit) {
  iup::Config cfg;
  cfg.stuck = {{0x25, 3}, {0x41, 0}};  // mode 3 byte 5, mode 5 byte 1; blank: they stay 1
  records[0x25] = 0x00;
  records[0x41] = 0xFE;
  plug(cfg);
  RecordingReport r = run(0, 'W');
  EXPECT_FALSE(r.seen("ERROR,")) << "the programmer noticed nothing";
  EXPECT_EQ(r.verify.modes, 16);
  EXPECT_EQ(r.verify.differ, 2);
  EXPECT_EQ(r.verify.mode, 3);
  EXPECT_EQ(r.verify.byte, 5);
  EXPECT_EQ(r.verify.written, 0x00);
  EXPECT_EQ(r.verify.read, 0x08);
  EXPECT_TRUE(r.seen("verified Verify failed: 2 of 16 modes differ."));
  EXPECT_TRUE(r.seen("verified Mode 3, byte 5 (address 0025h): written 00h, read 08h."));
  EXPECT_FALSE(eprom_state().modes_kept) << "the EPROM does not hold the modes";
  EXPECT_EQ(records[0x25], 0x00) << "reading back changes nothing in memory";
  // One mode: the same, for that mode alone.
  r = run(1, 'W', 5);
  EXPECT_EQ(r.verify.modes, 1);
  EXPECT_EQ(r.verify.differ, 1);
  EXPECT_TRUE(r.seen("verified Verify failed: 1 of 1 mode differs."));
  EXPECT_TRUE(r.seen("verified Mode 5, byte 1 (address 0041h): written FEh, read FFh."));
  // A mode that cannot be read back is not verified either.
  iup::Config quiet;
  quiet.faults.silent = true;
  quiet.faults.only = "R";
  quiet.faults.times = 1;
  plug(quiet);
  r = run(1, 'W', 2);
  EXPECT_EQ(r.verify.unread, 1);
  EXPECT_TRUE(r.seen("verified Verify failed."));
  EXPECT_TRUE(r.seen("verified 1 mode was not read back."));
}

}  // namespace
}  // namespace modgen
