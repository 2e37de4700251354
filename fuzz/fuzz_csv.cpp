// The CHIRP CSV reader: any text is read without harm; a failure names its
// row and takes nothing; what it reads is written and read back unchanged.
#include <string>
#include <string_view>

#include "codeplug/csv.h"
#include "fuzz/common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool skip_bad = size > 0 && (data[0] & 1);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  codeplug::Plug p;
  p.modes[0].used = true;
  p.modes[0].rx_hz = 1;
  codeplug::CsvRead r = codeplug::plug_from_csv(text, skip_bad, p);
  if (!r.ok) {
    FUZZ_CHECK_MSG(r.error.rfind("row ", 0) == 0, r.error);
    FUZZ_CHECK_MSG(p.modes[0].rx_hz == 1, "a failed read changed the modes");
    return 0;
  }
  for (const auto& s : r.skipped) FUZZ_CHECK_MSG(s.rfind("row ", 0) == 0, s);
  const std::string csv = codeplug::plug_to_csv(p);
  codeplug::Plug back;
  codeplug::CsvRead r2 = codeplug::plug_from_csv(csv, false, back);
  FUZZ_CHECK_MSG(r2.ok, r2.error + "\n" + csv);
  FUZZ_CHECK_MSG(codeplug::compare(p, back).empty(), csv);
  for (int i = 0; i < codeplug::kModes; ++i) {
    FUZZ_CHECK(back.modes[static_cast<size_t>(i)].name == p.modes[static_cast<size_t>(i)].name);
    FUZZ_CHECK(back.modes[static_cast<size_t>(i)].comment == p.modes[static_cast<size_t>(i)].comment);
  }
  return 0;
}
