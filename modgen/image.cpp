#include "modgen/image.h"

#include "modgen/freq.h"
namespace modgen {

const char radiotype[8][24] = {
    " HF Ham ( 28- 29 MHz)",
    "VHF Ham ( 50- 54 MHz)",
    "VHF Ham (140-190 MHz)",
    "VHF Ham (222-225 MHz)",
    "UHF Ham (420-450 MHz)",
    "UHF Ham (902-928 MHz)",
    "",
    "",
};

const char syntortype[6][10] = {"SYNTOR/X", "SYNTOR", "", "", "", ""};

x_channel_rec default_record() {
  constexpr uint32_t kDefaultFreq = 1440000;  // 144.0000 MHz
  x_channel_rec r{};
  r.tx_pl = 0xFFFF;  // disabled, auto-select
  r.rx_pl = 0xFFFF;
  r.scan = 0xFFFFFFFFu;  // no mode in the scan list
  r.timer = 0x5F;        // 5 kHz step, time-out 5.00 min
  r.prio2 = 0x80;        // no scan, talkback enabled, priority-2 mode 1
  r.prio1 = 0x60;        // fixed scan mode, carrier and RCS, priority-1 mode 1
  b_encode_freq_x(r, 0, kStep5k, kDefaultFreq);
  b_encode_freq_x(r, 1, kStep5k, kDefaultFreq);
  return r;
}

}  // namespace modgen
