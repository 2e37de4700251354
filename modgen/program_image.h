// The program's one image and the editor's forms that take a mode number
// on it. The codec (image, freq, tone) works on records it is given; this
// is modgen's own state, which the screens, files and programmer share.
#pragma once
#include <cstdint>
#include <string>

#include "modgen/image.h"

namespace modgen {

// The one image of the program.
Image& image();
// Record `mode` of the program's image, or nullptr outside its records: what
// the editor's forms that take a mode work on.
x_channel_rec* image_record(int mode);

// The number of modes in use in the program's image, 1-32.
inline int modes_in_use() { return modes_in_use(image()); }
// Program-load state: everything zero.
void reset_image();
// Writes the default record into records 0-31; max_chan is left as it was.
void init_modes();

// Whether the modes (their count and the records in use) differ from the
// last point where they were kept: saved to a file, read from a file or the
// programmer, written to the programmer, or the start. The main menu asks
// before a quit would lose them.
void mark_modes_kept();
bool modes_changed();

// The same on record `mode` of the program's image; a mode outside its
// records writes nothing and reads 0.
void b_encode_freq_x(int mode, uint8_t rxtx_flag, int step, uint32_t q);
uint32_t b_decode_freq_x(int mode, uint8_t rxtx_flag, int step);
int do_getsynstep(int mode);
uint32_t decoderxfreq(int mode);
uint32_t decodetxfreq(int mode);
// The mode's synthesizer step in kHz, as synstep_text of its record.
std::string synstep_text(int mode);

// The editor's forms on record `mode` of the program's image: a mode outside
// its records reads 0 (tone texts "") and writes nothing.
// The writes return 1 when done and 0 when the value was not taken.
void do_showpl(int mode, char* spl);
void do_showctcss(int mode, char* spl);
unsigned grabtot(int mode);
uint8_t grabsqltype(int mode);
uint8_t grabscan(int mode);
uint8_t grabtalkback(int mode);
uint8_t grabscantype(int mode);
uint8_t grabprio1(int mode);
uint8_t grabprio2(int mode);
uint32_t grabscanlist(int mode, int n);
const char* sqltype_text(int mode);
const char* scan_text(int mode);
const char* scantype_text(int mode);
const char* talkback_text(int mode);
std::string scanlist_text(int mode, char member, char not_member);
void do_togsquelchtype(int mode);
void do_togscan(int mode);
void do_togtalkback(int mode);
int set_tone_list(int mode, uint8_t kind, int row);
void set_tone_disabled(int mode, uint8_t kind);
int32_t set_tone_custom(int mode, uint8_t kind, int32_t t);
void set_autosel(int mode, uint8_t kind, bool yes);
int set_tot(int mode, int code);
int set_scantype(int mode, int row);
int do_togscanlist(int mode, int n);

}  // namespace modgen
