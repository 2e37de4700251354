#include "modgen/entry.h"

#include <cstring>

#include "modgen/menu.h"
#include "modgen/freq.h"
#include "modgen/image.h"
#include "modgen/program_image.h"
#include "modgen/refusal.h"
#include "ui/sound.h"
#include "ui/windows.h"

namespace modgen {

namespace {

EntryState g_entry;

const char kOffsetHelp[] =
    " Auto offset will determine the\n band requested and automatically\n"
    " figure out the ARRL repeater\n offset if the RX frequency is in\n"
    " a reapeater input range.\n";

const char kOffsetItems[2][40] = {"      YES      ", "      NO       "};

int32_t entry_in(int window, const char* s, int pow) {
  ui::open_window(window);
  const int32_t v = do_getlong(s, pow);
  ui::close_window();
  return v;
}

int32_t frequency_entry(int mode, const char* prompt, int32_t (*set)(int, uint32_t)) {
  const uint32_t v = getlongfreq(prompt, 4);
  if (v == static_cast<uint32_t>(-1)) return -1;
  if (v < kMinFreq || v > kMaxFreq) {
    ui::beep();
    return 0;
  }
  return set(mode, v);
}

}  // namespace

EntryState& entry() { return g_entry; }
void reset_entry() { g_entry = EntryState{}; }

int32_t do_getlong(const char* s, int power) {
  if (!s) s = "";
  const int col = static_cast<int>(std::strlen(s)) + 4;
  ui::setwcolor(1);
  ui::put_at(col, 1, "        ");
  ui::setwcolor(2);
  ui::put_at(2, 1, s);
  ui::setwcolor(1);
  ui::w_xy(col, 1);
  ui::text_cursor_on();
  char buf[kEntryChars + 1] = {};
  const int n = ui::w_getns(buf, kEntryChars);
  ui::text_cursor_off();
  ui::setwcolor(0);
  entry().simplex = 0;
  if (n < 0) return -1;  // Escape: the buffer holds nothing worth reading
  buf[n < kEntryChars ? n : kEntryChars] = '\0';
  return entry_value(buf, power, &entry().simplex);
}

int32_t getlongprio(const char* s, int pow) { return entry_in(ui::window::kModeEntry, s, pow); }
int32_t getlongmodes(const char* s, int pow) { return entry_in(ui::window::kNumericEntry, s, pow); }
uint32_t getlongfreq(const char* s, int pow) {
  return static_cast<uint32_t>(entry_in(ui::window::kFrequencyEntry, s, pow));
}

int32_t modrxfreq(int mode) { return frequency_entry(mode, "RX Freq MHz:", domodrxfreq); }
int32_t modtxfreq(int mode) { return frequency_entry(mode, "TX Freq MHz:", domodtxfreq); }

void getnummodes() {
  const int32_t n = getlongmodes("Number of modes:", 0);
  if (n < 1 || n > kMaxModes) {
    ui::beep();
    return;
  }
  image().max_chan = static_cast<uint16_t>(n - 1);
}

void auto_offset(int mode) {
  const int step = do_getsynstep(mode);
  const uint32_t rx = decoderxfreq(mode);
  const int row = offset_row(rx);
  if (row < 0) return;
  const uint32_t proposal = static_cast<uint32_t>(static_cast<int64_t>(rx) + arrloffset[row].offset);

  ui::open_window(ui::window::kAutoOffset);
  ui::put_at(3, 0, "The corresponding ARRL repeater input");
  ui::put_at(3, 1, "frequency for this mode will be: ");
  ui::setwcolor(2);
  ui::put_at(36, 1, freq_text(proposal).c_str());
  ui::setwcolor(0);
  ui::put_at(3, 2, "Do you want to automatically set the input");
  ui::put_at(3, 3, "frequency?");
  const int r = get_resp(10, 5, kOffsetItems, 2, 1, 0, 15, "AUTO OFFSET", kOffsetHelp);
  if (r == 0) b_encode_freq_x(mode, 1, step, proposal);
  ui::close_window();
}

}  // namespace modgen
