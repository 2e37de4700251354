// The format detector: any bytes under any name give a format or a reason,
// never both, and the format it names reads those bytes without harm.
#include <string>
#include <vector>

#include "codeplug/formats.h"
#include "fuzz/common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"in", "in.csv", "in.hex", "in.bin", "in.2bi", "in.CSV", "in.raw", "x.y"};
  fuzz::Reader in{data, size};
  const std::string path = fuzz::scratch_path(kNames[in.byte() & 7]);
  const std::vector<uint8_t> bytes(in.p, in.p + in.n);
  const codeplug::Detected d = codeplug::detect_format(bytes, path);
  FUZZ_CHECK(d.format.has_value() == d.why.empty());
  if (!d.format) return 0;
  fuzz::put_file(path, bytes.data(), bytes.size());
  codeplug::Plug p;
  codeplug::Format f;
  const codeplug::Outcome o = codeplug::read_plug(path, {}, p, &f);
  FUZZ_CHECK(f == *d.format);
  if (!o.ok) FUZZ_CHECK_MSG(o.error.rfind(path + ": ", 0) == 0, o.error);
  return 0;
}
