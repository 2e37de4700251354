// The code plug as values: 32 modes in radio terms, and the ways between
// them and the records of modgen and plugedit.
//
// The two programs write the same 16-byte records of the same radio, but
// some fields in their own way (the scan list's byte order, the synthesizer
// reference bits, plugedit's table-driven tone words and fixed option bits).
// So the records of one program are decoded with that program's codecs into
// a Mode, and a Mode is written with the target program's codecs: values go
// across, never bytes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace codeplug {

inline constexpr int kModes = 32;
inline constexpr int kRecordBytes = 16;
inline constexpr int kRawBytes = kModes * kRecordBytes;  // 512
inline constexpr int kImageBytes = 2048;                 // a 2716
inline constexpr int k2biBytes = 513;

// A sub-audible tone. `centi` is in 0.01 Hz; a tone on the standard list
// holds the list value exactly (the record's word only comes within 0.03 Hz
// of it).
struct Tone {
  bool on = false;
  uint16_t centi = 0;
  bool autosel = true;  // modgen's auto-select bit
  friend bool operator==(const Tone&, const Tone&) = default;
};

// The standard tones on CHIRP's list that modgen's list lacks (0.01 Hz).
// modgen stores them as custom tones.
inline constexpr uint16_t kOtherStandardTones[] = {15980, 16550, 17130, 17730,
                                                   18350, 18990, 19660, 19950};

// Scan types, as modgen's gscantype rows.
enum ScanType { kNoScan = 0, kNonPriority = 1, kSinglePriority = 2, kDualPriority = 3 };

struct Mode {
  bool used = false;
  int64_t rx_hz = 0;
  int64_t tx_hz = 0;  // 0: receive only
  int step = 7;       // modgen's synthesizer step index (7 5 kHz, 4 6.25 kHz, 1 4.17 kHz)
  Tone rx_tone, tx_tone;
  int tot = 20;       // time-out code 0-31 (k x 15 s; modgen shows 0 as fixed 1 min)
  uint32_t scan = 0;  // bit n-1 set: mode n is in this mode's scan list
  int scan_type = kNoScan;
  int prio1 = 1, prio2 = 1;  // 1-32
  bool squelch_carrier = true;     // "Carrier and RCS"; false "RCS only"
  bool scan_fixed = true;          // scan mode "Fixed"; false "Selectable"
  bool talkback_disabled = false;
  std::string name, comment;  // from and to CSV only
};

struct Plug {
  std::array<Mode, kModes> modes{};
  // Number of records the file held (raw, hex): what `raw` and `hex` write
  // when no --modes is given is the modes in use, not this.
  int records = 0;
  // The records as a modgen file held them, for showing them as modgen's
  // editor does (absent for other sources).
  bool has_records = false;
  std::array<std::array<uint8_t, kRecordBytes>, kModes> records_of{};
};

// The fields a mode has, for comparing and for saying what a format loses.
enum Field {
  kFieldUsed, kFieldRx, kFieldTx, kFieldRxTone, kFieldTxTone, kFieldRxAutosel, kFieldTxAutosel,
  kFieldTot, kFieldScanList, kFieldScanType, kFieldPrio1, kFieldPrio2, kFieldSquelch,
  kFieldScanMode, kFieldTalkback, kFieldCount
};
const char* field_name(Field f);
using FieldSet = uint32_t;
inline constexpr FieldSet kAllFields = (1u << kFieldCount) - 1;
inline constexpr FieldSet bit(Field f) { return 1u << f; }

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
std::string mhz_text(int64_t hz);   // "146.5200" (4 decimals, as the editors show)
std::string tone_value_text(const Tone& t);  // "67.0", "150.00", "off"
std::string scan_list_text(uint32_t scan);   // "1,3-5" or "none"
std::string field_text(const Mode& m, Field f);

// The frequency of a synthesizer count at modgen step index `step`, in Hz,
// from modgen's decoded value in 100 Hz: the exact multiple of the step.
int64_t exact_hz(uint32_t units100, int step);
// The step index (7, 4, then 1) that holds both frequencies exactly, else the
// one with the smallest error; `preferred` wins when it holds both.
int choose_step(int64_t rx_hz, int64_t tx_hz, int preferred = 7);
bool on_raster(int64_t hz, int step);

// The radio's band: 140.0000 to 190.0000 MHz.
inline constexpr int64_t kMinHz = 140000000, kMaxHz = 190000000;

// ---- modgen's records -------------------------------------------------------

Mode mode_from_modgen(const uint8_t rec[kRecordBytes]);
// Writes m over modgen's default record. Returns "" or why it cannot be
// written (a frequency outside the band, a tone the word cannot hold).
std::string mode_to_modgen(const Mode& m, uint8_t rec[kRecordBytes]);
// 2048 bytes: modes in their records, FFh everywhere else.
std::string modes_to_modgen_image(const Plug& p, std::vector<uint8_t>& image);
// Modes from records 0-31 of an image of `n` bytes (n <= 2048).
Plug plug_from_modgen(const uint8_t* bytes, size_t n);
// The modes in use: up to the last mode that is used.
int modes_in_use(const Plug& p);

// ---- plugedit's 2BI ----------------------------------------------------------

Plug plug_from_2bi(const uint8_t* bytes, size_t n);
// The 513 bytes plugedit saves for the table these modes make. Channels on
// the 6.25 kHz raster get plugedit's 6.25 kHz reference bits, which its
// decoder reads (its own encoder writes only 5 kHz).
std::string plug_to_2bi(const Plug& p, std::vector<uint8_t>& out);

// What a format holds of a mode; the rest takes the format's defaults.
FieldSet fields_of_2bi();
FieldSet fields_of_modgen();

}  // namespace codeplug
