#include "modgen/listing.h"

#include <cstdio>

#include "modgen/freq.h"
#include "modgen/tone.h"

namespace modgen {

namespace {

template <typename... Args>
std::string format(const char* fmt, Args... args) {
  char buf[256];  // the longest line is well under this
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

std::vector<std::string> mode_lines(const x_channel_rec& rec, int number) {
  std::vector<std::string> out;
  char rx_tone[kToneTextSize], tx_tone[kToneTextSize];
  do_showctcss(rec, rx_tone);
  do_showpl(rec, tx_tone);
  out.push_back(format("Mode %d\r\n", number));
  out.push_back(std::string(62, '=') + "\r\n");
  const std::string rx = freq_text(decoderxfreq(rec)), tx = freq_text(decodetxfreq(rec));
  out.push_back(format("         RX Freq: %s  CTCSS: %s\r\n", rx.c_str(), rx_tone));
  out.push_back(format("         TX Freq: %s     PL: %s\r\n", tx.c_str(), tx_tone));
  out.push_back(format("   Timeout Timer: %s\r\n", tot_text(grabtot(rec), "Minutes").c_str()));
  out.push_back(format("    Squelch Type: %s\r\n", sqltype_text(rec)));
  out.push_back(format("       Scan Mode: %s\r\n", scan_text(rec)));
  out.push_back(format("       Scan Type: %s\r\n", scantype_text(rec)));
  out.push_back(format("   Talkback Scan: %s\r\n", talkback_text(rec)));
  out.push_back(format(" Priority-1 Mode: %d\r\n", grabprio1(rec) + 1));
  out.push_back(format(" Priority-2 Mode: %d\r\n", grabprio2(rec) + 1));
  out.push_back(format("        Scanlist: %s\r\n", scanlist_text(rec, '+', '-').c_str()));
  out.push_back(format("Synthesizer Step: %s\r\n\n", synstep_text(rec).c_str()));
  return out;
}

const char* radio_name(const Image& img) {
  const int r = img.radio;
  return syntortype[r >= 0 && r < 6 ? r : 0];
}

}  // namespace

std::vector<std::string> listing_lines(const Image& img, const std::string& date) {
  std::vector<std::string> lines;
  lines.push_back(format("%s MODULE DATA CREATED: %s\r\n\n", radio_name(img), date.c_str()));
  const int modes = modes_in_use(img);
  for (int m = 1; m <= modes; ++m) {
    for (auto& l : mode_lines(img.channel[m - 1], m)) lines.push_back(std::move(l));
    if (m % 4 == 0) lines.push_back("\f");
  }
  if (modes % 4 != 0) lines.push_back("\f");
  return lines;
}

std::vector<std::string> quick_listing_lines(const Image& img) {
  std::vector<std::string> lines;
  const int modes = modes_in_use(img);
  for (int m = 1; m <= modes; ++m)
    lines.push_back(
        format("Mode %2d: RX Freq: %s\r\n", m, freq_text(decoderxfreq(img.channel[m - 1])).c_str()));
  lines.push_back("\f");
  return lines;
}

}  // namespace modgen
