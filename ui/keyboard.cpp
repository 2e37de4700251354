#include "ui/keyboard.h"

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/keys.h"
#include "ui/windows.h"

namespace ui {

const char altmap1[] = "QWERTYUIOP";
const char altmap2[] = "ASDFGHJKL";
const char altmap3[] = "ZXCVBNM";
const char altmap4[] = "1234567890";

void read_key(int* scan1, int* scan2) {
  pc::Key k = pc::wait_key();
  *scan1 = k.ch;
  *scan2 = k.scan;
}

char command_char(int ch, int s) {
  // 1 and 2 are the mouse buttons' results, so no key may give them.
  if (ch == 1 || ch == 2) return kNoCommand;
  if (ch != 0) return static_cast<char>(ch);
  if (s >= 16 && s <= 25) return altmap1[s - 16];
  if (s >= 30 && s <= 38) return altmap2[s - 30];
  if (s >= 44 && s <= 50) return altmap3[s - 44];
  if (s >= 120 && s <= 129) return altmap4[s - 120];
  return kNoCommand;
}

char waitforkb() {
  // Blocks until a key is there (no polling loop), then takes it.
  pc::wait_key_pending();
  int ch = 0, s = 0;
  read_key(&ch, &s);
  return command_char(ch, s);
}

char waitforio() {
  if (!state().mouse) return waitforkb();
  for (;;) {
    if (leftb_pressed() || rightb_pressed()) return static_cast<char>(return_button());
    if (pc::peek_key()) {
      int ch = 0, s = 0;
      read_key(&ch, &s);
      return command_char(ch, s);
    }
    pc::sleep_ms(10);  // the buttons can only be looked at, not waited for
  }
}

int isaltdown() { return pc::alt_held() ? 1 : 0; }

}  // namespace ui
