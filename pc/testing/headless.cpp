#include "pc/testing/headless.h"

#include <stdexcept>

namespace pc {

void HeadlessConsole::present(const Screen&) { ++presents_; }

std::optional<Key> HeadlessConsole::wait_key(int timeout_ms) {
  if (keys_.empty()) {
    if (timeout_ms == 0) return std::nullopt;
    if (timeout_ms > 0) {
      clock().sleep_ms(timeout_ms);
      return std::nullopt;
    }
    throw ScriptEnded{};
  }
  Key k = keys_.front();
  // Ctrl-Break and Ctrl-C are the break, as SIGINT is on the terminal.
  if (k == kBreakKey || (k.ch == 0x03 && k.scan == 0x2E)) {
    keys_.pop_front();
    raise_break();
    return std::nullopt;
  }
  return k;
}

void HeadlessConsole::take_key() {
  if (!keys_.empty()) keys_.pop_front();
}

void HeadlessConsole::type(const std::string& script) {
  for (const Key& k : parse_key_script(script)) keys_.push_back(k);
}

std::deque<Key> parse_key_script(const std::string& script) {
  std::deque<Key> out;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c != '{') {
      out.push_back(char_key(static_cast<uint8_t>(c)));
      continue;
    }
    // "{{}" and "{}}" are literal braces.
    if (script.compare(i, 3, "{{}") == 0) {
      out.push_back(char_key('{'));
      i += 2;
      continue;
    }
    if (script.compare(i, 3, "{}}") == 0) {
      out.push_back(char_key('}'));
      i += 2;
      continue;
    }
    size_t end = script.find('}', i);
    if (end == std::string::npos) throw std::invalid_argument("unclosed key name in: " + script);
    std::string name = script.substr(i + 1, end - i - 1);
    auto k = key_from_name(name);
    if (!k) throw std::invalid_argument("unknown key name {" + name + "}");
    out.push_back(*k);
    i = end;
  }
  return out;
}

namespace {
FakeClock* g_fake = nullptr;
}

HeadlessConsole& install_headless(int mode) {
  auto c = std::make_unique<HeadlessConsole>(mode);
  HeadlessConsole& ref = *c;
  set_console(std::move(c));
  auto clk = std::make_unique<FakeClock>();
  g_fake = clk.get();
  set_clock(std::move(clk));
  screen() = Screen{};
  while (break_pending()) {
    // drop a break left by an earlier test without running any handler
    set_break_handler(nullptr);
    service_break();
  }
  set_break_handler(nullptr);
  clear_dos_output();
  return ref;
}

FakeClock& fake_clock() { return *g_fake; }

}  // namespace pc
