// The code plug as values: 32 modes in radio terms, and the two readings of
// the same 16-byte records, modgen's and plugedit's (their layouts).
//
// The two programs write the same records of the same radio but read some
// fields in their own way: the scan list's byte order, the range bits of
// frequency byte 11, the fine count 63, table-driven tone words, byte 10
// (plugedit reads its bit 6 as the squelch type, modgen bit 5), what a
// time-out code 0 means and FFh-filled empty channels. So a record is only
// ever given a meaning through a layout; values go from one layout to the
// other only when the user asks (codeplug's --translate) or from CSV.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codeplug {

inline constexpr int kModes = 32;
inline constexpr int kRecordBytes = 16;
inline constexpr int kRawBytes = kModes * kRecordBytes;  // 512
inline constexpr int kImageBytes = 2048;                 // a 2716
inline constexpr int k2biBytes = 513;

enum class Layout { Modgen, Plugedit };
const char* layout_name(Layout l);  // "modgen", "plugedit"
std::optional<Layout> layout_by_name(std::string_view name);

// A sub-audible tone. `centi` is in 0.01 Hz; a standard tone (tones.h)
// holds its value exactly (the record's word only comes within 0.05 Hz of
// it).
struct Tone {
  bool on = false;
  uint16_t centi = 0;
  bool autosel = true;  // modgen's auto-select bit
  friend bool operator==(const Tone&, const Tone&) = default;
};

// Scan types, as modgen's gscantype rows.
enum ScanType { kNoScan = 0, kNonPriority = 1, kSinglePriority = 2, kDualPriority = 3 };

// What a time-out code 0 means: modgen shows it as a fixed 1 minute,
// plugedit as no time-out. A CSV's "tot=0" is the code as the target reads it.
enum class TotZero : uint8_t { kAsTarget, kFixed, kNone };

struct Mode {
  bool used = false;
  int64_t rx_hz = 0;  // 0: transmit only (a plugedit channel with receive 0)
  int64_t tx_hz = 0;  // 0: receive only
  int step = 7;       // modgen's synthesizer step index (7 5 kHz, 4 6.25 kHz, 1 4.17 kHz)
  Tone rx_tone, tx_tone;
  int tot = 20;                           // time-out code 0-31 (k x 15 s)
  TotZero tot_zero = TotZero::kAsTarget;  // the meaning of code 0
  uint32_t scan = 0;                      // bit n-1 set: mode n is in this mode's scan list
  int scan_type = kNoScan;
  int prio1 = 1, prio2 = 1;     // 1-32
  bool squelch_carrier = true;  // "Carrier and RCS"; false "RCS only"
  bool scan_fixed = true;       // scan mode "Fixed"; false "Selectable"
  bool talkback_disabled = false;
  std::string name, comment, skip;  // from and to CSV only
  int row = 0;                      // the CSV row the mode came from, for messages (0: none)
};

struct Plug {
  std::array<Mode, kModes> modes{};
  int records = 0;  // the records or rows the source held
};

// The modes in use: up to the last mode that is used.
int modes_in_use(const Plug& p);

// The fields a mode has, for comparing and for saying what a layout loses.
enum Field {
  kFieldUsed,
  kFieldRx,
  kFieldTx,
  kFieldRxTone,
  kFieldTxTone,
  kFieldRxAutosel,
  kFieldTxAutosel,
  kFieldTot,
  kFieldScanList,
  kFieldScanType,
  kFieldPrio1,
  kFieldPrio2,
  kFieldSquelch,
  kFieldScanMode,
  kFieldTalkback,
  kFieldCount
};
const char* field_name(Field f);
using FieldSet = uint32_t;
inline constexpr FieldSet kAllFields = (1u << kFieldCount) - 1;
inline constexpr FieldSet bit(Field f) { return 1u << f; }
// What a layout reads of a record (plugedit reads no auto-select bits and no
// scan mode).
FieldSet fields_of(Layout l);

struct Difference {
  int mode;  // 1-32
  Field field;
  std::string a, b;  // the two values as text
};
// Field by field, the fields in `fields` only. Priority modes count only
// where the scan type uses them; the fields of an unused mode are not
// compared beyond its being unused.
std::vector<Difference> compare(const Plug& a, const Plug& b, FieldSet fields = kAllFields);

// Value texts for messages and diff.
std::string mhz_text(int64_t hz);            // "146.5200" (4 decimals, as the editors show); "off" for 0
std::string tone_value_text(const Tone& t);  // "67.0", "150.00", "off"
std::string scan_list_text(uint32_t scan);   // "1,3-5" or "none"
std::string tot_value_text(const Mode& m);   // "5:00", "fixed 1 min", "none", "code 0"
std::string field_text(const Mode& m, Field f);
// "1,3-5" of a sorted list of numbers.
std::string number_list(const std::vector<int>& numbers);

// The frequency of a synthesizer count at modgen step index `step`, in Hz,
// from modgen's decoded value in 100 Hz: the exact multiple of the step.
int64_t exact_hz(uint32_t units100, int step);
bool on_raster(int64_t hz, int step);

// The radio's band: 140.0000 to 190.0000 MHz.
inline constexpr int64_t kMinHz = 140000000, kMaxHz = 190000000;
bool in_band(int64_t hz);

// ---- the layouts ---------------------------------------------------------------

// The modes of records 0-31 of `n` bytes (FFh beyond them) as the layout
// reads them. Nothing here fails: any bytes have a reading.
Plug decode_modes(const uint8_t* bytes, size_t n, Layout l);
Mode mode_from_modgen(const uint8_t rec[kRecordBytes]);

// A mode a layout cannot hold: which and why ("receive only (Duplex off):
// modgen's layout has no receive-only mode").
struct Refusal {
  int mode;  // 1-32
  int row;   // the CSV row, 0 when the mode came from a module
  std::string why;
};
// "row 7" for a mode from CSV, else "mode 3".
std::string where(const Refusal& r);

// Why the layout cannot hold the mode ("" when it can).
std::string refusal(const Mode& m, Layout l);
// Writes the used modes into 512 bytes in the layout, FFh for unused modes.
// The modes must be ones the layout holds (refusal() is ""); modes it
// cannot hold are left out (FFh) and listed.
std::vector<Refusal> encode_modes(const Plug& p, Layout l, uint8_t out[kRawBytes]);

// Writes m over modgen's default record ("" or why it cannot).
std::string mode_to_modgen(const Mode& m, uint8_t rec[kRecordBytes]);

}  // namespace codeplug
