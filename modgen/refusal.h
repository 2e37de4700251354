// The editor's edits on record `mode` of the program's image that answer a
// value they do not take with the speaker: the codecs of freq.h and tone.h
// only report a refusal, these sound it.
#pragma once
#include <cstdint>

namespace modgen {

// Refused input: the speaker's beep (880 Hz, 250 ms) and the terminal's bell.
void refuse();

// The frequency set (the mode's step chosen anew), or refuse() and 0.
int32_t domodrxfreq(int mode, uint32_t rxfreq);
int32_t domodtxfreq(int mode, uint32_t txfreq);
// The priority entries: 1 when done, else refuse() and 0.
int set_prio1(int mode, int n);
int set_prio2(int mode, int n);

}  // namespace modgen
