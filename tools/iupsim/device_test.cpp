#include "tools/iupsim/device.h"

#include <gtest/gtest.h>

#include <random>

namespace iup {
namespace {

using Bytes = std::vector<uint8_t>;

// The host's packets, written out as bytes rather than built, so that the
// device is checked against the packets as they go over the wire.
const Bytes kAck = {0x20, 0x03, 0x41, 0xBC, 0xFF};
const Bytes kBlank = {0x20, 0x03, 0x42, 0xBB, 0xFF};
const Bytes kIdent = {0x20, 0x03, 0x43, 0xBA, 0xFF};
const Bytes kFinish = {0x20, 0x03, 0x46, 0xB7, 0xFF};
const Bytes kStep = {0x20, 0x03, 0x53, 0xAA, 0xFF};
const Bytes kType = {0x20, 0x03, 0x56, 0xA7, 0xFF};
const Bytes kRead0000 = {0x20, 0x07, 0x52, 0x00, 0x00, 0x00, 0x10, 0x97, 0xFF};
const Bytes kRead0010 = {0x20, 0x07, 0x52, 0x10, 0x00, 0x00, 0x10, 0x87, 0xFF};
const Bytes kRead01F0 = {0x20, 0x07, 0x52, 0xF0, 0x01, 0x00, 0x10, 0xA6, 0xFE};

Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A program packet for a host-side address with the checksum as the host
// computes it (count, letter, parameters and checksum sum to 0).
Bytes program_packet(uint32_t address, const Bytes& data16) {
  Bytes p = {0x20,
             0x16,
             0x50,
             static_cast<uint8_t>(address),
             static_cast<uint8_t>(address >> 8),
             static_cast<uint8_t>(address >> 16)};
  p.insert(p.end(), data16.begin(), data16.end());
  uint16_t sum = 0;
  for (size_t i = 1; i < p.size(); ++i) sum = static_cast<uint16_t>(sum + p[i]);
  uint16_t check = static_cast<uint16_t>(0x10000 - sum);
  p.push_back(static_cast<uint8_t>(check));
  p.push_back(static_cast<uint8_t>(check >> 8));
  return p;
}

Bytes read_packet(uint32_t address, uint8_t n) {
  Bytes p = {0x20,
             0x07,
             0x52,
             static_cast<uint8_t>(address),
             static_cast<uint8_t>(address >> 8),
             static_cast<uint8_t>(address >> 16),
             n};
  uint16_t sum = 0;
  for (size_t i = 1; i < p.size(); ++i) sum = static_cast<uint16_t>(sum + p[i]);
  uint16_t check = static_cast<uint16_t>(0x10000 - sum);
  p.push_back(static_cast<uint8_t>(check));
  p.push_back(static_cast<uint8_t>(check >> 8));
  return p;
}

Bytes send(Device& d, const Bytes& b) {
  d.receive(b.data(), b.size());
  return d.take_output();
}

struct Exchange {
  Bytes length;    // what came after the command
  Bytes response;  // what came after the acknowledge
};

Exchange transact(Device& d, const Bytes& packet) {
  Exchange e;
  e.length = send(d, packet);
  e.response = send(d, kAck);
  return e;
}

uint8_t status_of(Device& d, const Bytes& packet) {
  Exchange e = transact(d, packet);
  EXPECT_EQ(e.length.size(), 1u);
  EXPECT_EQ(e.length.empty() ? 0 : e.length[0], e.response.size());
  return e.response.empty() ? 0xEE : e.response[0];
}

TEST(DeviceProtocol, SimpleCommandsAnswerByteForByte) {
  struct Case {
    const char* name;
    Bytes packet;
    Bytes response;
  } cases[] = {
      {"C", kIdent, {0x00, 0x43, 0xBD, 0xFF}},
      {"B on blank", kBlank, {0x00, 0x42, 0xBE, 0xFF}},
      {"F", kFinish, {0x00, 0x46, 0xBA, 0xFF}},
      {"V",
       kType,
       {0x00, 0x56, '2', '7', '3', '2', ' ', ' ', ' ', ' ', 0x00, 0x00, 0x00, 0x00, 0x5C, 0xFE}},
      {"S", kStep, {0x00, 0x53, 0xAD, 0xFF}},
  };
  Device d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exchange e = transact(d, c.packet);
    EXPECT_EQ(e.length, Bytes{static_cast<uint8_t>(c.response.size())});
    EXPECT_EQ(e.response, c.response);
  }
  // An acknowledge with nothing to release is not answered.
  EXPECT_TRUE(send(d, kAck).empty());
  EXPECT_EQ(d.finishes(), 1u);
  EXPECT_EQ(d.take_log(), (std::vector<std::string>{"C", "B", "F", "V", "S"}));
}

TEST(DeviceProtocol, AnswerWaitsForTheAcknowledge) {
  Device d;
  EXPECT_EQ(send(d, kIdent), Bytes{0x04});
  EXPECT_TRUE(d.take_output().empty());
  // Byte by byte is the same as all at once.
  Bytes got;
  for (uint8_t b : kAck) {
    d.receive(&b, 1);
    Bytes o = d.take_output();
    got.insert(got.end(), o.begin(), o.end());
  }
  EXPECT_EQ(got, (Bytes{0x00, 0x43, 0xBD, 0xFF}));
}

TEST(DeviceProtocol, ReadsAtZeroAnd01F0) {
  Device d;
  for (size_t i = 0; i < kEpromSize; ++i) d.eprom()[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  auto expect_read = [&](const Bytes& packet, size_t address) {
    Exchange e = transact(d, packet);
    ASSERT_EQ(e.length, Bytes{20});
    ASSERT_EQ(e.response.size(), 20u);
    EXPECT_EQ(e.response[0], 0x00);
    EXPECT_EQ(e.response[1], 0x52);
    EXPECT_EQ(Bytes(e.response.begin() + 2, e.response.begin() + 18),
              Bytes(d.eprom().begin() + static_cast<long>(address),
                    d.eprom().begin() + static_cast<long>(address + 16)));
    uint16_t sum = static_cast<uint16_t>(e.response[18] | (e.response[19] << 8));
    for (size_t i = 0; i < 18; ++i) sum = static_cast<uint16_t>(sum + e.response[i]);
    EXPECT_EQ(sum, 0) << "trailing bytes are the response's checksum";
  };
  expect_read(kRead0000, 0x0000);
  expect_read(kRead0010, 0x0010);
  expect_read(kRead01F0, 0x01F0);
  // A blank EPROM reads FFh; the trailing checksum wraps.
  Device blank;
  Exchange e = transact(blank, kRead0000);
  Bytes want = {0x00, 0x52};
  want.insert(want.end(), 16, 0xFF);
  want.push_back(0xBE);
  want.push_back(0xEF);
  EXPECT_EQ(e.response, want);
  EXPECT_EQ(d.take_log(), (std::vector<std::string>{"R 0000", "R 0010", "R 01F0"}));
}

TEST(DeviceProtocol, ProgramsSixteenBytes) {
  Device d;
  Bytes zeros_0010 = cat(cat({0x20, 0x16, 0x50, 0x10, 0x00, 0x00}, Bytes(16, 0x00)), {0x8A, 0xFF});
  Exchange e = transact(d, zeros_0010);
  EXPECT_EQ(e.length, Bytes{4});
  EXPECT_EQ(e.response, (Bytes{0x00, 0x50, 0xB0, 0xFF}));
  for (size_t i = 0; i < kEpromSize; ++i)
    ASSERT_EQ(d.eprom()[i], i >= 0x10 && i < 0x20 ? 0x00 : 0xFF) << "at " << i;

  // Sixteen FFh at address 0: the checksum wraps to AA EF.
  Bytes ffs_0000 = cat(cat({0x20, 0x16, 0x50, 0x00, 0x00, 0x00}, Bytes(16, 0xFF)), {0xAA, 0xEF});
  EXPECT_EQ(status_of(d, ffs_0000), 0x00);

  Bytes data;
  for (int i = 0; i < 16; ++i) data.push_back(static_cast<uint8_t>(0xA0 + i));
  EXPECT_EQ(status_of(d, program_packet(0x7F0, data)), 0x00);  // the last block
  EXPECT_EQ(Bytes(d.eprom().begin() + 0x7F0, d.eprom().end()), data);
  EXPECT_EQ(d.take_log(), (std::vector<std::string>{"P 0010", "P 0000", "P 07F0"}));
}

TEST(DeviceProtocol, StepWrapsThroughTheTypesAndVReportsThem) {
  Config c;
  c.types = {"2732", "2716", "2816A123"};
  Device d(c);
  const char* want[] = {"2732    ", "2716    ", "2816A123", "2732    "};
  for (const char* name : want) {
    Exchange e = transact(d, kType);
    ASSERT_EQ(e.response.size(), 16u);
    EXPECT_EQ(std::string(e.response.begin() + 2, e.response.begin() + 10), name);
    EXPECT_EQ(d.selected_type(), name);
    EXPECT_EQ(status_of(d, kStep), 0x00);
  }
}

TEST(DeviceProtocol, BlankCheck) {
  Device d;
  EXPECT_EQ(status_of(d, kBlank), 0x00);
  d.eprom()[kEpromSize - 1] = 0xFE;  // one bit anywhere makes it not blank
  EXPECT_EQ(status_of(d, kBlank), 0x05);
  d.eprom()[kEpromSize - 1] = 0xFF;
  EXPECT_EQ(status_of(d, program_packet(0x100, Bytes(16, 0x55))), 0x00);
  EXPECT_EQ(status_of(d, kBlank), 0x05);
}

TEST(DeviceProtocol, ModelBitsInEveryStatus) {
  struct Case {
    Model model;
    uint8_t bits;
  } cases[] = {{Model::kIup200A, 0x00}, {Model::kIup201A16k, 0x80}, {Model::kIup201A32k, 0xC0}};
  for (const Case& c : cases) {
    Config cfg;
    cfg.model = c.model;
    Device d(cfg);
    EXPECT_EQ(status_of(d, kIdent), c.bits);
    d.eprom()[3] = 0;
    EXPECT_EQ(status_of(d, kBlank), c.bits | 0x05);
  }
}

TEST(DeviceProtocol, UvEpromOnlyClearsBitsEepromOverwrites) {
  Config c;
  c.types = {"2716", "2816"};
  Device d(c);
  EXPECT_EQ(status_of(d, program_packet(0x20, Bytes(16, 0x0F))), 0x00);
  // 0F then F0 on a 2716: the verify fails and the cells hold what is left.
  EXPECT_EQ(status_of(d, program_packet(0x20, Bytes(16, 0xF0))), 0x01);
  EXPECT_EQ(d.eprom()[0x20], 0x00);
  // Clearing further bits of programmed cells is fine.
  EXPECT_EQ(status_of(d, program_packet(0x30, Bytes(16, 0x0F))), 0x00);
  EXPECT_EQ(status_of(d, program_packet(0x30, Bytes(16, 0x0E))), 0x00);
  EXPECT_EQ(status_of(d, kStep), 0x00);
  EXPECT_EQ(status_of(d, program_packet(0x20, Bytes(16, 0xF0))), 0x00);
  EXPECT_EQ(d.eprom()[0x20], 0xF0);
}

TEST(DeviceProtocol, RefusedPacketsGetTheirCompletionCodes) {
  Bytes bad_sum = kIdent;
  bad_sum[3] ^= 1;
  Bytes bad_program = program_packet(0x40, Bytes(16, 0));
  bad_program[10] = 1;  // data changed, checksum not
  struct Case {
    const char* name;
    Bytes packet;
    uint8_t status;
    const char* log;
  } cases[] = {
      {"checksum", bad_sum, 0x02, "C checksum-error"},
      {"program checksum", bad_program, 0x02, "P 0040 checksum-error"},
      {"C with a parameter", {0x20, 0x04, 0x43, 0x00, 0xB9, 0xFF}, 0x08, "C format-error"},
      {"R with a short count", {0x20, 0x03, 0x52, 0xAB, 0xFF}, 0x08, "R format-error"},
      {"count 2", {0x20, 0x02, 0x43, 0x00}, 0x08, "C format-error"},
      {"count 0", {0x20, 0x00}, 0x08, "?00 format-error"},
      {"unknown letter", {0x20, 0x03, 0x5A, 0xA3, 0xFF}, 0x09, "Z"},
      {"program unaligned", program_packet(0x7F8, Bytes(16, 0)), 0x0C, "P 07F8"},
      {"program past the end", program_packet(0x800, Bytes(16, 0)), 0x0C, "P 0800"},
      {"program high byte", program_packet(0x10000, Bytes(16, 0)), 0x0C, "P 10000"},
      {"read past the end", read_packet(0x800, 16), 0x0C, "R 0800"},
      {"read 0 bytes", read_packet(0x0, 0), 0x0C, "R 0000"},
      {"read 17 bytes", read_packet(0x0, 17), 0x0C, "R 0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device d;
    Exchange e = transact(d, c.packet);
    ASSERT_EQ(e.length, Bytes{4});
    ASSERT_EQ(e.response.size(), 4u);
    EXPECT_EQ(e.response[0], c.status);
    EXPECT_EQ(d.take_log(), std::vector<std::string>{c.log});
    for (uint8_t b : d.eprom()) ASSERT_EQ(b, 0xFF);
  }
  // A shorter read is allowed.
  Device d;
  Exchange e = transact(d, read_packet(0x10, 4));
  EXPECT_EQ(e.length, Bytes{8});
}

TEST(DeviceProtocol, NoiseNewCommandsAndIdleLines) {
  Device d;
  // Noise between packets is skipped.
  EXPECT_EQ(send(d, cat({0x00, 0xFF, 0x13}, kIdent)), Bytes{0x04});
  // A new command replaces the answer that waited for its acknowledge.
  EXPECT_EQ(send(d, kType), Bytes{16});
  Bytes r = send(d, kAck);
  ASSERT_EQ(r.size(), 16u);
  EXPECT_EQ(r[1], 0x56);
  // A half packet is dropped when the line goes quiet; the next one counts.
  EXPECT_TRUE(send(d, {0x20, 0x16, 0x50, 0x00}).empty());
  EXPECT_TRUE(d.mid_packet());
  d.line_idle();
  EXPECT_FALSE(d.mid_packet());
  EXPECT_EQ(status_of(d, kFinish), 0x00);
  // Closing the line forgets an unacknowledged answer.
  EXPECT_EQ(send(d, kIdent), Bytes{0x04});
  d.reset_link();
  EXPECT_TRUE(send(d, kAck).empty());
}

// As strict as the protocol's words: a half packet waits for its rest however
// quiet the line (the host's closing it included), and a command that comes
// before the last answer's acknowledge is out of step.
TEST(DeviceProtocol, StrictKeepsHalfPacketsAndRefusesCommandsOutOfStep) {
  Config c;
  c.strict = true;
  Device d(c);
  EXPECT_TRUE(send(d, {0x20, 0x03, 0x46}).empty());
  d.line_idle();
  d.reset_link();
  EXPECT_TRUE(d.mid_packet());
  EXPECT_EQ(send(d, {0xB7, 0xFF}), Bytes{0x04}) << "the rest of F";
  EXPECT_EQ(send(d, kAck)[0], 0x00);
  // A command before the acknowledge: refused with code 8, and logged so.
  EXPECT_EQ(send(d, kIdent), Bytes{0x04});
  EXPECT_EQ(send(d, kRead0010), Bytes{0x04});
  EXPECT_EQ(send(d, kAck)[0], 0x08);
  EXPECT_EQ(d.take_log(), (std::vector<std::string>{"F", "C", "R 0010 out-of-step"}));
  // The next exchange in step works.
  EXPECT_EQ(status_of(d, kFinish), 0x00);
}

// A stuck bit keeps its value whatever is programmed, and the programmer
// does not notice: only reading back shows it.
TEST(DeviceProtocol, StuckBitsKeepTheirValue) {
  Config c;
  c.types = {"2716"};
  c.stuck = {{0x13, 2}};
  Device d(c);
  EXPECT_EQ(status_of(d, program_packet(0x10, Bytes(16, 0x00))), 0x00);
  EXPECT_EQ(d.eprom()[0x13], 0x04);
  EXPECT_EQ(d.eprom()[0x12], 0x00);
}

// --- Faults -----------------------------------------------------------------

TEST(DeviceFaults, SilentTakesCommandsAndNeverAnswers) {
  Config c;
  c.faults.silent = true;
  Device d(c);
  EXPECT_TRUE(send(d, kIdent).empty());
  EXPECT_TRUE(send(d, kAck).empty());
  EXPECT_TRUE(send(d, program_packet(0, Bytes(16, 0))).empty());
  EXPECT_EQ(d.take_log(), (std::vector<std::string>{"C", "P 0000"}));
}

TEST(DeviceFaults, ForcedCompletionCode) {
  Config c;
  c.faults.code = 1;
  c.faults.only = "P";
  Device d(c);
  EXPECT_EQ(status_of(d, kIdent), 0x00);  // not selected
  EXPECT_EQ(status_of(d, program_packet(0, Bytes(16, 0))), 0x01);
  EXPECT_EQ(d.eprom()[0], 0xFF) << "a refused program writes nothing";

  // An error status on a read still carries the data: the host must ignore it.
  Config r;
  r.faults.code = 7;
  r.faults.only = "R";
  Device dr(r);
  dr.eprom()[0] = 0x42;
  Exchange e = transact(dr, kRead0000);
  ASSERT_EQ(e.response.size(), 20u);
  EXPECT_EQ(e.response[0], 0x07);
  EXPECT_EQ(e.response[2], 0x42);

  // A success code (13) still carries the command out.
  Config s;
  s.faults.code = 13;
  Device ds(s);
  EXPECT_EQ(status_of(ds, program_packet(0, Bytes(16, 0))), 0x0D);
  EXPECT_EQ(ds.eprom()[0], 0x00);
  EXPECT_EQ(status_of(ds, kStep), 0x0D);
  EXPECT_EQ(ds.selected_type(), "2716    ");
}

TEST(DeviceFaults, WrongLengthByteKeepsTheTrueResponse) {
  for (uint8_t len : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x02}, uint8_t{0x30}}) {
    Config c;
    c.faults.length = len;
    Device d(c);
    Exchange e = transact(d, kIdent);
    EXPECT_EQ(e.length, Bytes{len});
    EXPECT_EQ(e.response, (Bytes{0x00, 0x43, 0xBD, 0xFF}));
  }
}

TEST(DeviceFaults, GarbageReplacesTheAnswer) {
  Config c;
  c.faults.garbage = 40;
  Device d(c);
  Bytes g1 = send(d, kIdent);
  EXPECT_EQ(g1.size(), 40u);
  EXPECT_TRUE(send(d, kAck).empty());
  Bytes g2 = send(d, kIdent);
  EXPECT_EQ(g2.size(), 40u);
  EXPECT_NE(g1, g2);
  Device again(c);
  EXPECT_EQ(send(again, kIdent), g1) << "the same garbage on every run";
}

TEST(DeviceFaults, ExtraBytesFollowTheResponse) {
  Config c;
  c.faults.extra = 3;
  Device d(c);
  Exchange e = transact(d, kIdent);
  EXPECT_EQ(e.length, Bytes{4});
  EXPECT_EQ(e.response, (Bytes{0x00, 0x43, 0xBD, 0xFF, 0x04, 0x04, 0x04}));
}

TEST(DeviceFaults, ShortAnswersKeepTheirLengthByteAndChecksumTrue) {
  Config c;
  c.faults.short_data = 10;
  c.faults.only = "R";
  Device d(c);
  d.eprom()[0] = 0x11;
  Exchange e = transact(d, kRead0000);
  // Status, echo, 6 of the 16 bytes, checksum.
  ASSERT_EQ(e.response.size(), 10u);
  EXPECT_EQ(e.length, Bytes{10});
  EXPECT_EQ(e.response[2], 0x11);
  uint16_t sum = 0;
  for (size_t i = 0; i < 8; ++i) sum = static_cast<uint16_t>(sum + e.response[i]);
  EXPECT_EQ(static_cast<uint16_t>(sum + (e.response[8] | (e.response[9] << 8))), 0);
  // More than the data there is leaves none; answers without data are whole.
  c.faults.short_data = 40;
  c.faults.only.clear();
  Device all(c);
  EXPECT_EQ(transact(all, kRead0000).response.size(), 4u);
  EXPECT_EQ(transact(all, kIdent).response.size(), 4u);
}

TEST(DeviceFaults, OnlySkipTimesSelectCommands) {
  // Only the third "P" fails.
  Config c;
  c.faults.code = 1;
  c.faults.only = "P";
  c.faults.skip = 2;
  c.faults.times = 1;
  Device d(c);
  std::vector<uint8_t> statuses;
  for (uint32_t m = 0; m < 5; ++m) {
    EXPECT_EQ(status_of(d, kType), 0x00);
    statuses.push_back(status_of(d, program_packet(16 * m, Bytes(16, 0))));
  }
  EXPECT_EQ(statuses, (Bytes{0x00, 0x00, 0x01, 0x00, 0x00}));
}

TEST(DeviceFaults, HangupAfterNCommands) {
  Config c;
  c.faults.hangup = 2;
  Device d(c);
  EXPECT_EQ(status_of(d, kIdent), 0x00);
  EXPECT_EQ(status_of(d, kType), 0x00);  // acknowledges do not count
  EXPECT_FALSE(d.hung_up());
  EXPECT_TRUE(send(d, kStep).empty());
  EXPECT_TRUE(d.hung_up());
  EXPECT_TRUE(send(d, kIdent).empty());
  EXPECT_EQ(d.take_log(), (std::vector<std::string>{"C", "V", "S"}));

  Config zero;
  zero.faults.hangup = 0;
  Device z(zero);
  EXPECT_TRUE(send(z, kIdent).empty());
  EXPECT_TRUE(z.hung_up());
}

// --- Robustness ---------------------------------------------------------------

TEST(DeviceRobustness, RandomBytesStayBoundedAndTheDeviceRecovers) {
  std::mt19937 rng(12345);
  Config c;
  c.faults.extra = 100;
  for (int run = 0; run < 4; ++run) {
    const bool biased = run & 1;  // favour the bytes that start packets and acknowledges
    const bool reader = run & 2;  // a host that reads, or one that never does
    Device d(c);
    for (int round = 0; round < 2000; ++round) {
      Bytes chunk(rng() % 300);
      for (uint8_t& b : chunk) {
        const auto r = static_cast<uint32_t>(rng());
        b = biased && r % 4 == 0 ? (r % 8 == 0 ? 0x20 : 0x41) : static_cast<uint8_t>(r >> 8);
      }
      d.receive(chunk.data(), chunk.size());
      if (round % 3 == 0) d.receive(kAck.data(), kAck.size());
      if (reader) {
        d.take_output();
        d.take_log();
      }
    }
    EXPECT_LE(d.take_log().size(), kLogLimit);
    EXPECT_LE(d.take_output().size(), kOutputLimit);
    d.reset_link();
    d.take_log();
    Exchange e = transact(d, kIdent);
    EXPECT_EQ(e.length, Bytes{4});
    EXPECT_EQ(Bytes(e.response.begin(), e.response.begin() + 4), (Bytes{0x00, 0x43, 0xBD, 0xFF}));
  }
}

}  // namespace
}  // namespace iup
