// The packet protocol of the Intel iUP-200A / iUP-201A programmer.
//
// Host packet: 20h, count, letter, parameters..., checksum low, high; the
// checksum makes count + letter + parameters + checksum sum to 0 mod 65536.
// Every command is one exchange:
//   Announced a = send_cmd('C');               // the answer's length byte
//   resp_buf buf;
//   if (a.status == LinkStatus::ok &&
//       get_resp_pkt(a.len, buf) == LinkStatus::ok)  // sends "A", takes len bytes
//     status_line(buf[0]);                           // what the status line shows
// Response packet: status, echo of the letter, data..., two trailing bytes.
//
// Strictly one command outstanding: a packet goes out whole, and only once
// the exchange before it has ended (answered, failed or given up on) as the
// programmer sees it: every length byte is acknowledged, whatever it says.
// Nothing here shows anything: the statuses say what happened, and the
// programmer operations (eprom.cpp) report it.
#pragma once
#include <cstdint>
#include <string>

#include "modgen/com_driver.h"

namespace modgen {

using byte = uint8_t;

constexpr int kSimplePacket = 5;
constexpr int kProgramPacket = 24;
constexpr int kReadPacket = 9;
// The longest response a signed length byte can announce, and its NUL.
constexpr int kMaxResponse = 127;
using resp_buf = byte[kMaxResponse + 1];

// The programmer models by the status byte they answer with.
struct ProgrammerModel {
  byte status;
  const char* name;    // "iUP-200A", "iUP-201A"
  const char* memory;  // the 201A's RAM size, "16k" or "32k"; "" for the 200A
};
// The model whose status byte this is, or nullptr for none of them.
const ProgrammerModel* programmer_model(byte stat);

// Builds the packet of a command letter with its parameters into dest (which
// must hold nparams + 5 bytes); returns its length.
int build_packet(byte* dest, char letter, const byte* params, int nparams);

// The three packet shapes; dest must hold the packet's length.
void gencmd(byte* dest, const char* cmd);
void gen_pd_cmd(byte* dest, const char* cmd, byte lsb, byte mob, byte msb, const byte* array);
void gen_ru_cmd(byte* dest, const char* cmd, byte lsb, byte mob, byte msb, byte num);

// A built packet of any of the shapes, as a value.
struct Packet {
  byte bytes[kProgramPacket] = {};
  int size = 0;
  bool operator==(const Packet& o) const;
};
Packet cmd_packet(char ch);
Packet pd_packet(char ch, byte msb, byte mob, byte lsb, const byte* array);
Packet ru_packet(char ch, byte msb, byte mob, byte lsb, byte num);

// Sends a built simple command packet.
void sendstr(const byte* s);

// The length byte that answers a command: ok with len 1-127, or timeout
// (none came), bad_length (0 or below as a signed byte: it announces no
// answer; len is that value), lost or brk.
struct Announced {
  LinkStatus status;
  int len;
};

// One command out and the length byte of its answer. Input left from an
// earlier, irregular answer is discarded first. A length byte that announces
// no answer (bad_length) is acknowledged all the same, and what the
// programmer sends then is discarded: its exchange is over.
Announced send_cmd(char ch);
Announced send_pd_cmd(char ch, byte msb, byte mob, byte lsb, const byte* array);
Announced send_ru_cmd(char ch, byte msb, byte mob, byte lsb, byte num);
Announced send_packet(const Packet& p);
void send_ack();

// Acknowledges and takes the len-byte response into buf, NUL after it: ok
// (the status byte is buf[0]), or timeout when the len bytes did not come or
// more came (buf then as it was), lost or brk. A len outside 1-127 takes
// nothing: bad_length.
//
// The answer counts only once the line has stayed quiet after it for a
// while (answer_guard_ms), so that an over-long one is not accepted. Nothing
// of the next command goes out meanwhile.
LinkStatus get_resp_pkt(int len, byte* buf);

// Forgets every exchange before: the start of a programmer operation.
void reset_protocol();

// The text of a completion code (0-15) as the status line shows it.
const char* completion_text(int code);

// A status byte as the status line shows it: the model part, directly
// followed by the completion part (whose newline ends the line; a second
// line follows for some codes).
struct StatusLine {
  byte stat = 0;
  std::string model;       // "(iUP-200A) OK, ", "(iUP-201A 16k) OK, ", ... or "ERROR,"
  std::string completion;  // completion_text of the code
  bool ok = true;          // codes 0 and 13-15 count as success
};
StatusLine status_line(byte stat);

}  // namespace modgen
