// The Intel HEX reader: any file is read without harm, and whatever it loads
// survives being written and read again unchanged.
#include <cstring>
#include <string>

#include "fuzz/common.h"
#include "modgen/datafile.h"
#include "modgen/image.h"

using modgen::Image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in_path = fuzz::scratch_path("in.hex");
  static const std::string out_path = fuzz::scratch_path("out.hex");
  fuzz::put_file(in_path, data, size);

  // The mode count only steers the writer; the reader never changes it. Values
  // past 31 are clamped by the writer, so try a few of them too.
  const uint16_t max_chan = static_cast<uint16_t>(size % 40);
  static Image first, again;
  std::memset(&first, 0, sizeof first);
  first.max_chan = max_chan;
  modgen::DataFileResult r = modgen::read_hex_data(first, in_path);
  FUZZ_CHECK(first.max_chan == max_chan);
  FUZZ_CHECK(r.records >= 0 && r.records <= static_cast<int>(size));
  FUZZ_CHECK(r.ok == r.message.text.empty());
  if (!r.ok) {
    const std::string& m = r.message.text;
    FUZZ_CHECK_MSG(m == modgen::kMsgBadHeader || m == modgen::kMsgChecksum || m == modgen::kMsgRange ||
                       m == modgen::kMsgType || m == modgen::kMsgOpenRead,
                   m);
  }

  // Write what was loaded, read it into an image that holds other bytes, and
  // compare: every written mode must come back exactly, nothing else may change.
  const std::string text = modgen::intel_hex_text(first);
  const int modes = (max_chan > 31 ? 31 : max_chan) + 1;
  FUZZ_CHECK(text.size() == static_cast<size_t>(modes) * 45 + 13);
  fuzz::put_file(out_path, text.data(), text.size());
  std::memset(&again, 0xA5, sizeof again);
  again.max_chan = max_chan;
  modgen::DataFileResult r2 = modgen::read_hex_data(again, out_path);
  FUZZ_CHECK_MSG(r2.ok, r2.message.text);
  FUZZ_CHECK(r2.records == modes);
  const size_t n = static_cast<size_t>(modes) * 16;
  FUZZ_CHECK(std::memcmp(first.bytes(), again.bytes(), n) == 0);
  for (size_t i = n; i < modgen::kImageBytes; ++i) FUZZ_CHECK(again.bytes()[i] == 0xA5);
  return 0;
}
