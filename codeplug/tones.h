// The sub-audible tones by value, and where each program and CHIRP have
// them: the one table that relates plugedit's tone rows to modgen's tone
// list. The two lists name the same standard tones in the same order but
// not always with the same value: plugedit's row 7 is " 79.9 WB" and row
// 43 "254.7 0Z" (their words give about 79.9 and 254.7 Hz), where modgen's
// list has 79.7 and 254.1 for the same codes. So a tone goes from one
// program to the other by its value, never by its position in a list.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace codeplug {

struct StandardTone {
  uint16_t centi;    // 0.01 Hz
  int modgen_row;    // row of modgen's list (0-41), -1 when it has none
  int plugedit_row;  // row of plugedit's tone table (2-43), 0 when it has none
  bool chirp;        // on CHIRP's tone list
  const char* code;  // the two-character code of the standard tone ("" for none)
};

// Every tone of the three lists, in rising order.
std::span<const StandardTone> standard_tones();

// The entry of a tone, or nullptr.
const StandardTone* standard_tone(uint16_t centi);
int modgen_row_of(uint16_t centi);    // -1: a custom tone to modgen
int plugedit_row_of(uint16_t centi);  // 0: not on plugedit's table
bool on_chirp_list(uint16_t centi);
// The tone of plugedit's row 2-43.
std::optional<uint16_t> plugedit_row_tone(int row);

// Where a tone plugedit's table lacks goes: the row of the same standard
// tone by code (79.7 Hz WB is plugedit's 79.9 Hz WB), else none.
std::optional<uint16_t> plugedit_same_code(uint16_t centi);
// plugedit's tone nearest to a value.
uint16_t plugedit_nearest(uint16_t centi);

// "+0.20 Hz", "-0.60 Hz": how far a tone moves.
std::string tone_shift_text(uint16_t from, uint16_t to);

}  // namespace codeplug
