// The numeric entry field every number goes through (frequencies, tones, mode
// numbers, the number of modes), the receive and transmit frequency entries
// of the mode editor, the number-of-modes entry of the main menu, and the
// repeater offset proposal.
//
//   int32_t n = getlongprio("Priority-1 mode#:", 0);  // "MODE ENTRY"; -1 after Escape
//   int32_t f = getlongmodes("First mode:", 0);       // "NUMERIC ENTRY"
//   uint32_t q = getlongfreq("RX Freq MHz:", 4);      // "FREQUENCY ENTRY"; 0xFFFFFFFF after Escape
//
// What a typed text reads as, and the repeater sub-bands, are entry_rules.h.
#pragma once
#include <cstdint>

#include "modgen/entry_rules.h"

namespace modgen {

struct EntryState {
  int simplex = 0;  // the last entry held an upper-case "S"
};
EntryState& entry();
void reset_entry();

// The entry field in the current top window, prompt s. -1 after Escape.
int32_t do_getlong(const char* s, int power);
int32_t getlongprio(const char* s, int pow);   // window::kModeEntry
int32_t getlongmodes(const char* s, int pow);  // window::kNumericEntry
uint32_t getlongfreq(const char* s, int pow);  // window::kFrequencyEntry

// Frequency entries of the editor for record mode: -1 after Escape, 0 when
// refused with a beep (outside 140.0000-190.0000 MHz), else the frequency,
// which is then set with the mode's step chosen anew.
int32_t modrxfreq(int mode);
int32_t modtxfreq(int mode);

// NUMBER OF MODES: 1 to 32 sets max_chan; anything else beeps.
void getnummodes();

// Proposes the repeater input for the mode's stored receive frequency, when
// it lies in a sub-band, and on YES stores it as the transmit frequency at the
// mode's current step.
void auto_offset(int mode);

}  // namespace modgen
