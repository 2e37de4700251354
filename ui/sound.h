// The program's four sounds on the PC speaker. On this machine a sound is one
// terminal bell; the tones that make it up are still produced (and counted).
#pragma once

namespace ui {

void beep();        // 880 Hz, 250 ms: refused input, and before a fatal error report
void shortbeep();   // 880 Hz, 10 ms
void downsqueek();  // 60 Hz, 50 ms
void upsqueek();    // rising sweep 500 Hz .. 4465 Hz in 65 Hz steps, 1 ms each (62 tones)

}  // namespace ui
