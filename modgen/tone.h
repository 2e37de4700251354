// Tone words and the option bits of a mode: how they are stored, read back
// and described.
//
// Tones are in units of 0.01 Hz (6700 is 67.00 Hz). A tone word (tx_pl,
// rx_pl) holds bit 15 auto-select, bit 14 disabled and, in bits 13-0, the
// tone count inverted. Kind 2 is the transmit word tx_pl, kind 1 the receive
// word rx_pl; the count is tone x pl_tone[kind] / 100.
//
// Used by the screens (they reach these bits through nothing else):
//   field shows and listing: do_showpl, do_showctcss and the value texts
//       (tot_text, sqltype_text, scan_text, scantype_text, talkback_text,
//       scanlist_text), grabprio1, grabprio2
//   SQUELCH TYPE / SCAN MODE / TALKBACK items: do_togsquelchtype, do_togscan,
//       do_togtalkback
//   tone list (do_getpl kind 2, do_getctcss kind 1): set_tone_list for rows
//       0-41, set_tone_disabled for DISABLED, set_tone_custom for CUSTOM;
//       DPL writes nothing
//   auto-select question: set_autosel (YES true, any other answer but
//       Escape false)
//   time-out list: set_tot; scan type list: set_scantype
//   priority entries: set_prio1, set_prio2 of refusal.h (they sound the refusal)
//   scan list editor: do_togscanlist
//
// Every write keeps the other bits of its byte or word. Each codec is a
// function of one record; a value it does not take comes back as a Refusal
// and changes nothing. The forms that take a mode are the editor's wrappers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "modgen/image.h"

namespace modgen {

struct ctcss_rec {
  uint16_t tone;  // 0.01 Hz; 0 ends the list
  char PL[3];     // two-character code
};
constexpr int kListTones = 42;
// The 42 standard tones in rising order, then the end row {0, "--"}.
extern const ctcss_rec ctcss[kListTones + 1];

// Count per 100 Hz of tone, by kind (entry 0 belongs to no word).
extern const float pl_tone[3];
constexpr uint8_t kRxTone = 1;  // rx_pl, CTCSS/RCS
constexpr uint8_t kTxTone = 2;  // tx_pl, PL/TCS

constexpr uint16_t kToneAutoSel = 0x8000;
constexpr uint16_t kToneDisabled = 0x4000;
constexpr uint16_t kDisabledWord = 0xFFDF;  // what DISABLED stores
constexpr uint16_t kMaxCustomTone = 30000;  // 300.00 Hz, the entry's limit

// Scan type names by grabscantype row, each padded to 15 characters.
extern const char gscantype[4][20];

// Tone -> word (bits 15 and 14 clear). Kinds above 2 are taken as kind 0.
uint16_t calc_tone(uint16_t tone, uint8_t x);
// Word -> tone in 0.01 Hz, low 16 bits; bits 15 and 14 play no part.
uint16_t calc_pl(uint16_t q, uint8_t x);

// Room for the longest tone text with its NUL.
constexpr std::size_t kToneTextSize = 40;
// "Disabled, Auto-Select", "Disabled, No Auto-Select", or
// "%5.1f (%s), Auto-Select" / "%5.1f (%s), No Auto-Select" with the tone in
// Hz and its list code ("--" for a tone that is not on the list).
// spl must hold kToneTextSize bytes.
void do_showpl(const x_channel_rec& rec, char* spl);     // tx_pl
void do_showctcss(const x_channel_rec& rec, char* spl);  // rx_pl

// Option bits.
unsigned grabtot(const x_channel_rec& rec);      // time-out code 0-31; 0 is fixed 1 min, k is k x 15 s
uint8_t grabsqltype(const x_channel_rec& rec);   // non-zero "Carrier and RCS", zero "RCS only"
uint8_t grabscan(const x_channel_rec& rec);      // non-zero "Fixed", zero "Selectable"
uint8_t grabtalkback(const x_channel_rec& rec);  // non-zero "Disabled", zero "Enabled"
uint8_t grabscantype(const x_channel_rec& rec);  // row of gscantype
uint8_t grabprio1(const x_channel_rec& rec);     // priority-1 mode - 1
uint8_t grabprio2(const x_channel_rec& rec);     // priority-2 mode - 1
// Zero when mode n (1-32) is in the record's scan list; the bit value
// otherwise (0 also for an n outside 1-32).
uint32_t grabscanlist(const x_channel_rec& rec, int n);

// The value texts of a mode, one for the editor's fields and the listing
// alike (the editor pads them to its field widths).
// "Fixed (1 min)" for code 0, else the minutes ("7.75") and unit after a space.
std::string tot_text(unsigned code, const char* unit);
const char* sqltype_text(const x_channel_rec& rec);   // "Carrier and RCS" or "RCS only"
const char* scan_text(const x_channel_rec& rec);      // "Fixed" or "Selectable"
const char* scantype_text(const x_channel_rec& rec);  // the gscantype row
const char* talkback_text(const x_channel_rec& rec);  // "Disabled" or "Enabled"
// One mark per mode 1-32: member when it is in the scan list, else not_member.
std::string scanlist_text(const x_channel_rec& rec, char member, char not_member);

void do_togsquelchtype(x_channel_rec& rec);
void do_togscan(x_channel_rec& rec);
void do_togtalkback(x_channel_rec& rec);

// Tone writes. kind selects the word: kTxTone tx_pl, kRxTone rx_pl.
[[nodiscard]] Refusal set_tone_list(x_channel_rec& rec, uint8_t kind, int row);  // row 0-41 of ctcss
void set_tone_disabled(x_channel_rec& rec, uint8_t kind);                        // FFDFh
// A custom tone t in 0.01 Hz as the entry returns it. It is limited to
// 300.00 Hz and to the largest tone whose count fits the word (267.84 Hz on
// receive). Returns the tone encoded, or -1 for a negative t (the entry's
// Escape), which changes nothing.
int32_t set_tone_custom(x_channel_rec& rec, uint8_t kind, int32_t t);
// The largest tone set_tone_custom stores for the kind.
uint16_t max_custom_tone(uint8_t kind);
void set_autosel(x_channel_rec& rec, uint8_t kind, bool yes);

[[nodiscard]] Refusal set_tot(x_channel_rec& rec, int code);      // code 0-31
[[nodiscard]] Refusal set_scantype(x_channel_rec& rec, int row);  // row 0-3 of gscantype
// Priority modes n = 1-32.
[[nodiscard]] Refusal set_prio1(x_channel_rec& rec, int n);
[[nodiscard]] Refusal set_prio2(x_channel_rec& rec, int n);
// Toggles the membership of mode n (1-32) in the scan list.
[[nodiscard]] Refusal do_togscanlist(x_channel_rec& rec, int n);

}  // namespace modgen
