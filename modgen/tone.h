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
//   priority entries: set_prio1, set_prio2 (they sound the refusal)
//   scan list editor: do_togscanlist
//
// Every write keeps the other bits of its byte or word. Results are 1 when
// done and 0 when the value was not taken; then nothing changed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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
void do_showpl(int mode, char* spl);     // tx_pl
void do_showctcss(int mode, char* spl);  // rx_pl

// Option bits.
unsigned grabtot(int mode);        // time-out code 0-31; 0 is fixed 1 min, k is k x 15 s
uint8_t grabsqltype(int mode);     // non-zero "Carrier and RCS", zero "RCS only"
uint8_t grabscan(int mode);        // non-zero "Fixed", zero "Selectable"
uint8_t grabtalkback(int mode);    // non-zero "Disabled", zero "Enabled"
uint8_t grabscantype(int mode);    // row of gscantype
uint8_t grabprio1(int mode);       // priority-1 mode - 1
uint8_t grabprio2(int mode);       // priority-2 mode - 1
// Zero when mode n (1-32) is in mode's scan list; the bit value otherwise.
uint32_t grabscanlist(int mode, int n);

// The value texts of a mode, one for the editor's fields and the listing
// alike (the editor pads them to its field widths).
// "Fixed (1 min)" for code 0, else the minutes ("7.75") and unit after a space.
std::string tot_text(unsigned code, const char* unit);
const char* sqltype_text(int mode);   // "Carrier and RCS" or "RCS only"
const char* scan_text(int mode);      // "Fixed" or "Selectable"
const char* scantype_text(int mode);  // the gscantype row
const char* talkback_text(int mode);  // "Disabled" or "Enabled"
// One mark per mode 1-32: member when it is in mode's scan list, else not_member.
std::string scanlist_text(int mode, char member, char not_member);

void do_togsquelchtype(int mode);
void do_togscan(int mode);
void do_togtalkback(int mode);

// Tone writes. kind selects the word: kTxTone tx_pl, kRxTone rx_pl.
int set_tone_list(int mode, uint8_t kind, int row);  // row 0-41 of ctcss
void set_tone_disabled(int mode, uint8_t kind);      // FFDFh
// A custom tone t in 0.01 Hz as the entry returns it. It is limited to
// 300.00 Hz and to the largest tone whose count fits the word (267.84 Hz on
// receive). Returns the tone encoded, or -1 for a negative t (the entry's
// Escape), which changes nothing.
int32_t set_tone_custom(int mode, uint8_t kind, int32_t t);
// The largest tone set_tone_custom stores for the kind.
uint16_t max_custom_tone(uint8_t kind);
void set_autosel(int mode, uint8_t kind, bool yes);

int set_tot(int mode, int code);       // code 0-31
int set_scantype(int mode, int row);   // row 0-3 of gscantype
// Priority modes n = 1-32; any other number is refused with refuse().
int set_prio1(int mode, int n);
int set_prio2(int mode, int n);
// Toggles the membership of mode n (1-32) in mode's scan list.
int do_togscanlist(int mode, int n);

}  // namespace modgen
