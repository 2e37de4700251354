#include "modgen/editor.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "modgen/app.h"
#include "modgen/entry.h"
#include "modgen/program_image.h"
#include "modgen/refusal.h"
#include "modgen/freq.h"
#include "modgen/image.h"
#include "modgen/menu.h"
#include "modgen/tone.h"
#include "pc/keys.h"
#include "ui/keyboard.h"
#include "ui/windows.h"

namespace modgen {

const char editor_items[kEditorItems][40] = {
    "     CURRENT MODE: ", "     RECEIVE FREQ: ", "    TRANSMIT FREQ: ", "    CTCSS/RCS/DPL: ",
    "       PL/TCS/DPL: ", "    TIMEOUT TIMER: ", "     SQUELCH TYPE: ", "        SCAN MODE: ",
    "        SCAN TYPE: ", "    TALKBACK SCAN: ", "  PRIORITY-1 MODE: ", "  PRIORITY-2 MODE: ",
    "         SCANLIST: ", " SYNTHESIZER STEP: ",
};

const char kEditorHelp[] =
    " The programming menu displays and allows modification of\n"
    " all program options of the Syntor/X radio.\n"
    "         TX FREQ: Transmitter frequency\n"
    "         RX FREQ: Receiver frequency\n"
    "          PL/TCS: PL/Transmit Coded Squelch tone encode.\n"
    "       CTCSS/RCS: CTCSS/Receive Coded Squelch tone decode.\n"
    "   TIMEOUT TIMER: Max time allowed for tranmitter keyup.\n"
    "    SQUELCH TYPE: AND/OVERRIDE.  AND requires both carrier\n"
    "                  strength and tone to be correct in order to\n";

namespace {

enum Item {
  kCurrentMode,
  kReceiveFreq,
  kTransmitFreq,
  kCtcss,
  kPl,
  kTimeout,
  kSquelch,
  kScanMode,
  kScanType,
  kTalkback,
  kPrio1,
  kPrio2,
  kScanList,
  kSynthStep
};

constexpr int kValueColumn = 22;

const char kToneHelp[] =
    " The programming menu displays and allows modification of\n"
    " the subaudible tone for the current mode.\n"
    " Selecting CUSTOM will allow the programmer to enter any\n"
    " frequency between 0.0 and 300.0.";
const char kAutoselHelp[] =
    " Autoselection of the specified\n tone will automatically switch\n"
    " the active tone to that of the\n mode which a scan or priority\n has switched to.\n";
const char kTotHelp[] =
    " This function sets the transmitter time\n out timer delay.\n"
    " Select the desired time out time limit\n using the arrow keys.\n";
const char kScanTypeHelp[] =
    " There are four scan types available:\n         NO SCAN: blah blah\n"
    "    NON-PRIORITY: blah blah\n SINGLE PRIORITY: blah blah\n   DUAL PRIORITY: blah blah\n";

const char kScanTens[] = "                   1 1 1 1 1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 3 3 3 ";
const char kScanUnits[] = " 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 ";
const char kScanKeys[] = " Arrow keys move cursor. <SPACEBAR> toggles mode. <ENTER> when done.";

// The tone list's three entries after the 42 tones.
constexpr int kToneDisabled = kListTones, kToneCustom = kListTones + 1, kToneDpl = kListTones + 2;
constexpr int kToneItems = kListTones + 3;

// A value field: blank spaces first (in colour 0 when blank_in_0, else in the
// value's colour 2), then the value in colour 2; colour 0 afterwards.
void field(int row, int blank, bool blank_in_0, const char* value) {
  static const char kSpaces[] = "                                                  ";
  if (blank > 0) {
    ui::setwcolor(blank_in_0 ? 0 : 2);
    char spaces[sizeof kSpaces];
    std::snprintf(spaces, sizeof spaces, "%.*s", blank, kSpaces);
    ui::put_at(kValueColumn, row, spaces);
  }
  ui::setwcolor(2);
  ui::put_at(kValueColumn, row, value);
  ui::setwcolor(0);
}

void freq_field(int row, uint32_t f) { field(row, 11, false, freq_text(f).c_str()); }

// A value text padded with spaces (in its own colour) to width, so that a
// shorter value covers a longer one.
std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

void number_field(int row, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", n);
  field(row, 5, true, buf);
}

// The tone list for one word; the prompt is the custom entry's.
int tone_list(int mode, uint8_t kind, const char* custom_prompt) {
  ui::open_window(ui::window::kSubaudibleTone);
  char items[kToneItems][40] = {};
  for (int i = 0; i < kListTones; ++i)
    std::snprintf(items[i], sizeof items[i], "%5.1f  %s", ctcss[i].tone / 100.0, ctcss[i].PL);
  std::snprintf(items[kToneDisabled], 40, "DISABLED");
  std::snprintf(items[kToneCustom], 40, "CUSTOM  ");
  std::snprintf(items[kToneDpl], 40, "DPL     ");
  const int r = get_choice(2, 0, items, kToneItems, 1, 0, 15, "TONE LIST", kToneHelp);
  if (r >= 0 && r < kListTones) {
    set_tone_list(mode, kind, r);
  } else if (r == kToneDisabled) {
    set_tone_disabled(mode, kind);
  } else if (r == kToneCustom) {
    // Escape (-1) leaves the word; anything above the limit is stored at it.
    set_tone_custom(mode, kind, getlongprio(custom_prompt, 2));
  }
  // DPL: the word stays as it is.
  ui::close_window();
  return r;
}

int autosel_question(int mode, uint8_t kind, const char* line1, const char* line2) {
  static const char kItems[2][40] = {" YES ", " NO  "};
  ui::open_window(ui::window::kAutoSelect);
  ui::put_at(1, 0, line1);
  ui::put_at(1, 1, line2);
  const int r = get_resp(10, 2, kItems, 2, 1, 0, 15, "AUTOSELECT", kAutoselHelp);
  if (r != kRespEscape) set_autosel(mode, kind, r == 0);
  ui::close_window();
  return r;
}

void prio_entry(int mode, const char* prompt, int (*set)(int, int)) {
  const int32_t n = getlongprio(prompt, 0);
  if (n == -1) return;
  set(mode, n);  // refuses 0 and anything above 32 with the beep
}

}  // namespace

// --- Value fields ---------------------------------------------------------

void showmodenum(int mode) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d/%d", mode + 1, image().max_chan + 1);
  field(kCurrentMode, 5, true, buf);
}

void showrxfreq(int mode) { freq_field(kReceiveFreq, decoderxfreq(mode)); }
void showtxfreq(int mode) { freq_field(kTransmitFreq, decodetxfreq(mode)); }

void showctcss(int mode) {
  char spl[kToneTextSize];
  do_showctcss(mode, spl);
  field(kCtcss, 35, false, spl);
}

void showpl(int mode) {
  char spl[kToneTextSize];
  do_showpl(mode, spl);
  field(kPl, 33, false, spl);
}

void showtot(int mode) { field(kTimeout, 13, true, padded(tot_text(grabtot(mode), "min"), 11).c_str()); }

void showsqltype(int mode) { field(kSquelch, 0, false, padded(sqltype_text(mode), 15).c_str()); }
void showscan(int mode) { field(kScanMode, 0, false, padded(scan_text(mode), 10).c_str()); }
void showscantype(int mode) { field(kScanType, 0, false, scantype_text(mode)); }
void showtalkback(int mode) { field(kTalkback, 0, false, padded(talkback_text(mode), 8).c_str()); }
void showprio1(int mode) { number_field(kPrio1, grabprio1(mode) + 1); }
void showprio2(int mode) { number_field(kPrio2, grabprio2(mode) + 1); }

void showscanlist(int mode) {
  field(kScanList, 41, true, scanlist_text(mode, kScanMember, kScanNotMember).c_str());
}

void showsynstep(int mode) { field(kSynthStep, 0, false, synstep_text(mode).c_str()); }

void showmode(int mode) {
  showmodenum(mode);
  showtxfreq(mode);
  showrxfreq(mode);
  showpl(mode);
  showctcss(mode);
  showtot(mode);
  showsqltype(mode);
  showscan(mode);
  showscantype(mode);
  showtalkback(mode);
  showprio1(mode);
  showprio2(mode);
  showscanlist(mode);
  showsynstep(mode);
}

// --- Edit screens ---------------------------------------------------------

int do_getctcss(int mode) { return tone_list(mode, kRxTone, "Custom CTCSS:"); }
int do_getpl(int mode) { return tone_list(mode, kTxTone, "Custom PL:"); }

int do_getautoselctcss(int mode) {
  return autosel_question(mode, kRxTone, "Do you want this CTCSS/DPL", "decode to be autoselected?");
}

int do_getautoselpl(int mode) {
  return autosel_question(mode, kTxTone, "Do you want this PL/DPL", "encode to be autoselected?");
}

int do_gettot(int mode) {
  ui::open_window(ui::window::kTimeoutTimer);
  char items[32][40] = {};
  std::snprintf(items[0], sizeof items[0], " FIXED (1 min)");
  for (unsigned k = 1; k < 32; ++k)
    std::snprintf(items[k], sizeof items[k], " %s ", tot_text(k, "min").c_str());
  const int r = get_choice(4, 0, items, 32, 1, 0, 15, "TIMEOUT TIMER", kTotHelp);
  ui::close_window();
  if (r >= 0) set_tot(mode, r);
  return r;
}

int do_getscantype(int mode) {
  ui::open_window(ui::window::kScanControl);
  char items[4][40] = {};
  for (int s = 0; s < 4; ++s) std::snprintf(items[s], sizeof items[s], " %.19s", gscantype[s]);
  const int r = get_choice(0, 0, items, 4, 1, 0, 15, "SCAN CONTROL", kScanTypeHelp);
  if (r >= 0) set_scantype(mode, r);
  ui::close_window();
  return r;
}

void getprio1(int mode) { prio_entry(mode, "Priority-1 mode#:", set_prio1); }
void getprio2(int mode) { prio_entry(mode, "Priority-2 mode#:", set_prio2); }

int do_getscanlist(int mode) {
  ui::open_window(ui::window::kScanList);
  ui::setwcolor(1);
  ui::put_at(0, 0, kScanTens);
  ui::put_at(0, 1, kScanUnits);
  auto mark = [mode](int n, int colour) {
    ui::setwcolor(colour);
    ui::w_xy(2 * n - 1, 2);
    ui::w_putchar(grabscanlist(mode, n) == 0 ? kScanMember : kScanNotMember);
  };
  for (int n = 1; n <= kMaxModes; ++n) mark(n, 0);
  ui::setwcolor(1);
  ui::put_at(0, 4, kScanKeys);

  int cur = 1;
  mark(cur, 2);
  auto move_to = [&](int n) {
    if (n == cur) return;
    mark(cur, 0);
    cur = n;
    mark(cur, 2);
  };
  int result = 0;
  while (result == 0) {
    int ch = 0, sc = 0;
    ui::read_key(&ch, &sc);
    if (ch == ' ') {
      do_togscanlist(mode, cur);
      mark(cur, 2);
      if (cur < kMaxModes) move_to(cur + 1);
    } else if (ch == 13) {
      result = 32;
    } else if (ch == 27) {
      result = kRespEscape;
    } else if (ch == 0) {
      switch (sc) {
        case pc::scan::Right:
        case pc::scan::Down:
        case pc::scan::F6:
          if (cur < kMaxModes) move_to(cur + 1);
          break;
        case pc::scan::Left:
        case pc::scan::Up:
          if (cur > 1) move_to(cur - 1);
          break;
        case pc::scan::F4: showmem(); break;
        default: break;
      }
    }
  }
  ui::close_window();
  return result;
}

void do_setsynstep() {
  ui::open_window(ui::window::kSynthesizerStep);
  ui::put_at(1, 1, "The synthesizer step is automatically");
  ui::put_at(1, 2, "calculated based on the frequency entry.");
  io_prompt("");
  ui::close_window();
}

// --- The editor loop --------------------------------------------------------

int editmodule() {
  Image& img = image();
  ui::setwcolor(1);
  status_bar();
  ui::open_window(ui::window::kProgrammingInformation);
  showmode(img.curmode);
  int remembered = 0;
  for (;;) {
    const int r =
        get_resp(2, 0, editor_items, kEditorItems, 1, remembered, 30, "PROGRAM MENU", kEditorHelp);
    const int mode = img.curmode;
    switch (r) {
      case kCurrentMode: {
        const int32_t n = getlongprio("Jump to mode#:", 0);
        if (n >= 1 && n <= img.max_chan + 1) img.curmode = n - 1;
        showmode(img.curmode);
        break;
      }
      case kReceiveFreq: {
        if (modrxfreq(mode) == -1) break;
        // A refused frequency still goes on, on the receive frequency as it was.
        const bool simplex = entry().simplex == 1;
        showrxfreq(mode);
        if (!simplex) auto_offset(mode);
        showtxfreq(mode);
        showsynstep(mode);
        if (simplex) {
          domodtxfreq(mode, decoderxfreq(mode));
          showtxfreq(mode);
        }
        break;
      }
      case kTransmitFreq:
        // The step the transmit frequency chooses can move the receive frequency.
        modtxfreq(mode);
        showtxfreq(mode);
        showrxfreq(mode);
        showsynstep(mode);
        break;
      case kCtcss:
        if (do_getctcss(mode) != kRespEscape) do_getautoselctcss(mode);
        showctcss(mode);
        break;
      case kPl:
        if (do_getpl(mode) != kRespEscape) do_getautoselpl(mode);
        showpl(mode);
        break;
      case kTimeout:
        do_gettot(mode);
        showtot(mode);
        break;
      case kSquelch:
        do_togsquelchtype(mode);
        showsqltype(mode);
        break;
      case kScanMode:
        do_togscan(mode);
        showscan(mode);
        break;
      case kScanType:
        do_getscantype(mode);
        showscantype(mode);
        break;
      case kTalkback:
        do_togtalkback(mode);
        showtalkback(mode);
        break;
      case kPrio1:
        getprio1(mode);
        showprio1(mode);
        break;
      case kPrio2:
        getprio2(mode);
        showprio2(mode);
        break;
      case kScanList:
        do_getscanlist(mode);
        showscanlist(mode);
        break;
      case kSynthStep:
        do_setsynstep();
        showsynstep(mode);
        break;
      case kRespPrev:
        if (img.curmode > 0) --img.curmode;
        showmode(img.curmode);
        break;
      case kRespNext:
        if (img.curmode < img.max_chan) ++img.curmode;
        showmode(img.curmode);
        break;
      case kRespEscape: ui::close_window(); return -1;
      default:  // F8: nothing here
        break;
    }
    if (r >= 0 && r < kEditorItems) remembered = r;
  }
}

}  // namespace modgen
