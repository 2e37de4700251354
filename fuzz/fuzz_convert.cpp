// convert of random bytes, read as each format in turn (the first byte says
// which): reading never harms, and whatever was read is written to every
// format; reading that output and writing it again gives the same bytes
// (for 2bi, the same values).
#include <string>
#include <vector>

#include "codeplug/formats.h"
#include "fuzz/common.h"

using codeplug::Format;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader in{data, size};
  const Format from = codeplug::kFormats[in.byte() % 6];
  const int modes = in.byte() % 34;  // 0: the modes in use; 33 is past the limit
  static const std::string path = fuzz::scratch_path("in");
  const std::vector<uint8_t> bytes(in.p, in.p + in.n);
  fuzz::put_file(path, bytes.data(), bytes.size());  // HEX is read from the file
  codeplug::ReadOptions opt;
  opt.from = from;
  opt.skip_bad = modes & 1;
  codeplug::Plug p;
  codeplug::Outcome o = codeplug::read_plug_bytes(path, bytes, opt, p);
  if (!o.ok) {
    FUZZ_CHECK_MSG(o.error.rfind(path + ": ", 0) == 0, o.error);
    return 0;
  }
  static const std::string out = fuzz::scratch_path("out");
  for (Format to : codeplug::kFormats) {
    std::vector<uint8_t> first, second;
    codeplug::Outcome w = codeplug::encode_plug(p, to, modes, out, first);
    if (!w.ok) {
      FUZZ_CHECK_MSG(w.error.rfind(out + ": mode ", 0) == 0, w.error);
      continue;
    }
    if (to == Format::Raw) FUZZ_CHECK(first.size() % 16 == 0 && first.size() >= 16 && first.size() <= 512);
    if (to == Format::Image) FUZZ_CHECK(first.size() == 2048);
    if (to == Format::Bi2) FUZZ_CHECK(first.size() == 513 && first.back() == 0);
    fuzz::put_file(out, first.data(), first.size());
    codeplug::ReadOptions again;
    again.from = to;
    codeplug::Plug q;
    codeplug::Outcome r = codeplug::read_plug_bytes(out, first, again, q);
    FUZZ_CHECK_MSG(r.ok, std::string(codeplug::format_name(to)) + ": " + r.error);
    codeplug::Outcome w2 = codeplug::encode_plug(q, to, modes, out, second);
    FUZZ_CHECK_MSG(w2.ok, w2.error);
    if (to == Format::Bi2) {
      // plugedit splits a frequency off the 5 kHz raster by its residue rule
      // and the one it lands on by another bit pattern of the same divide
      // number: the second file holds the same values, not always the same
      // bits.
      codeplug::Plug q2;
      FUZZ_CHECK(codeplug::read_plug_bytes(out, second, again, q2).ok);
      FUZZ_CHECK_MSG(codeplug::compare(q, q2).empty(), "2bi values not stable");
    } else if (to == Format::Csv && first != second) {
      // Unused modes between others close up when a CSV file is read: from
      // then on the file stays as it is.
      fuzz::put_file(out, second.data(), second.size());
      codeplug::Plug q2;
      FUZZ_CHECK(codeplug::read_plug_bytes(out, second, again, q2).ok);
      std::vector<uint8_t> third;
      FUZZ_CHECK(codeplug::encode_plug(q2, to, modes, out, third).ok);
      FUZZ_CHECK_MSG(second == third, "csv not stable");
    } else {
      FUZZ_CHECK_MSG(first == second, std::string("not stable: ") + codeplug::format_name(to));
    }
  }
  return 0;
}
