// plugedit's file load followed by decode, as F3 runs them: any file loads
// without harm into the image byte for byte (at most 512 bytes, the rest
// "FF"), decoding gives a channel table whose every field is in range, that
// table encodes again without a trapped error, and encoding and decoding
// reach a fixed point after one round.
#include <algorithm>
#include <string>

#include "fuzz/common.h"
#include "fuzz/keystream.h"
#include "fuzz/plugedit_checks.h"
#include "pc/console.h"
#include "pc/keys.h"
#include "pc/printer.h"
#include "plugedit/app.h"
#include "plugedit/channels.h"
#include "plugedit/codec.h"
#include "plugedit/plug_data.h"
#include "plugedit/state.h"

namespace checks = fuzz::plugedit_checks;
using plugedit::ChannelTable;
using plugedit::Image;

namespace {

std::string hex2(uint8_t v) {
  static const char d[] = "0123456789ABCDEF";
  return {d[v >> 4], d[v & 15]};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  fuzz::clear_scratch();
  fuzz::InScratch in_scratch;
  fuzz::put_file("PROM.2BI", data, size);  // the name the load dialog offers

  // F3 closes the title window and loads; Enter takes the offered name. The
  // channel editor then waits, and the keys have run out.
  const pc::Key f3 = pc::bios_key(pc::BaseKey::F3), enter = pc::bios_key(pc::BaseKey::Enter);
  fuzz::KeyStreamConsole& con = fuzz::install_key_stream({f3, enter}, checks::check_state);
  plugedit::reset_program();
  pc::reset_printers();
  const int status = pc::run_program(plugedit::run);
  fuzz::show_run(status, con);
  FUZZ_CHECK_MSG(status == pc::kScriptEndedStatus, std::to_string(status));
  FUZZ_CHECK(con.keys_taken() == 2);

  const Image& image = plugedit::plug_data().image;
  const size_t n = std::min<size_t>(size, plugedit::kImageCells);
  for (size_t j = 0; j < static_cast<size_t>(plugedit::kImageCells); ++j) {
    const std::string want = j < n ? hex2(data[j]) : "FF";
    FUZZ_CHECK_MSG(image.cell(static_cast<int>(j) + 1) == want, "cell " + std::to_string(j + 1));
  }
  checks::check_state();
  FUZZ_CHECK(plugedit::state().current_channel == 1);
  // 16-bit words at the 6.25 kHz reference stay well inside 0-615 MHz.
  for (int c = 1; c <= plugedit::kChannels; ++c) {
    const plugedit::Channel& ch = plugedit::plug_data().table[c];
    FUZZ_CHECK(ch.XmtFreq.units < 6'150'000 && ch.RcvFreq.units < 6'150'000);
  }

  // Encoding what decoding made is never trapped. One encode and decode may
  // lose what the image format or the editor cannot hold (empty channels,
  // tones switched off, off-raster frequencies, squelch and talkback); after
  // that the table must be a fixed point: encoding it and decoding the result
  // gives every channel with frequencies that have a synthesizer word back
  // exactly.
  auto round_trip = [](ChannelTable t) {
    Image img;
    FUZZ_CHECK(plugedit::encode(t, img) == 0);
    ChannelTable back;
    Image unused;
    plugedit::table_reset(back, unused);
    plugedit::decode(img, back);
    return back;
  };
  const ChannelTable once = round_trip(plugedit::plug_data().table);
  const ChannelTable twice = round_trip(once);
  for (int c = 1; c <= plugedit::kChannels; ++c) {
    checks::check_channel(c, once[c]);
    // An empty channel (no receive frequency) keeps only its transmit
    // frequency in the image: the rest of it is not data. A frequency that a
    // synthesizer word decodes to but that has no word of its own (below
    // about 60 MHz) is written as none.
    if (once[c].RcvFreq.units == 0 || !plugedit::split_receive(once[c].RcvFreq).found) continue;
    if (once[c].XmtFreq.units != 0 && !plugedit::split_frequency(once[c].XmtFreq).found) continue;
    FUZZ_CHECK_MSG(twice[c] == once[c], "channel " + std::to_string(c) + "\n  once  " +
                                            checks::describe(once[c]) + "\n  twice " +
                                            checks::describe(twice[c]));
  }
  return 0;
}
