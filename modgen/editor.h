// The mode editor (main menu EDIT MODE DATA): every setting of one mode in
// window::kProgrammingInformation, each changed through a small screen of its own, straight into the
// mode record. "+"/"-" (PgDn/PgUp) move between modes; the mode shown is
// image().curmode, kept between visits.
//
// Value fields write at column 22 of their item's row in text colour 2 and
// leave colour 0 selected. Every screen takes the record index mode.
#pragma once

namespace modgen {

// The editor's 14 items and its help.
constexpr int kEditorItems = 14;
extern const char editor_items[kEditorItems][40];
extern const char kEditorHelp[];

// The scan list marks of the editor: member, not a member.
constexpr char kScanMember = '\xDE';
constexpr char kScanNotMember = '_';

// The editor loop; always -1.
int editmodule();

// Value fields, one per item row.
void showmodenum(int mode);   // row 0: "mode/count"
void showrxfreq(int mode);    // row 1
void showtxfreq(int mode);    // row 2
void showctcss(int mode);     // row 3: receive tone text
void showpl(int mode);        // row 4: transmit tone text
void showtot(int mode);       // row 5
void showsqltype(int mode);   // row 6
void showscan(int mode);      // row 7
void showscantype(int mode);  // row 8
void showtalkback(int mode);  // row 9
void showprio1(int mode);     // row 10
void showprio2(int mode);     // row 11
void showscanlist(int mode);  // row 12
void showsynstep(int mode);   // row 13
void showmode(int mode);      // all fourteen

// Edit screens. The lists return their get_choice result (kRespEscape after Escape).
int do_getctcss(int mode);         // tone list for rx_pl
int do_getpl(int mode);            // tone list for tx_pl
int do_getautoselctcss(int mode);  // YES sets, Escape keeps, anything else clears bit 15 of rx_pl
int do_getautoselpl(int mode);     // the same for tx_pl
int do_gettot(int mode);           // time-out list
int do_getscantype(int mode);      // scan type list
void getprio1(int mode);           // 1-32, else a beep
void getprio2(int mode);
int do_getscanlist(int mode);  // 32 after Enter, kRespEscape after Escape; toggles stay either way
void do_setsynstep();          // the notice that the step follows the frequency

}  // namespace modgen
