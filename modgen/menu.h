// The menu pieces every modgen screen uses: the selection routine of every
// menu and list, the F1 help window, the F4 free-memory box and the key
// prompt.
#pragma once

namespace modgen {

// What the selection routine returns besides the index of the chosen item.
constexpr int kRespEscape = -1;  // Escape
constexpr int kRespNext = -2;    // "+" or PgDn: the next mode
constexpr int kRespPrev = -3;    // "-" or PgUp: the previous mode
constexpr int kRespF8 = 20;      // F8: the main menu's quick listing

// The selection routine of every menu and list. item[] are 40-byte strings,
// laid out in columns of R = interior height of the top window: item i at
// (xoffset + (i / R) * deltaxval, yoffset + factor * (i % R)). bookmark is the
// item highlighted first. Result: the chosen index, or one of the kResp*
// codes above. F1 shows help(subject, helptext) and F4 showmem() without
// leaving the list. Leaves text colour 0 selected.
int get_resp(int xoffset, int yoffset, const char (*item)[40], int totalitems, int factor, int bookmark,
             int deltaxval, const char* subject, const char* helptext);
// As get_resp, for a list whose every result must be one of its items (the
// tone, time-out and scan-type lists): "+", "-", PgUp, PgDn and F8 are ignored
// and the list stays open, so a result equal to kRespF8 always means that item.
int get_choice(int xoffset, int yoffset, const char (*item)[40], int totalitems, int factor,
               int bookmark, int deltaxval, const char* subject, const char* helptext);
// The help window for subject; 1 when a text was shown, 0 for the "no help" notice.
int help(const char* subject, const char* helptext);
int countcr(const char* str);
// Writes str (or "Press a key to continue" when it is empty) centred on the last
// interior line of the top window in colour 1, then waits for a key (waitforkb).
char io_prompt(const char* str);
// The free-memory box (window::kFreeMemory).
void showmem();
// The "bytes free" figure of showmem: the free bytes the heap allocator holds
// (glibc mallinfo2's fordblks: freed chunks plus the untouched top of the heap).
long free_memory_bytes();

}  // namespace modgen
