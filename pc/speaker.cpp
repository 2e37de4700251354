#include "pc/speaker.h"

#include "pc/console.h"

namespace pc {
namespace {
int g_bells = 0;
int g_tones = 0;
}  // namespace

void tone(int hz, int ms) {
  (void)hz;
  (void)ms;
  ++g_tones;
}

void bell() {
  ++g_bells;
  if (has_console()) console().bell();
}

int bells_rung() { return g_bells; }
int tones_played() { return g_tones; }

}  // namespace pc
