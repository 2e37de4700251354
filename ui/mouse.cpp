#include "pc/clock.h"
#include "pc/console.h"
#include "ui/keyboard.h"
#include "ui/windows.h"

namespace ui {

void cmousel(int* m1, int* m2, int* m3, int* m4) {
  // No mouse driver on this machine: every function answers "nothing there".
  switch (*m1) {
    case 0:  // reset: m1 = 0 means no mouse installed, m2 = buttons
      *m1 = 0;
      *m2 = 0;
      break;
    case 3:  // buttons and position
      *m2 = 0;
      *m3 = 0;
      *m4 = 0;
      break;
    case 11:  // motion counters
      *m3 = 0;
      *m4 = 0;
      break;
    default: break;
  }
}

namespace {
int driver(int fn, int* b = nullptr, int* c = nullptr, int* d = nullptr) {
  int m1 = fn, m2 = b ? *b : 0, m3 = c ? *c : 0, m4 = d ? *d : 0;
  cmousel(&m1, &m2, &m3, &m4);
  if (b) *b = m2;
  if (c) *c = m3;
  if (d) *d = m4;
  return m1;
}
bool g_installed = false;
}  // namespace

void mouse_reset() {
  state().mouse = 0;
  int buttons = 0;
  g_installed = driver(0, &buttons) != 0;
}

void cursor_on() { driver(1); }
void cursor_off() { driver(2); }

int leftb_pressed() {
  int b = 0, x = 0, y = 0;
  driver(3, &b, &x, &y);
  return b & 1;
}

int rightb_pressed() {
  int b = 0, x = 0, y = 0;
  driver(3, &b, &x, &y);
  return b & 2;
}

void get_mouse_position(int* x, int* y) {
  int b = 0;
  driver(3, &b, x, y);
}

void set_mouse_position(int x, int y) {
  int b = 0;
  driver(4, &b, &x, &y);
}

void mouse_motion(char* dx, char* dy) {
  int b = 0, mx = 0, my = 0;
  driver(11, &b, &mx, &my);
  *dx = mx > 0 ? 1 : mx < 0 ? 2 : 0;
  *dy = my > 0 ? 4 : my < 0 ? 3 : 0;
}

void wait_on(int button) {
  int x = 0, y = 0;
  get_mouse_position(&x, &y);
  while (button == 1 ? leftb_pressed() : rightb_pressed()) {
    set_mouse_position(x, y);
    pc::sleep_ms(10);
  }
}

int return_button() {
  if (!g_installed) return 0;
  for (;;) {
    if (leftb_pressed()) {
      wait_on(1);
      return 1;
    }
    if (rightb_pressed()) {
      wait_on(2);
      return 2;
    }
    pc::sleep_ms(10);
  }
}

}  // namespace ui
