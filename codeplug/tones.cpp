#include "codeplug/tones.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace codeplug {

namespace {

// value, modgen's row, plugedit's row, on CHIRP's list, code. The test
// beside holds it against both programs' own lists.
constexpr StandardTone kTones[] = {
    {6700, 0, 2, true, "XZ"},     {6930, 1, 3, true, "WZ"},    {7190, 2, 4, true, "XA"},
    {7440, 3, 5, true, "WA"},     {7700, 4, 6, true, "XB"},    {7970, 5, 0, true, "WB"},
    {7990, -1, 7, false, "WB"},   {8250, 6, 8, true, "YZ"},    {8540, 7, 9, true, "YA"},
    {8850, 8, 10, true, "YB"},    {9150, 9, 11, true, "ZZ"},   {9480, 10, 12, true, "ZA"},
    {9740, 11, 13, true, "ZB"},   {10000, 12, 14, true, "1Z"}, {10350, 13, 15, true, "1A"},
    {10720, 14, 16, true, "1B"},  {11090, 15, 17, true, "2Z"}, {11480, 16, 18, true, "2A"},
    {11880, 17, 19, true, "2B"},  {12300, 18, 20, true, "3Z"}, {12730, 19, 21, true, "3A"},
    {13180, 20, 22, true, "3B"},  {13650, 21, 23, true, "4Z"}, {14130, 22, 24, true, "4A"},
    {14620, 23, 25, true, "4B"},  {15140, 24, 26, true, "5Z"}, {15670, 25, 27, true, "5A"},
    {15980, -1, 0, true, ""},     {16220, 26, 28, true, "5B"}, {16550, -1, 0, true, ""},
    {16790, 27, 29, true, "6Z"},  {17130, -1, 0, true, ""},    {17380, 28, 30, true, "6A"},
    {17730, -1, 0, true, ""},     {17990, 29, 31, true, "6B"}, {18350, -1, 0, true, ""},
    {18620, 30, 32, true, "7Z"},  {18990, -1, 0, true, ""},    {19280, 31, 33, true, "7A"},
    {19660, -1, 0, true, ""},     {19950, -1, 0, true, ""},    {20350, 32, 34, true, "M1"},
    {20650, 33, 35, true, "8Z"},  {21070, 34, 36, true, "M2"}, {21810, 35, 37, true, "M3"},
    {22570, 36, 38, true, "M4"},  {22910, 37, 39, true, "9Z"}, {23360, 38, 40, true, "M5"},
    {24180, 39, 41, true, "M6"},  {25030, 40, 42, true, "M7"}, {25410, 41, 0, true, "0Z"},
    {25470, -1, 43, false, "0Z"},
};

}  // namespace

std::span<const StandardTone> standard_tones() { return kTones; }

const StandardTone* standard_tone(uint16_t centi) {
  for (const StandardTone& t : kTones)
    if (t.centi == centi) return &t;
  return nullptr;
}

int modgen_row_of(uint16_t centi) {
  const StandardTone* t = standard_tone(centi);
  return t ? t->modgen_row : -1;
}

int plugedit_row_of(uint16_t centi) {
  const StandardTone* t = standard_tone(centi);
  return t ? t->plugedit_row : 0;
}

bool on_chirp_list(uint16_t centi) {
  const StandardTone* t = standard_tone(centi);
  return t && t->chirp;
}

std::optional<uint16_t> plugedit_row_tone(int row) {
  for (const StandardTone& t : kTones)
    if (t.plugedit_row == row && row != 0) return t.centi;
  return std::nullopt;
}

std::optional<uint16_t> plugedit_same_code(uint16_t centi) {
  const StandardTone* from = standard_tone(centi);
  if (!from || from->plugedit_row != 0 || from->code[0] == '\0') return std::nullopt;
  for (const StandardTone& t : kTones)
    if (t.plugedit_row != 0 && std::strcmp(t.code, from->code) == 0) return t.centi;
  return std::nullopt;
}

uint16_t plugedit_nearest(uint16_t centi) {
  uint16_t best = 0;
  int best_d = 1 << 20;
  for (const StandardTone& t : kTones) {
    if (t.plugedit_row == 0) continue;
    const int d = std::abs(int{t.centi} - int{centi});
    if (d < best_d) {
      best_d = d;
      best = t.centi;
    }
  }
  return best;
}

std::string tone_shift_text(uint16_t from, uint16_t to) {
  const int d = int{to} - int{from};
  char buf[24];
  std::snprintf(buf, sizeof buf, "%c%d.%02d Hz", d < 0 ? '-' : '+', std::abs(d) / 100,
                std::abs(d) % 100);
  return buf;
}

}  // namespace codeplug
