#include "pc/console.h"

#include <cstdio>

namespace pc {
namespace {

std::unique_ptr<Console>& console_slot() {
  static std::unique_ptr<Console> c;
  return c;
}

std::string g_dos_output;

}  // namespace

void set_console(std::unique_ptr<Console> c) {
  if (console_slot()) console_slot()->shutdown();
  console_slot() = std::move(c);
}

Console& console() { return *console_slot(); }
bool has_console() { return static_cast<bool>(console_slot()); }

void present() { console().present(screen()); }

void set_monochrome(bool on) { console().set_monochrome(on); }

void keep_after_exit(int x, int y, int w, int h) {
  present();
  console().keep_after_exit(x, y, w, h);
}

Key wait_key() {
  Key k = wait_key_pending();
  console().take_key();
  return k;
}

Key wait_key_pending() {
  for (;;) {
    service_break();
    console().present(screen());
    auto k = console().wait_key(-1);
    service_break();
    if (k) return *k;
  }
}

std::optional<Key> poll_key() {
  auto k = peek_key();
  if (k) console().take_key();
  return k;
}

std::optional<Key> peek_key() {
  service_break();
  console().present(screen());
  auto k = console().wait_key(0);
  service_break();
  return k;
}

bool alt_held() { return false; }

[[noreturn]] void exit_program(int status) { throw ProgramExit{status}; }

int run_program(const std::function<int()>& body) {
  int status;
  try {
    status = body();
  } catch (const ProgramExit& e) {
    status = e.status;
  } catch (const ScriptEnded&) {
    status = kScriptEndedStatus;
  }
  if (has_console()) console().shutdown();
  clear_break();
  return status;
}

void dos_print(const std::string& text) { g_dos_output += text; }
const std::string& dos_output() { return g_dos_output; }
void clear_dos_output() { g_dos_output.clear(); }

}  // namespace pc
