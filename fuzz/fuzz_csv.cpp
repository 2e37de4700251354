// The CHIRP CSV reader: any text is read without harm; a failure names its
// row and takes nothing; what it reads is written and read back unchanged.
// Opened as the page opens a file, no row the layout cannot hold is among
// the modes, and every row is either a mode or listed with its reason.
#include <string>
#include <string_view>

#include "codeplug/csv.h"
#include "fuzz/common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t flags = size > 0 ? data[0] : 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  codeplug::CsvOptions o;
  o.skip_bad = flags & 1;
  o.headerless = flags & 2;
  o.in_order = flags & 4;
  {
    const codeplug::Layout layout = flags & 8 ? codeplug::Layout::Plugedit : codeplug::Layout::Modgen;
    codeplug::Plug opened;
    const codeplug::CsvOpen op = codeplug::open_csv(text, o, layout, {}, opened);
    if (op.ok) {
      int chosen = 0;
      for (const auto& row : op.rows) {
        FUZZ_CHECK_MSG(row.chosen == row.why.empty(), row.why);
        if (!row.chosen) continue;
        ++chosen;
        FUZZ_CHECK(row.mode >= 1 && row.mode <= codeplug::kModes);
        const codeplug::Mode& m = opened.modes[static_cast<size_t>(row.mode - 1)];
        FUZZ_CHECK(m.used && m.row == row.row);
        FUZZ_CHECK_MSG(codeplug::refusal(m, layout).empty(), codeplug::refusal(m, layout));
      }
      int used = 0;
      for (const auto& m : opened.modes) used += m.used;
      FUZZ_CHECK(used == chosen && chosen <= codeplug::kModes);
    } else {
      FUZZ_CHECK_MSG(op.error.rfind("row ", 0) == 0, op.error);
    }
  }
  codeplug::Plug p;
  p.modes[0].used = true;
  p.modes[0].rx_hz = 1;
  codeplug::CsvRead r = codeplug::plug_from_csv(text, o, p);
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
