// The format detector: any bytes under any name give a format or a reason,
// never both; a name codeplug writes a module under, at that module's size,
// tells the format first; else a CHIRP header is a CSV whatever bytes
// follow, and text (UTF-16 with its byte-order mark too) is never a raw
// module; and the format it names reads those bytes without harm.
#include <string>
#include <vector>

#include "codeplug/core.h"
#include "codeplug/csv.h"
#include "fuzz/common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"in",     "in.csv", "in.hex", "in.bin",
                                       "in.2bi", "in.CSV", "-",      "./-"};
  fuzz::Reader in{data, size};
  const std::string name = kNames[in.byte() & 7];
  const std::vector<uint8_t> bytes(in.p, in.p + in.n);
  const codeplug::Detected d = codeplug::detect_format(bytes, name);
  FUZZ_CHECK(d.format.has_value() == d.why.empty());
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool named = (name == "in.bin" && bytes.size() == codeplug::kImageBytes) ||
                     (name == "in.2bi" && bytes.size() == codeplug::k2biBytes && bytes.back() == 0);
  if (named)
    FUZZ_CHECK(d.format == (name == "in.bin" ? codeplug::Format::Image : codeplug::Format::Bi2));
  if (!named && codeplug::looks_like_csv(text)) FUZZ_CHECK(d.format == codeplug::Format::Csv);
  if (!named && codeplug::utf16_text(bytes).encoding) FUZZ_CHECK(d.format != codeplug::Format::Raw);
  if (!d.format) return 0;
  codeplug::Input input;
  const codeplug::Result r = codeplug::read_input(name, bytes, {}, input);
  // HEX text reaching beyond 01FFh is read as the image-hex it is.
  const bool image_hex = *d.format == codeplug::Format::Hex &&
                         input.format == codeplug::Format::ImageHex &&
                         input.module.bytes.size() > static_cast<size_t>(codeplug::kRawBytes);
  FUZZ_CHECK(input.format == *d.format || image_hex || !r.ok);
  if (!r.ok) FUZZ_CHECK_MSG(r.error.rfind(name + ": ", 0) == 0, r.error);
  return 0;
}
