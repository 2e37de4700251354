// Encoding the channel table into the 512 image cells, and decoding the
// image back into the table.
//
// Pure code: the windows that show progress are drawn by the caller through
// the progress callbacks, and the program state of state.h (current channel,
// escape flag, shared error message) is left to the caller as said below.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "plugedit/channels.h"

namespace plugedit {

// ---------------------------------------------------------------------------
// Encode (F2 before the memory view, F4 before saving).
//
// The callback runs once per channel, n = 1 to 32 in order, before that
// channel's record is written, so that the caller can show which channel is
// being encoded (encode_image in operations.cpp shows it in its "Thinking"
// window). A non-zero result goes to the error trap; the image is complete
// apart from the cells named below.
using EncodeProgress = std::function<void(int channel)>;

// The progress text of one channel: its number, "7", "32".
std::string encode_progress_text(int channel);

// Writes cells 1 to 512 from the table, always with the 5 kHz reference.
// Changes the table in two ways: Ref becomes 5000 for every channel whose
// frequency split found a pair, and P1 and P2 become 0 for every channel
// whose ScanList holds no '0'.
//
// Returns 0, or error::kIllegalFunctionCall when a field outside what the
// editor produces makes a byte that does not fit in 0-255 (a TOT outside
// 0-31, a priority channel far above 32): that cell keeps its old contents
// and encoding goes on with the next byte.
[[nodiscard]] int encode(ChannelTable& table, Image& image, const EncodeProgress& progress = {},
                         Fixed4 band_limit = kBandLimit);

// ---------------------------------------------------------------------------
// Decode (after every successful load, F3).
//
// The callback runs once per channel, n = 1 to 32 in order, after that
// channel has been decoded, with the progress line for it (decode_image in
// operations.cpp prints it in its "Unsorting" window, over the line before,
// so a shorter line leaves the tail of the longer one showing).
//
// `line` is "Channel" + the channel number with its leading space + " " +
// the bit string of the last hexadecimal digit decode converted, e.g.
// "Channel 1 1111". For a programmed channel that is the low digit of
// record byte 3; an empty or unprogrammed channel converts no digit, so
// its line repeats the last string (empty before the first one).
using DecodeProgress = std::function<void(int channel, std::string_view line)>;

// Rebuilds channels 1 to 32 from the image; the image is not touched.
// Expects the table reset to have run (the load does it): channels that are
// skipped keep what they hold. Reads both references per direction:
// 5 kHz or 6.25 kHz.
//   - bytes 11-12 reading "0000" or "FFFF": empty, skipped;
//   - byte 8 reading "00": unprogrammed, only its tone rows are taken;
//   - tone pairs that match no row give row 1;
//   - cells holding other than hexadecimal digits give no bits; the fields
//     they feed come out meaningless but defined, and a scan list built from
//     them is filled up to 32 characters with '1'.
// Exact integer arithmetic throughout: no value of the image can make it
// fail, so there is no result code.
void decode(const Image& image, ChannelTable& table, const DecodeProgress& progress = {});

}  // namespace plugedit
