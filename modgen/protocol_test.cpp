#include "modgen/protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modgen/status_window.h"
#include "modgen/test_support.h"
#include "modgen/com_driver.h"

namespace modgen {
namespace {

using Bytes = std::vector<uint8_t>;
using test_support::LineTest;
using test_support::LinkTest;
using test_support::Transport;

Bytes bytes(const byte* p, int n) { return Bytes(p, p + n); }

TEST(Packets, ByteForByte) {
  struct Simple {
    char letter;
    Bytes want;
  } simple[] = {
      {'A', {0x20, 0x03, 0x41, 0xBC, 0xFF}}, {'B', {0x20, 0x03, 0x42, 0xBB, 0xFF}},
      {'C', {0x20, 0x03, 0x43, 0xBA, 0xFF}}, {'F', {0x20, 0x03, 0x46, 0xB7, 0xFF}},
      {'S', {0x20, 0x03, 0x53, 0xAA, 0xFF}}, {'V', {0x20, 0x03, 0x56, 0xA7, 0xFF}},
  };
  for (const Simple& c : simple) {
    byte p[kSimplePacket];
    gencmd(p, &c.letter);
    EXPECT_EQ(bytes(p, kSimplePacket), c.want) << c.letter;
  }

  byte r[kReadPacket];
  gen_ru_cmd(r, "R", 0x10, 0x00, 0x00, 16);  // mode 1
  EXPECT_EQ(bytes(r, kReadPacket), (Bytes{0x20, 0x07, 0x52, 0x10, 0x00, 0x00, 0x10, 0x87, 0xFF}));
  gen_ru_cmd(r, "R", 0xF0, 0x01, 0x00, 16);  // mode 32
  EXPECT_EQ(bytes(r, kReadPacket), (Bytes{0x20, 0x07, 0x52, 0xF0, 0x01, 0x00, 0x10, 0xA6, 0xFE}));

  byte p[kProgramPacket];
  const byte zeros[16] = {};
  gen_pd_cmd(p, "P", 0x10, 0x00, 0x00, zeros);
  Bytes want = {0x20, 0x16, 0x50, 0x10, 0x00, 0x00};
  want.insert(want.end(), 16, 0x00);
  want.insert(want.end(), {0x8A, 0xFF});
  EXPECT_EQ(bytes(p, kProgramPacket), want);

  byte ones[16];
  for (byte& b : ones) b = 0xFF;
  gen_pd_cmd(p, "P", 0x00, 0x00, 0x00, ones);
  EXPECT_EQ(p[22], 0xAA);  // the checksum wraps
  EXPECT_EQ(p[23], 0xEF);
}

TEST_F(LineTest, PacketsGoOutWhole) {
  plug();
  with_port([&] {
    const byte zeros[16] = {};
    send_pd_cmd('P', 0x00, 0x00, 0x10, zeros);  // no answer: times out
    Bytes got = received();
    ASSERT_EQ(got.size(), static_cast<size_t>(kProgramPacket)) << "zero data bytes are sent too";
    EXPECT_EQ(got[3], 0x10);
    EXPECT_EQ(got[23], 0xFF);
    send_ru_cmd('R', 0x00, 0x01, 0xF0, 16);
    EXPECT_EQ(received(), (Bytes{0x20, 0x07, 0x52, 0xF0, 0x01, 0x00, 0x10, 0xA6, 0xFE}));
    send_ack();
    EXPECT_EQ(received(), (Bytes{0x20, 0x03, 0x41, 0xBC, 0xFF}));
  });
}

TEST_F(LinkTest, OneExchange) {
  iup::Config cfg;
  cfg.model = iup::Model::kIup201A32k;
  connect(Transport::kLoopback, cfg);
  run_screen("", [&] {
    std::string why;
    ASSERT_TRUE(initport(0, &why));
    const Announced a = send_cmd('C');
    ASSERT_EQ(a.status, LinkStatus::ok);
    ASSERT_EQ(a.len, 4);
    resp_buf buf;
    buf[4] = 0x55;
    EXPECT_EQ(get_resp_pkt(a.len, buf), LinkStatus::ok);
    EXPECT_EQ(buf[0], 0xC0);
    EXPECT_EQ(buf[1], 'C');  // the echo
    EXPECT_EQ(buf[4], 0) << "a NUL after the response";
  });
}

TEST_F(LineTest, StaleInputIsNotTakenForTheLengthByte) {
  plug();
  with_port([&] {
    send({0x10, 0x99, 0x00});  // the tail of an earlier, over-long answer
    far_->on_receive([&] {
      if (far_->pending() >= kSimplePacket) {
        received();
        send({0x04});
      }
    });
    const Announced a = send_cmd('C');
    EXPECT_EQ(a.status, LinkStatus::ok);
    EXPECT_EQ(a.len, 4);
  });
}

// What the exchanges that fail come to; they draw nothing.
TEST_F(LinkTest, ExchangesThatFail) {
  // A length byte of 0 or below (signed) announces nothing.
  for (int announced : {0x00, 0x80, 0xFF}) {
    fresh_program();
    iup::Config cfg;
    cfg.faults.length = static_cast<uint8_t>(announced);
    connect(Transport::kLoopback, cfg);
    Announced a{};
    run_screen("", [&] {
      std::string why;
      ASSERT_TRUE(initport(0, &why));
      a = send_cmd('C');
    });
    EXPECT_EQ(a.status, LinkStatus::bad_length) << announced;
    EXPECT_EQ(a.len, static_cast<signed char>(announced));
  }
  // A length byte the answer never fills: the time-out, buf as it was.
  fresh_program();
  iup::Config cfg;
  cfg.faults.length = 40;  // the device then sends its 4 bytes
  connect(Transport::kLoopback, cfg);
  run_screen("", [&] {
    std::string why;
    ASSERT_TRUE(initport(0, &why));
    const Announced a = send_cmd('C');
    ASSERT_EQ(a.len, 40);
    resp_buf buf;
    buf[0] = 0x5A;
    EXPECT_EQ(get_resp_pkt(a.len, buf), LinkStatus::timeout);
    EXPECT_EQ(buf[0], 0x5A) << "left as it was";
    EXPECT_EQ(com_waiting(), 4) << "what came stays for the message";
  });
  EXPECT_EQ(windows_open(), 1);
  EXPECT_FALSE(log.seen("Command timeout."));
}

TEST_F(LineTest, LengthsOutsideTheBufferTakeNothing) {
  plug();
  with_port([&] {
    resp_buf buf = {};
    for (int len : {0, -5, kMaxResponse + 1, 1000})
      EXPECT_EQ(get_resp_pkt(len, buf), LinkStatus::bad_length) << len;
    EXPECT_TRUE(received().empty()) << "no acknowledge for a response that cannot be";
  });
}

// At the line's pace: nothing of the next command goes out while an answer
// is watched for more bytes, also when more come (the programmer never sees
// a half packet, so a strict one stays in step).
TEST_F(LinkTest, NothingOfTheNextCommandWhileTheAnswerIsWatched) {
  for (bool over_long : {false, true}) {
    fresh_program();
    iup::Config cfg;
    cfg.strict = true;
    if (over_long) {
      cfg.faults.extra = 3;
      cfg.faults.only = "C";
    }
    iup::Device& dev = connect(Transport::kLoopback, cfg, true);
    run_screen("", [&] {
      std::string why;
      ASSERT_TRUE(initport(0, &why));
      Announced a = send_cmd('C');
      ASSERT_EQ(a.status, LinkStatus::ok);
      resp_buf buf;
      EXPECT_EQ(get_resp_pkt(a.len, buf), over_long ? LinkStatus::timeout : LinkStatus::ok);
      EXPECT_FALSE(dev.mid_packet()) << over_long;
      EXPECT_EQ(dev.take_log(), (std::vector<std::string>{"C"}));
      a = send_cmd('V');
      ASSERT_EQ(a.status, LinkStatus::ok) << over_long;
      EXPECT_EQ(dev.take_log(), (std::vector<std::string>{"V"}));
      EXPECT_EQ(get_resp_pkt(a.len, buf), LinkStatus::ok);
      EXPECT_EQ(buf[1], 'V');
    });
  }
}

// A length byte that announces no answer still ends its exchange: the
// acknowledge goes out, and what the programmer sends then is discarded.
TEST_F(LineTest, ALengthByteThatAnnouncesNothingIsAcknowledged) {
  plug();
  with_port([&] {
    far_->on_receive([&] {
      const Bytes got = received();
      if (got.size() == kSimplePacket && got[2] == 'C') send({0x00});
      if (got.size() == kSimplePacket && got[2] == 'A') send({0x00, 0x43, 0xBD, 0xFF});
    });
    const Announced a = send_cmd('C');
    EXPECT_EQ(a.status, LinkStatus::bad_length);
    EXPECT_EQ(com_waiting(), 0) << "the answer after the acknowledge is gone";
    far_->on_receive(nullptr);
  });
}

// Window 31's interior starts at screen (11, 8): the status line is row 11.
TEST_F(LinkTest, StatusTexts) {
  struct Case {
    byte stat;
    std::string line, below;
    int result;
  } cases[] = {
      {0x00, "(iUP-200A) OK, COMPLETED.", "", 0},
      {0x80, "(iUP-201A 16k) OK, COMPLETED.", "", 0},
      {0xC0, "(iUP-201A 32k) OK, COMPLETED.", "", 0},
      {0x85, "ERROR,UNPROGRAMMED ERROR.", "  Prom is not blank.", 1},
      {0x0D, "ERROR,COMPLETED.", "", 0},
      {0x81, "ERROR,PROGRAMMING ERROR.", "  Programmer can not write requested data.", 1},
      {0x84, "ERROR,DEVICE INSTALLED IMPROPERLY.",
       "  Prom is either installedimproperly or not installed.", 1},
      {0xCC, "ERROR,ILLEGAL PARAMETER VALUE.", "", 1},
  };
  for (const Case& c : cases) {
    fresh_program();
    int result = -1;
    run_screen("", [&] {
      ui::open_window(ui::window::kProgrammerStatus);
      ui::w_xy(0, 3);
      ui::w_puts("(iUP-201A 32k) OK, DEVICE INSTALLED IMPROPERLY. xxxxx");  // an earlier status
      result = printstatusbyte(c.stat);
      const StatusLine l = status_line(c.stat);
      EXPECT_EQ(l.model + l.completion,
                c.line.substr(0, l.model.size()) + completion_text(c.stat & 0x0F));
      EXPECT_EQ(l.ok, c.result == 0);
    });
    EXPECT_EQ(result, c.result) << int(c.stat);
    EXPECT_EQ(text_at(11, 11, static_cast<int>(c.line.size()) + 2), c.line + "  ") << int(c.stat);
    if (!c.below.empty()) {
      EXPECT_EQ(text_at(11, 12, static_cast<int>(c.below.size())), c.below) << int(c.stat);
    }
    const pc::Screen& s = pc::screen();
    EXPECT_EQ(s.attr(11, 11), 0x70);
  }
}

}  // namespace
}  // namespace modgen
