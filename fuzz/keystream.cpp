#include "fuzz/keystream.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "fuzz/common.h"
#include "pc/clock.h"
#include "pc/testing/headless.h"
#include "pc/screen.h"

namespace fuzz {
namespace {

std::vector<pc::Key> named_keys() {
  using pc::BaseKey;
  std::vector<pc::Key> k;
  for (BaseKey b : {BaseKey::Enter, BaseKey::Escape, BaseKey::Tab, BaseKey::Backspace, BaseKey::Up,
                    BaseKey::Down, BaseKey::Left, BaseKey::Right, BaseKey::Home, BaseKey::End,
                    BaseKey::PgUp, BaseKey::PgDn, BaseKey::Ins, BaseKey::Del})
    k.push_back(pc::bios_key(b));
  k.push_back(pc::bios_key(BaseKey::Tab, pc::kShift));
  for (unsigned mods : {0u, unsigned{pc::kShift}, unsigned{pc::kCtrl}, unsigned{pc::kAlt}})
    for (int f = 0; f < 10; ++f)
      k.push_back(pc::bios_key(static_cast<BaseKey>(static_cast<int>(BaseKey::F1) + f), mods));
  k.push_back(pc::bios_key(BaseKey::F11));
  k.push_back(pc::bios_key(BaseKey::F12));
  for (BaseKey b : {BaseKey::Left, BaseKey::Right, BaseKey::Home, BaseKey::End, BaseKey::PgUp,
                    BaseKey::PgDn, BaseKey::Up, BaseKey::Down})
    k.push_back(pc::bios_key(b, pc::kCtrl));
  for (char c : std::string("aeqxyn")) {  // a few Ctrl letters (Ctrl-C is the break)
    k.push_back(pc::Key{static_cast<uint8_t>(c - 'a' + 1), pc::scan_of_char(static_cast<uint8_t>(c))});
  }
  for (char c : std::string("qwertyuiopasdfghjklzxcvbnm1234567890"))
    if (auto a = pc::alt_char_key(static_cast<uint8_t>(c))) k.push_back(*a);
  k.push_back(pc::kBreakKey);
  return k;
}

const std::vector<pc::Key>& named() {
  static const std::vector<pc::Key> k = named_keys();
  return k;
}

// Digits, the characters of numbers and both cases of the letters come up
// most; then the other printable characters but the path separators, and
// two of code page 437's.
const std::string& typed() {
  static const std::string t =
      "0123456789 .+-0123456789.YNyn"
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
      "!\"#$%&'()*,:;<=>?@[]^_`{|}~\x82\xE6";
  return t;
}

// Thresholds of the spin guard: far beyond what any finite operation does.
constexpr uint64_t kMaxPollsWithoutKey = 2'000'000;
// Once the keys are used up, a program that waits with a time-out again and
// again has nothing more to do: after this much machine time the run ends.
constexpr uint64_t kMaxIdleMs = 3'600'000;

}  // namespace

pc::Key key_of_byte(uint8_t b) {
  const auto& n = named();
  if (b < 0x80) return n[b % n.size()];
  const auto& t = typed();
  return pc::char_key(static_cast<uint8_t>(t[(b - 0x80) % t.size()]));
}

KeyInput parse_input(const uint8_t* data, size_t n) {
  KeyInput in;
  if (n == 0) return in;
  if (data[0] == '!' && n >= 2) {
    in.setup = data[1];
    try {
      const std::string script(reinterpret_cast<const char*>(data + 2), n - 2);
      for (const pc::Key& k : pc::parse_key_script(script)) {
        if (k.ch == '/' || k.ch == '\\') continue;
        if (in.keys.size() == kMaxKeys) break;
        in.keys.push_back(k);
      }
    } catch (const std::invalid_argument&) {
      in.keys.clear();
    }
    return in;
  }
  in.setup = data[0];
  const size_t keys = n - 1 < kMaxKeys ? n - 1 : kMaxKeys;
  in.keys.reserve(keys);
  for (size_t i = 0; i < keys; ++i) in.keys.push_back(key_of_byte(data[1 + i]));
  return in;
}

std::optional<pc::Key> KeyStreamConsole::wait_key(int timeout_ms) {
  if (check_) check_();
  if (++polls_ > kMaxPollsWithoutKey)
    fail(__FILE__, __LINE__, "the program polls for keys without end and takes none");
  if (pos_ >= keys_.size()) {
    if (timeout_ms == 0) return std::nullopt;
    if (timeout_ms > 0) {
      idle_ms_ += static_cast<uint64_t>(timeout_ms);
      if (idle_ms_ > kMaxIdleMs) throw pc::ScriptEnded{};
      pc::clock().sleep_ms(timeout_ms);
      return std::nullopt;
    }
    throw pc::ScriptEnded{};
  }
  const pc::Key k = keys_[pos_];
  if (k == pc::kBreakKey || (k.ch == 0x03 && k.scan == 0x2E)) {
    ++pos_;
    polls_ = 0;
    pc::raise_break();
    return std::nullopt;
  }
  return k;
}

void KeyStreamConsole::take_key() {
  if (pos_ < keys_.size()) ++pos_;
  polls_ = 0;
  idle_ms_ = 0;
}

void show_run(int status, const KeyStreamConsole& con) {
  if (!std::getenv("FUZZ_SHOW")) return;
  std::fprintf(stderr, "status %d, %zu keys taken\n%s", status, con.keys_taken(),
               pc::screen().text().c_str());
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(scratch_dir(), ec))
    std::fprintf(stderr, "file %s\n", e.path().filename().c_str());
  if (!pc::dos_output().empty()) std::fprintf(stderr, "DOS: %s\n", pc::dos_output().c_str());
}

KeyStreamConsole& install_key_stream(std::vector<pc::Key> keys, std::function<void()> check, int mode) {
  pc::install_headless(mode);
  auto c = std::make_unique<KeyStreamConsole>(std::move(keys), std::move(check), mode);
  KeyStreamConsole& ref = *c;
  pc::set_console(std::move(c));
  return ref;
}

}  // namespace fuzz
