// What a typed number reads as and the repeater sub-bands with their
// offsets: the rules of modgen's entry fields (entry.h), apart from the
// fields, for every reader of numbers and modes.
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

// The repeater sub-bands: low and high (both included) and the offset, in
// units of 100 Hz, ended by a row of -1.
struct offset_rec {
  int32_t low, high, offset;
};
constexpr int kOffsetRows = 18;
extern const offset_rec arrloffset[kOffsetRows + 1];
// The first row that holds freq, or -1.
int offset_row(uint32_t freq);

}  // namespace modgen
