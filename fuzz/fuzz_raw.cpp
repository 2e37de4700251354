// The raw data file reader: any file loads without harm, exactly as many
// records as it holds (at most 32), and writing them gives the same bytes.
#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz/common.h"
#include "modgen/datafile.h"
#include "modgen/image.h"

using modgen::Image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in_path = fuzz::scratch_path("in.bin");
  static const std::string out_path = fuzz::scratch_path("out.bin");
  fuzz::put_file(in_path, data, size);

  static Image img, before;
  std::memset(&img, 0x5A, sizeof img);
  img.max_chan = 7;
  img.curmode = 3;
  before = img;
  modgen::DataFileResult r = modgen::read_raw_data(img, in_path);
  if (size == 0) {
    FUZZ_CHECK(!r.ok && r.message.text == modgen::kMsgEmpty);
    FUZZ_CHECK(std::memcmp(&img, &before, sizeof img) == 0);
    return 0;
  }
  const size_t n = std::min<size_t>(size, 512);
  const int records = static_cast<int>((n + 15) / 16);
  FUZZ_CHECK_MSG(r.ok, r.message.text);
  FUZZ_CHECK(r.records == records);
  FUZZ_CHECK(img.max_chan == records - 1);
  FUZZ_CHECK(img.curmode == 3);
  FUZZ_CHECK(std::memcmp(img.bytes(), data, n) == 0);
  FUZZ_CHECK(std::memcmp(img.bytes() + n, before.bytes() + n, modgen::kImageBytes - n) == 0);

  // Saving writes the whole records, the kept tail of a short last one too.
  modgen::DataFileResult w = modgen::write_raw_data(img, out_path);
  FUZZ_CHECK_MSG(w.ok, w.reason);
  FUZZ_CHECK(w.records == records);
  const std::string saved = fuzz::get_file(out_path);
  FUZZ_CHECK(saved.size() == static_cast<size_t>(records) * 16);
  FUZZ_CHECK(std::memcmp(saved.data(), img.bytes(), saved.size()) == 0);
  return 0;
}
