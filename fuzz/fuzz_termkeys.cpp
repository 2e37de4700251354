// The terminal input parser: any byte string is decoded to keys without
// harm, every call makes progress, and the keys do not depend on how the
// bytes were split across reads (a terminal delivers them in any chunks as
// long as no Escape delay passes in between).
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/common.h"
#include "pc/termkeys.h"

namespace {

using pc::KeyParse;

// What the decoding produced: a key, or the count of bytes dropped.
struct Event {
  bool key;
  pc::Key k;
  size_t dropped;
  bool operator==(const Event&) const = default;
};

// Decodes as the terminal does: the bytes arrive in pieces of `chunk`
// bytes (0: all at once); an unfinished key waits for the next piece and is
// decided (final) once nothing more comes.
std::vector<Event> decode(std::string_view all, size_t chunk) {
  std::vector<Event> out;
  std::string buf;
  size_t fed = 0;
  auto feed = [&] {
    size_t n = chunk == 0 ? all.size() - fed : std::min(chunk, all.size() - fed);
    buf.append(all.substr(fed, n));
    fed += n;
  };
  feed();
  for (;;) {
    if (buf.empty()) {
      if (fed == all.size()) break;
      feed();
      continue;
    }
    const bool final = fed == all.size();
    KeyParse r = pc::parse_key(buf, false);
    if (r.kind == KeyParse::Kind::NeedMore) {
      FUZZ_CHECK(r.used == 0);
      if (!final) {
        feed();
        continue;
      }
      r = pc::parse_key(buf, true);
      FUZZ_CHECK(r.kind != KeyParse::Kind::NeedMore);
    }
    FUZZ_CHECK(r.used > 0 && r.used <= buf.size());
    if (r.kind == KeyParse::Kind::Key)
      out.push_back({true, r.key, 0});
    else if (!out.empty() && !out.back().key)
      out.back().dropped += r.used;  // consecutive drops count as one run
    else
      out.push_back({false, {}, r.used});
    buf.erase(0, r.used);
  }
  return out;
}

// The parser gives up on a sequence that runs past 64 bytes without its final
// byte; how much of such a sequence one read holds then changes what is
// dropped, so the split test leaves inputs alone that contain one.
bool has_overlong_sequence(std::string_view in) {
  for (size_t i = 0; i + 1 < in.size(); ++i) {
    if (in[i] != '\x1b' || (in[i + 1] != '[' && in[i + 1] != 'O')) continue;
    size_t j = i + 2;
    while (j < in.size() && in[j] >= 0x20 && in[j] <= 0x3F) ++j;
    if (j - i > 60) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string_view in(reinterpret_cast<const char*>(data), size);

  // With `final` set the parser decides at once, whatever the input.
  if (!in.empty()) {
    KeyParse f = pc::parse_key(in, true);
    FUZZ_CHECK(f.kind != KeyParse::Kind::NeedMore);
    FUZZ_CHECK(f.used > 0 && f.used <= in.size());
  }

  const std::vector<Event> whole = decode(in, 0);
  if (has_overlong_sequence(in)) return 0;
  // Reads of one byte, and of a size the input picks.
  const size_t odd = size ? 1 + data[0] % 7 : 1;
  FUZZ_CHECK(decode(in, 1) == whole);
  FUZZ_CHECK(decode(in, odd) == whole);
  return 0;
}
