// The PC speaker. A terminal has only its bell, so a sound is one bell; the
// tones that made it up are counted (tests) but neither played nor waited for.
#pragma once

namespace pc {

void tone(int hz, int ms);  // one tone of a sound: counted only
void bell();                // rings the terminal bell once: one per sound
int bells_rung();
int tones_played();

}  // namespace pc
