#include "modgen/refusal.h"

#include "modgen/freq.h"
#include "modgen/image.h"
#include "modgen/program_image.h"
#include "modgen/tone.h"
#include "pc/speaker.h"

namespace modgen {

namespace {

// The codec's write on the image's record, sounding its refusal.
template <typename F>
int sounding(int mode, F write) {
  x_channel_rec* r = image_record(mode);
  if (r && write(*r) == Refusal::kNone) return 1;
  refuse();
  return 0;
}

}  // namespace

void refuse() {
  pc::tone(880, 250);
  pc::bell();
}

int32_t domodrxfreq(int mode, uint32_t rxfreq) {
  return sounding(mode, [&](x_channel_rec& r) { return domodrxfreq(r, rxfreq); })
             ? static_cast<int32_t>(rxfreq)
             : 0;
}
int32_t domodtxfreq(int mode, uint32_t txfreq) {
  return sounding(mode, [&](x_channel_rec& r) { return domodtxfreq(r, txfreq); })
             ? static_cast<int32_t>(txfreq)
             : 0;
}
int set_prio1(int mode, int n) {
  return sounding(mode, [&](x_channel_rec& r) { return set_prio1(r, n); });
}
int set_prio2(int mode, int n) {
  return sounding(mode, [&](x_channel_rec& r) { return set_prio2(r, n); });
}

}  // namespace modgen
