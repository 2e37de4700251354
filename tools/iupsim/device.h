// A simulated Intel iUP-200A / iUP-201A EPROM programmer: the device side of
// the serial packet protocol that modgen speaks. Pure: bytes from the host go
// in through receive(), the bytes the device sends back come out of
// take_output(). No I/O, no clock; the program around it (iupsim, or a test
// port in-process) decides when bytes move and how fast.
//
// The exchange, as the device sees it:
//   host:   20h, count, letter, parameters..., checksum low, checksum high
//   device: one length byte n
//   host:   the acknowledge packet 20 03 41 BC FF
//   device: n bytes: status, echo (the letter), data..., two trailing bytes
// The status byte is the model bits (7-6) and a completion code (3-0). The two
// trailing bytes are the two's complement of the 16-bit sum of the response
// bytes before them, low byte first.
//
// Commands: "C" identification (no data), "V" the selected EPROM type (8-byte
// space-padded name and four zero bytes), "S" step to the next type of the
// list (wrapping), "B" blank check (code 0 blank, 5 not blank), "P" program
// 16 bytes at a 16-byte aligned address, "R" read 1-16 bytes at a 16-byte
// aligned address, "F" finish. A bad checksum is answered with code 2, a bad
// packet shape with code 8, an unknown letter with code 9, an address or
// count outside the EPROM with code 12. A "P" on a type whose name does not
// start with "28" (a UV EPROM) can only clear bits: where the data would need
// a 0 turned back into 1, the cells keep what programming could do and the
// answer is code 1, as a real programmer's verify would fail. "28" types are
// EEPROMs and take the data as it is.
//
// Robust against any byte sequence: a packet never exceeds 2 + 255 bytes, the
// output and log queues are bounded, and a new packet while an answer waits
// for its acknowledge replaces that answer.
//
// Strict (Config::strict), as the protocol's words describe the device and
// nothing more: a packet once begun goes on with the next bytes, however
// long the line was quiet (no half-packet time-out, also across the host's
// closing and opening the line), and a command that comes while an answer
// waits for its acknowledge is out of step: it is logged so ("P 0010
// out-of-step") and refused with code 8, the answer it displaced is gone.
// A host that keeps strictly one command outstanding never sees either.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace iup {

constexpr size_t kEpromSize = 2048;
// Bytes beyond this many unread ones are dropped (the host is not reading).
constexpr size_t kOutputLimit = 4096;
// Log lines beyond this many untaken ones are dropped.
constexpr size_t kLogLimit = 1024;
// A line quiet this long in the middle of a packet: the device drops the
// partial packet (line_idle), as a real one gives up on it too.
constexpr int kHalfPacketMs = 500;

enum class Model : uint8_t {
  kIup200A = 0x00,     // shows as "(iUP-200A) OK, "
  kIup201A16k = 0x80,  // "(iUP-201A 16k) OK, "
  kIup201A32k = 0xC0,  // "(iUP-201A 32k) OK, "
};

// Misbehaviour for tests. The faults silent, code, length, garbage, extra and
// short_data apply to the commands selected by `only`, `skip` and `times`; "A" is never a
// command here (it only releases an answer).
struct Faults {
  bool silent = false;            // take commands, never answer
  std::optional<uint8_t> code;    // completion code 0-15 in every status
  std::optional<uint8_t> length;  // announce this length byte instead
  size_t garbage = 0;             // send this many pseudo-random bytes instead of the answer
  size_t extra = 0;               // send this many bytes (04h) after each response
  size_t short_data = 0;  // answer with this many data bytes fewer (length and checksum to match)
  std::string only;       // command letters the faults apply to; empty: all
  unsigned skip = 0;      // the first `skip` selected commands are answered normally
  unsigned times = 0;     // then at most this many get the fault; 0: no limit
  std::optional<unsigned> hangup;  // answer this many commands, hang up at the next one
};

struct Config {
  Model model = Model::kIup200A;
  // EPROM type names, up to 8 printable characters each; "S" steps through
  // them in this order, the first is selected at power-on.
  std::vector<std::string> types = {"2732", "2716", "2816"};
  Faults faults;
  bool strict = false;
  // EPROM cells whose bit stays as it is, whatever is programmed (a faulty
  // cell): the address (0-2047) and the bit (0-7).
  struct StuckBit {
    uint16_t address;
    uint8_t bit;
  };
  std::vector<StuckBit> stuck;
};

// Whether a type name is acceptable for Config::types.
bool valid_type_name(const std::string& name);

class Device {
 public:
  // An empty or invalid type list falls back to the default list.
  explicit Device(Config config = {});

  // Bytes from the host.
  void receive(const uint8_t* data, size_t n);
  // Everything the device has to send since the last call.
  std::vector<uint8_t> take_output();
  // The line was quiet in the middle of a packet for longer than a forgiving
  // device waits (iupsim: half a second): the partial packet is dropped. A
  // strict device keeps it.
  void line_idle();
  // The host closed the line: what was on its way to the host goes; a
  // forgiving device also drops a partial packet and an unacknowledged answer.
  void reset_link();
  bool strict() const { return config_.strict; }

  // A packet has begun and is not complete (iupsim times the silence).
  bool mid_packet() const { return rx_ != Rx::kStart; }
  // The hang-up fault fired: the device sends nothing more and ignores input.
  bool hung_up() const { return hung_up_; }
  // One line per command received: the letter, and for "P" and "R" the
  // address as four (or more) hexadecimal digits ("P 00F0"); packets the
  // device refused end with " checksum-error" or " format-error".
  std::vector<std::string> take_log();
  // Number of "F" commands carried out; iupsim saves the EPROM after each.
  unsigned finishes() const { return finishes_; }
  unsigned commands() const { return commands_; }

  std::array<uint8_t, kEpromSize>& eprom() { return eprom_; }
  const std::array<uint8_t, kEpromSize>& eprom() const { return eprom_; }
  // The selected type as "V" reports it: 8 characters, space-padded.
  std::string selected_type() const;

 private:
  void handle_packet();
  void answer(uint8_t letter, uint8_t code, const std::vector<uint8_t>& data, bool fault);
  void release_answer();
  bool fault_applies(uint8_t letter);
  uint8_t stuck_mask(size_t address) const;  // the stuck bits of a cell
  void emit(uint8_t b);
  void log(std::string line);
  uint8_t next_garbage();

  Config config_;
  std::array<uint8_t, kEpromSize> eprom_;
  size_t selected_ = 0;

  // Packet parser: waiting for 20h, then the count, then `count` bytes.
  enum class Rx { kStart, kCount, kBody } rx_ = Rx::kStart;
  uint8_t count_ = 0;
  std::array<uint8_t, 255> body_{};
  size_t got_ = 0;

  std::vector<uint8_t> pending_;  // the answer that waits for "A"
  bool have_pending_ = false;
  size_t pending_extra_ = 0;

  std::vector<uint8_t> out_;
  std::vector<std::string> log_;
  unsigned finishes_ = 0;
  unsigned commands_ = 0;
  unsigned selected_commands_ = 0;  // commands the fault filter matched
  bool hung_up_ = false;
  uint32_t rng_ = 0x2F6E2B1u;
};

}  // namespace iup
