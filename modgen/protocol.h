// The packet protocol of the Intel iUP-200A / iUP-201A programmer.
//
// Host packet: 20h, count, letter, parameters..., checksum low, high; the
// checksum makes count + letter + parameters + checksum sum to 0 mod 65536.
// Every command is one exchange:
//   int len = send_cmd('C');                  // the answer's length byte, or -1
//   if (len != -1) {
//     resp_buf buf;
//     uint8_t st = get_resp_pkt(len, buf);    // sends "A", takes len bytes
//     if (!com().timeout) printstatusbyte(st);
//   }
// Response packet: status, echo of the letter, data..., two trailing bytes.
#pragma once
#include <cstdint>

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

// Send a built packet of each shape.
void sendstr(const byte* s);
void send_pd_str(const byte* s);
void send_ru_str(const byte* s);

// One command out: the response's length byte (1-127), or -1 after a time-out
// or when the length byte could announce no response (0 or below as a signed
// byte: "Bad response from programmer." in window 0, input discarded,
// `timeout` = 1). Input left from an earlier answer is discarded first.
int send_cmd(char ch);
int send_pd_cmd(char ch, byte msb, byte mob, byte lsb, const byte* array);
int send_ru_cmd(char ch, byte msb, byte mob, byte lsb, byte num);
void send_ack();

// Acknowledges and takes the len-byte response into buf, NUL after it; the
// status byte, or FFh on time-out (buf then as it was). A len outside 1-127
// takes nothing and ends like a bad response.
byte get_resp_pkt(int len, byte* buf);

// The status line (row 3 of the programmer status window).
void w_statusbyte(byte stat);
int w_responsebyte(byte stat);  // 0 for success (codes 0, 13-15), 1 for failure
int printstatusbyte(byte stat);

// The text of a completion code (0-15) as the status line shows it.
const char* completion_text(int code);

}  // namespace modgen
