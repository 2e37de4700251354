// The simulated programmer's packet parser: any bytes from the host, any
// fault setting, any order of idle lines and hang-ups leave its queues
// bounded, and a UV EPROM type never gets a 0 bit turned back into 1.
#include <array>
#include <string>

#include "fuzz/common.h"
#include "tools/iupsim/device.h"

namespace {

using fuzz::Reader;

bool eeprom_type(const std::string& name) { return name.rfind("28", 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  iup::Config cfg;
  const uint8_t sel = in.byte();
  const iup::Model models[] = {iup::Model::kIup200A, iup::Model::kIup201A16k, iup::Model::kIup201A32k};
  cfg.model = models[sel % 3];
  if (sel & 0x04) cfg.types = {"2716", "2816", "27C16"};
  if (sel & 0x08) cfg.types = {"", "bad\x01"};  // invalid: the default list
  const uint8_t fsel = in.byte();
  iup::Faults& f = cfg.faults;
  if (fsel & 0x01) f.silent = true;
  if (fsel & 0x02) f.code = in.byte() & 0x0F;
  if (fsel & 0x04) f.length = in.byte();
  if (fsel & 0x08) f.garbage = in.byte() * 20u;
  if (fsel & 0x10) f.extra = in.byte() * 20u;
  if (fsel & 0x20) f.only = std::string(1, static_cast<char>(in.byte()));
  if (fsel & 0x40) f.skip = in.byte() % 8, f.times = in.byte() % 4;
  if (fsel & 0x80) f.hangup = in.byte() % 16;

  iup::Device dev(cfg);
  std::array<uint8_t, iup::kEpromSize> before = dev.eprom();
  while (in.n > 0) {
    const uint8_t op = in.byte();
    if (op < 0xF0) {
      // One host byte at a time: a packet is carried out on the type that was
      // selected before its last byte.
      const bool uv = !eeprom_type(dev.selected_type());
      const unsigned commands = dev.commands();
      dev.receive(&op, 1);
      if (dev.commands() != commands) {
        if (uv) {
          for (size_t i = 0; i < iup::kEpromSize; ++i) FUZZ_CHECK((dev.eprom()[i] & ~before[i]) == 0);
        }
        before = dev.eprom();
      }
      continue;
    }
    switch (op & 0x07) {
      case 0:
        dev.line_idle();
        FUZZ_CHECK(!dev.mid_packet());
        break;
      case 1:
        dev.reset_link();
        FUZZ_CHECK(dev.take_output().empty());
        break;
      case 2: FUZZ_CHECK(dev.take_output().size() <= iup::kOutputLimit); break;
      case 3: FUZZ_CHECK(dev.take_log().size() <= iup::kLogLimit); break;
      default: {
        // A burst of the byte that follows, as a host that floods the line.
        const uint8_t b = in.byte();
        std::array<uint8_t, 300> burst;
        burst.fill(b);
        dev.receive(burst.data(), burst.size());
        before = dev.eprom();
        break;
      }
    }
  }
  FUZZ_CHECK(dev.take_output().size() <= iup::kOutputLimit);
  FUZZ_CHECK(dev.take_log().size() <= iup::kLogLimit);
  FUZZ_CHECK(dev.selected_type().size() == 8);
  return 0;
}
