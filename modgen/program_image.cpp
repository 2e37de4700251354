/*
 * Owns the one module image and the copy of it last marked as kept, and lets callers name a mode
 * by number instead of by record. The forms that take a mode find the record through
 * image_record() and leave the work to overloads that take the record itself. Outside the records
 * a read gives zero, a blank record's text or an empty string, and a write changes nothing.
 * modes_changed() compares the image with the kept copy, so whoever replaces the modes decides
 * when to call mark_modes_kept().
 */
#include "modgen/program_image.h"

#include <cstring>

#include "modgen/freq.h"
#include "modgen/tone.h"

namespace modgen {

namespace {

Image g_image{};
Image g_kept{};  // the modes as last kept (only max_chan and the records count)

// The editor's forms: a write to a mode outside the image's records does
// nothing and reports a refusal.
template <typename F>
int write_mode(int mode, F write) {
  // The null test comes first, so write never sees a missing record. The Refusal becomes 1 for
  // done and 0 for refused, and the reason is dropped.
  x_channel_rec* r = image_record(mode);
  return r && write(*r) == Refusal::kNone ? 1 : 0;
}

// What a read of a mode outside the records sees: every field 0.
const x_channel_rec& record_or_blank(int mode) {
  // Static, because a reference to it is handed out and must outlive the call.
  static const x_channel_rec kBlank{};
  const x_channel_rec* r = image_record(mode);
  return r ? *r : kBlank;
}

}  // namespace

Image& image() { return g_image; }

x_channel_rec* image_record(int mode) {
  // The limit is the number of records, not max_chan, so modes beyond those in use can still be
  // read and written.
  if (mode < 0 || mode >= kRecords) return nullptr;
  return &g_image.channel[mode];
}

// The zeroed image becomes the kept one. init_modes() does not mark anything, so a caller that
// fills in the defaults afterwards has to mark them itself.
void reset_image() {
  g_image = Image{};
  mark_modes_kept();
}

// Only records are written; max_chan and band keep their values, which lets the modes be cleared
// without changing their count.
void init_modes() {
  const x_channel_rec r = default_record();
  for (int m = 0; m < kMaxModes; ++m) g_image.channel[m] = r;
}

void mark_modes_kept() { g_kept = g_image; }

bool modes_changed() {
  // The counts are compared first because the length below comes from the current image alone.
  // With equal counts it fits both: 16 modes compare 256 bytes, and edits to records beyond the
  // modes in use do not count.
  if (g_kept.max_chan != g_image.max_chan) return true;
  return std::memcmp(g_kept.bytes(), g_image.bytes(), static_cast<size_t>(modes_in_use()) * 16) != 0;
}

// ---- the editor's forms ---------------------------------------------------------

void b_encode_freq_x(int mode, uint8_t rxtx_flag, int step, uint32_t q) {
  if (x_channel_rec* r = image_record(mode)) b_encode_freq_x(*r, rxtx_flag, step, q);
}

uint32_t b_decode_freq_x(int mode, uint8_t rxtx_flag, int step) {
  const x_channel_rec* r = image_record(mode);
  return r ? b_decode_freq_x(*r, rxtx_flag, step) : 0;
}

int do_getsynstep(int mode) {
  const x_channel_rec* r = image_record(mode);
  return r ? do_getsynstep(*r) : 0;
}

// The step is read from the same record first, since the stored frequency can only be decoded with
// it. Flag 0 selects receive, 1 transmit.
uint32_t decoderxfreq(int mode) { return b_decode_freq_x(mode, 0, do_getsynstep(mode)); }
uint32_t decodetxfreq(int mode) { return b_decode_freq_x(mode, 1, do_getsynstep(mode)); }

std::string synstep_text(int mode) { return synstep_text(record_or_blank(mode)); }

void do_showpl(int mode, char* spl) {
  if (const x_channel_rec* r = image_record(mode))
    do_showpl(*r, spl);
  else
    spl[0] = '\0';
}

void do_showctcss(int mode, char* spl) {
  if (const x_channel_rec* r = image_record(mode))
    do_showctcss(*r, spl);
  else
    spl[0] = '\0';
}

namespace {

// A read of record `mode` of the image: 0 outside its records.
using Grab8 = uint8_t (*)(const x_channel_rec&);
// The type Grab8 picks the overload that takes a record when a bare name such as grabscan is
// passed. grabtot and grabscanlist have other signatures and so do their own lookup.
uint8_t grab_on_image(int mode, Grab8 grab) {
  const x_channel_rec* r = image_record(mode);
  return r ? grab(*r) : 0;
}

}  // namespace

unsigned grabtot(int mode) {
  const x_channel_rec* r = image_record(mode);
  return r ? grabtot(*r) : 0u;
}
uint8_t grabsqltype(int mode) { return grab_on_image(mode, grabsqltype); }
uint8_t grabscan(int mode) { return grab_on_image(mode, grabscan); }
uint8_t grabtalkback(int mode) { return grab_on_image(mode, grabtalkback); }
uint8_t grabscantype(int mode) { return grab_on_image(mode, grabscantype); }
uint8_t grabprio1(int mode) { return grab_on_image(mode, grabprio1); }
uint8_t grabprio2(int mode) { return grab_on_image(mode, grabprio2); }
uint32_t grabscanlist(int mode, int n) {
  const x_channel_rec* r = image_record(mode);
  return r ? grabscanlist(*r, n) : 0u;
}

const char* sqltype_text(int mode) { return sqltype_text(record_or_blank(mode)); }
const char* scan_text(int mode) { return scan_text(record_or_blank(mode)); }
// Outside the records the row is 0 (grabscantype of a blank record is not).
const char* scantype_text(int mode) { return gscantype[grabscantype(mode) & 3]; }
const char* talkback_text(int mode) { return talkback_text(record_or_blank(mode)); }

std::string scanlist_text(int mode, char member, char not_member) {
  return scanlist_text(record_or_blank(mode), member, not_member);
}

void do_togsquelchtype(int mode) {
  if (x_channel_rec* r = image_record(mode)) do_togsquelchtype(*r);
}
void do_togscan(int mode) {
  if (x_channel_rec* r = image_record(mode)) do_togscan(*r);
}
void do_togtalkback(int mode) {
  if (x_channel_rec* r = image_record(mode)) do_togtalkback(*r);
}

int set_tone_list(int mode, uint8_t kind, int row) {
  return write_mode(mode, [&](x_channel_rec& r) { return set_tone_list(r, kind, row); });
}

void set_tone_disabled(int mode, uint8_t kind) {
  if (x_channel_rec* r = image_record(mode)) set_tone_disabled(*r, kind);
}

// Outside the records the result is -1, not 0 as in the forms built on write_mode().
int32_t set_tone_custom(int mode, uint8_t kind, int32_t t) {
  x_channel_rec* r = image_record(mode);
  return r ? set_tone_custom(*r, kind, t) : -1;
}

void set_autosel(int mode, uint8_t kind, bool yes) {
  if (x_channel_rec* r = image_record(mode)) set_autosel(*r, kind, yes);
}

int set_tot(int mode, int code) {
  return write_mode(mode, [&](x_channel_rec& r) { return set_tot(r, code); });
}

int set_scantype(int mode, int row) {
  return write_mode(mode, [&](x_channel_rec& r) { return set_scantype(r, row); });
}

int do_togscanlist(int mode, int n) {
  return write_mode(mode, [&](x_channel_rec& r) { return do_togscanlist(r, n); });
}

}  // namespace modgen
