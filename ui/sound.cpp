#include "ui/sound.h"

#include "pc/speaker.h"

namespace ui {

// Each sound is its tones and one bell: the terminal cannot play the tones.
void beep() {
  pc::tone(880, 250);
  pc::bell();
}

void shortbeep() {
  pc::tone(880, 10);
  pc::bell();
}

void downsqueek() {
  pc::tone(60, 50);
  pc::bell();
}

void upsqueek() {
  for (int hz = 500; hz <= 4465; hz += 65) pc::tone(hz, 1);
  pc::bell();
}

}  // namespace ui
