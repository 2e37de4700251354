// The numeric entry field every number goes through (frequencies, tones, mode
// numbers, the number of modes), the receive and transmit frequency entries
// of the mode editor, the number-of-modes entry of the main menu, and the
// repeater offset proposal.
//
//   int32_t n = getlongprio("Priority-1 mode#:", 0);  // window 27; -1 after Escape
//   int32_t f = getlongmodes("First mode:", 0);       // window 12
//   uint32_t q = getlongfreq("RX Freq MHz:", 4);      // window 14; 0xFFFFFFFF after Escape
//
// A typed value is the decimal number times 10 to the power, cut toward
// zero and made positive. A value that does not fit a signed 32-bit number
// comes back as kEntryTooLarge, which every caller's range check refuses.
#pragma once
#include <cstdint>

namespace modgen {

// Characters the entry field takes.
constexpr int kEntryChars = 8;
// What a number too large for 32 bits reads as.
constexpr int32_t kEntryTooLarge = INT32_MAX;

struct EntryState {
  int simplex = 0;  // the last entry held an upper-case "S"
};
EntryState& entry();
void reset_entry();

// The conversion of do_getlong, on the text as typed: the text ends before
// its first "S" (then *simplex = 1, else 0; simplex may be null); leading
// blanks are skipped and the number ends at the first character that cannot
// continue it (no number gives 0).
int32_t entry_value(const char* text, int power, int* simplex);

// The same reading, and how the text held it: a number at all, a minus
// sign (which the field drops), and whether the text is that number whole
// (blanks around it, an "S" only at its end). A form that takes a typed
// number as the field would, but refuses what the field would misread,
// asks for whole.
struct EntryText {
  int32_t value = 0;
  bool simplex = false;
  bool number = false;
  bool negative = false;
  bool whole = false;
};
EntryText read_entry(const char* text, int power);

// The entry field in the current top window, prompt s. -1 after Escape.
int32_t do_getlong(const char* s, int power);
int32_t getlongprio(const char* s, int pow);   // window 27 "MODE ENTRY"
int32_t getlongmodes(const char* s, int pow);  // window 12 "NUMERIC ENTRY"
uint32_t getlongfreq(const char* s, int pow);  // window 14 "FREQUENCY ENTRY"

// Frequency entries of the editor for record mode: -1 after Escape, 0 when
// refused with a beep (outside 140.0000-190.0000 MHz), else the frequency,
// which is then set with the mode's step chosen anew.
int32_t modrxfreq(int mode);
int32_t modtxfreq(int mode);

// NUMBER OF MODES: 1 to 32 sets max_chan; anything else beeps.
void getnummodes();

// The repeater sub-bands: low and high (both included) and the offset, in
// units of 100 Hz, ended by a row of -1.
struct offset_rec {
  int32_t low, high, offset;
};
constexpr int kOffsetRows = 18;
extern const offset_rec arrloffset[kOffsetRows + 1];
// The first row that holds freq, or -1.
int offset_row(uint32_t freq);

// Proposes the repeater input for the mode's stored receive frequency, when
// it lies in a sub-band, and on YES stores it as the transmit frequency at the
// mode's current step.
void auto_offset(int mode);

}  // namespace modgen
