// convert of random bytes, read as each format in turn (the first byte says
// which), to every format, in the core and through the command line's "-":
// - a module converted to another container keeps its bytes (the target
//   pads with FFh), or is refused without --truncate for bytes it cannot hold;
// - whatever is written reads back, and writing that again gives the same
//   bytes;
// - `codeplug convert - - --to F` gives the core's bytes and status.
#include <cstdio>
#include <string>
#include <vector>

#include "codeplug/cli.h"
#include "codeplug/core.h"
#include "fuzz/common.h"

using codeplug::Format;

namespace {

std::vector<uint8_t> through_cli(const std::vector<uint8_t>& in, Format to, const codeplug::Options& o,
                                 int& status) {
  std::FILE* fin = std::tmpfile();
  std::FILE* fout = std::tmpfile();
  std::FILE* ferr = std::tmpfile();
  FUZZ_CHECK(fin && fout && ferr);
  std::fwrite(in.data(), 1, in.size(), fin);
  std::rewind(fin);
  std::vector<std::string> args = {"convert", "-", "-", "--to", codeplug::format_name(to)};
  if (o.from) args.insert(args.end(), {"--from", codeplug::format_name(*o.from)});
  if (o.skip_bad) args.push_back("--skip-bad");
  if (o.translate) args.push_back("--translate");
  if (o.truncate) args.push_back("--truncate");
  status = codeplug::run(args, fin, fout, ferr);
  std::vector<uint8_t> out;
  std::rewind(fout);
  int c;
  while ((c = std::fgetc(fout)) != EOF) out.push_back(static_cast<uint8_t>(c));
  std::fclose(fin);
  std::fclose(fout);
  std::fclose(ferr);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader in{data, size};
  const Format from = codeplug::kFormats[in.byte() % 6];
  const uint8_t flags = in.byte();
  codeplug::Options o;
  o.from = from;
  o.skip_bad = flags & 1;
  o.translate = flags & 2;
  o.truncate = flags & 4;
  const std::vector<uint8_t> bytes(in.p, in.p + in.n);
  codeplug::Input input;
  codeplug::Result r = codeplug::read_input("-", bytes, o, input);
  if (!r.ok) {
    FUZZ_CHECK_MSG(r.error.rfind("-: ", 0) == 0, r.error);
    return 0;
  }
  for (Format to : codeplug::kFormats) {
    std::vector<uint8_t> first;
    codeplug::Result w = codeplug::convert(input, to, "out", o, first);
    int status = -1;
    const std::vector<uint8_t> cli = through_cli(bytes, to, o, status);
    FUZZ_CHECK_MSG(status == (w.ok ? 0 : 1), std::to_string(status));
    if (!w.ok) {
      FUZZ_CHECK(first.empty());
      continue;
    }
    FUZZ_CHECK(cli == first);
    codeplug::Options again;
    again.from = to;
    again.layout = codeplug::layout_of(to, std::nullopt) == input.module.layout
                       ? std::nullopt
                       : std::optional{input.module.layout};
    codeplug::Input back;
    const codeplug::Result rb = codeplug::read_input("out", first, again, back);
    FUZZ_CHECK_MSG(rb.ok, std::string(codeplug::format_name(to)) + ": " + rb.error);
    if (input.is_module() && back.is_module() && !o.translate) {
      const std::vector<uint8_t> a = input.module.image(), b = back.module.image();
      if (o.truncate)
        FUZZ_CHECK(
            std::equal(b.begin(), b.begin() + static_cast<long>(codeplug::capacity(to)), a.begin()));
      else
        FUZZ_CHECK_MSG(a == b, std::string("bytes changed: ") + codeplug::format_name(from) + " -> " +
                                   codeplug::format_name(to));
    }
    std::vector<uint8_t> second;
    codeplug::Options keep = again;
    codeplug::Result w2 = codeplug::convert(back, to, "out", keep, second);
    FUZZ_CHECK_MSG(w2.ok, w2.error);
    if (to != Format::Csv)
      FUZZ_CHECK_MSG(first == second, std::string("not stable: ") + codeplug::format_name(to));
  }
  return 0;
}
