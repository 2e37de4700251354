#include "codeplug/core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "codeplug/csv.h"

namespace codeplug {
namespace {

const std::string kHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,"
    "Skip,Comment\r\n";

// plugedit's own record for receive and transmit 146.5200 MHz, no tones,
// time-out code 20, no scan list.
const uint8_t kPlugeditRecord[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xDF, 0xFF, 0xDF,
                                     0x5F, 0x80, 0x80, 0xE1, 0x23, 0x63, 0x4C, 0x25};
// modgen's default record: 144.0000 MHz both ways.
const uint8_t kModgenRecord[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0x5F, 0x80, 0x60, 0x69, 0x22, 0x0D, 0x5D, 0x7A};

std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> module_of(std::initializer_list<const uint8_t*> records, size_t size) {
  std::vector<uint8_t> m(size, 0xFF);
  size_t at = 0;
  for (const uint8_t* r : records) {
    std::memcpy(m.data() + at, r, std::min<size_t>(16, size - at));
    at += 16;
  }
  return m;
}

Input input(Format f, const std::vector<uint8_t>& data, Options o = {}, const std::string& name = "IN") {
  o.from = f;
  Input in;
  Result r = read_input(name, data, o, in);
  EXPECT_TRUE(r.ok) << r.error;
  return in;
}

std::string notes_text(const Result& r) {
  std::string s;
  for (const auto& n : r.notes) s += n + "\n";
  return s;
}

constexpr Format kContainers[] = {Format::Raw, Format::Hex, Format::Image, Format::ImageHex,
                                  Format::Bi2};

// Random modules in every container, converted to every container: the
// bytes come out as they went in (a smaller module padded with FFh), or a
// conversion that would drop bytes that are not FFh is refused naming the
// first of them, and with --truncate drops only those.
TEST(Containers, EveryPairKeepsTheModuleBytes) {
  std::mt19937 rng(2716);
  for (int round = 0; round < 40; ++round) {
    std::vector<uint8_t> image(kImageBytes);
    for (auto& b : image) b = static_cast<uint8_t>(rng());
    // Some modules end early (as most do), blank from a random byte on.
    if (round % 3 != 0)
      std::fill(image.begin() + static_cast<long>(rng() % kImageBytes), image.end(), 0xFF);
    for (Format s : kContainers) {
      Module src;
      src.bytes.assign(image.begin(), image.begin() + static_cast<long>(capacity(s)));
      // A raw file holds whole records or not: any length up to 512.
      if (s == Format::Raw) src.bytes.resize(1 + rng() % kRawBytes);
      const Input in = input(s, container_bytes(src, s, src.bytes.size()));
      ASSERT_EQ(in.module.image(), src.image()) << format_name(s);
      for (Format t : kContainers) {
        SCOPED_TRACE(std::string(format_name(s)) + " -> " + format_name(t) + ", round " +
                     std::to_string(round));
        std::vector<uint8_t> out;
        const auto beyond = first_data_byte(src, capacity(t));
        Result r = convert(in, t, "OUT", {}, out);
        if (beyond) {
          EXPECT_FALSE(r.ok);
          char at[8];
          std::snprintf(at, sizeof at, "%04zX", *beyond);
          EXPECT_NE(r.error.find(std::string("byte ") + at + "h is not FFh"), std::string::npos)
              << r.error;
          EXPECT_TRUE(out.empty());
          Options cut;
          cut.truncate = true;
          ASSERT_TRUE(convert(in, t, "OUT", cut, out).ok);
          const Input back = input(t, out);
          const std::vector<uint8_t> want = src.image(), got = back.module.image();
          EXPECT_TRUE(
              std::equal(got.begin(), got.begin() + static_cast<long>(capacity(t)), want.begin()));
          continue;
        }
        ASSERT_TRUE(r.ok) << r.error;
        const Input back = input(t, out);
        EXPECT_EQ(back.module.image(), src.image());
        std::vector<std::string> lines;
        EXPECT_EQ(diff(in, back, lines), kExitOk);
        if (s == t && s != Format::Raw) {
          EXPECT_EQ(out, container_bytes(src, s, src.bytes.size()));
        }
      }
    }
  }
}

TEST(Containers, RawToRawIsTheSameFileAndAnImageGivesItsRecordsInUse) {
  const std::vector<uint8_t> raw = module_of({kModgenRecord, kModgenRecord}, 20);  // a short last record
  std::vector<uint8_t> out;
  ASSERT_TRUE(convert(input(Format::Raw, raw), Format::Raw, "OUT", {}, out).ok);
  EXPECT_EQ(out, raw);
  ASSERT_TRUE(convert(input(Format::Image, module_of({kModgenRecord, kModgenRecord}, kImageBytes)),
                      Format::Raw, "OUT", {}, out)
                  .ok);
  EXPECT_EQ(out, module_of({kModgenRecord, kModgenRecord}, 32));
}

// Each layout's reading of the same bytes, and what the other reads of them.
TEST(Layouts, AcrossLayoutsTheBytesStayAndTheOtherReadingIsListed) {
  uint8_t scanning[16];
  std::memcpy(scanning, kModgenRecord, 16);
  scanning[3] = 0x3F;  // modes 1 and 2 in modgen's scan list: bits 7 and 6 of byte 3
  const Input raw = input(Format::Raw, module_of({scanning}, 16));
  EXPECT_EQ(raw.values.modes[0].scan, 0b11u);
  std::vector<uint8_t> out;
  Result r = convert(raw, Format::Bi2, "OUT.2BI", {}, out);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 16),
            std::vector<uint8_t>(scanning, scanning + 16));
  EXPECT_NE(notes_text(r).find(
                "OUT.2BI: mode 1: plugedit reads the scan list as 25,26 where modgen reads 1,2"),
            std::string::npos)
      << notes_text(r);
  // The same bytes as plugedit's layout, named: an image read with --layout.
  Options pe;
  pe.layout = Layout::Plugedit;
  const Input img = input(Format::Image, module_of({scanning}, kImageBytes), pe);
  EXPECT_EQ(img.values.modes[0].scan, 0b11u << 24);
  EXPECT_TRUE(convert(img, Format::Bi2, "OUT.2BI", pe, out).notes.empty())
      << "same layout, nothing to say";
}

TEST(Layouts, TranslateWritesWhatTheOtherProgramShowsAndListsWhatItCannotCarry) {
  const Input bi = input(Format::Bi2, module_of({kPlugeditRecord}, kRawBytes));
  const Mode& m = bi.values.modes[0];
  EXPECT_EQ(m.rx_hz, 146520000);
  EXPECT_EQ(m.tx_hz, 146520000);
  Options o;
  o.translate = true;
  std::vector<uint8_t> out;
  Result r = convert(bi, Format::Image, "OUT", o, out);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(std::memcmp(out.data(), kPlugeditRecord, 16), 0) << "re-encoded in modgen's layout";
  const Input back = input(Format::Image, out);
  EXPECT_TRUE(compare(bi.values, back.values, fields_of(Layout::Plugedit)).empty());
  EXPECT_EQ(notes_text(r), "");
  // plugedit's time-out code 0 is no time-out; modgen's code 0 is a fixed minute.
  uint8_t none[16];
  std::memcpy(none, kPlugeditRecord, 16);
  none[8] = 0xFF;
  r = convert(input(Format::Bi2, module_of({none}, kRawBytes)), Format::Image, "OUT", o, out);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(notes_text(r),
            "OUT: modgen's layout cannot hold the time-out of mode 1 (reads back as fixed 1 min)\n");
}

TEST(Layouts, ATransmitOnlyChannelIsNamedNeverDropped) {
  // plugedit's encoding of receive 0, transmit 146.52 MHz.
  Plug p;
  p.modes[0].used = true;
  p.modes[0].tx_hz = 146520000;
  uint8_t bytes[kRawBytes];
  ASSERT_TRUE(encode_modes(p, Layout::Plugedit, bytes).empty());
  const Input bi = input(Format::Bi2, std::vector<uint8_t>(bytes, bytes + kRawBytes));
  ASSERT_TRUE(bi.values.modes[0].used);
  EXPECT_EQ(bi.values.modes[0].rx_hz, 0);
  std::vector<uint8_t> out;
  Result r = convert(bi, Format::Raw, "OUT", {}, out);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 16),
            std::vector<uint8_t>(bytes, bytes + 16));
  EXPECT_NE(notes_text(r).find("OUT: mode 1: modgen reads the receive as"), std::string::npos)
      << notes_text(r);
  Options o;
  o.translate = true;
  r = convert(bi, Format::Raw, "OUT", o, out);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("IN: mode 1: transmit only (146.5200 MHz, no receive frequency)"),
            std::string::npos)
      << r.error;
  r = convert(bi, Format::Csv, "OUT", {}, out);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("CHIRP has no transmit-only memory"), std::string::npos) << r.error;
}

TEST(Diff, ModulesCompareBytesFirstAShorterOnePaddedWithFF) {
  std::vector<uint8_t> image(kImageBytes, 0xFF);
  for (int i = 0; i < 12; ++i) std::memcpy(image.data() + 16 * i, kModgenRecord, 16);
  const Input img = input(Format::Image, image);
  std::vector<uint8_t> hex;
  ASSERT_TRUE(convert(img, Format::Hex, "H", {}, hex).ok);
  const Input h = input(Format::Hex, hex);
  EXPECT_EQ(h.module.bytes.size(), 12u * 16);
  std::vector<std::string> lines;
  EXPECT_EQ(diff(h, img, lines), kExitOk);
  EXPECT_TRUE(lines.empty());
  // The same bytes read in the other layout are the same module.
  EXPECT_EQ(diff(input(Format::Bi2, image), img, lines), kExitOk);

  std::vector<uint8_t> changed = image;
  changed[0x305] = 0x12;         // beyond the modes
  changed[16 * 2 + 10] ^= 0x80;  // mode 3's prio1 bit 7: no field reads it
  changed[16 * 4 + 8] = 0x57;    // mode 5's time-out code 21
  EXPECT_EQ(diff(img, input(Format::Image, changed), lines), kExitBad);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "IN (image, modgen layout) | IN (image, modgen layout)", "mode 5: time-out: 5:00 | 5:15",
                "mode 3: bytes 002A differ (no field modgen reads differs)", "bytes 0305 differ"}));
}

TEST(Diff, AgainstCsvComparesValues) {
  const Input img = input(Format::Image, module_of({kModgenRecord}, kImageBytes));
  const std::string row = "1,A,144.000000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,tot=20\r\n";
  const Input same = input(Format::Csv, bytes_of(kHeader + row));
  std::vector<std::string> lines;
  EXPECT_EQ(diff(img, same, lines), kExitOk) << (lines.size() < 2 ? "" : lines[1]);
  const Input other =
      input(Format::Csv, bytes_of(kHeader + "1,A,144.005000,,0,,88.5,88.5,023,NN,FM,5.00,,tot=20\r\n"));
  EXPECT_EQ(diff(img, other, lines), kExitBad);
  EXPECT_EQ(lines, (std::vector<std::string>{"IN (image, modgen layout) | IN (csv)",
                                             "mode 1: receive: 144.0000 | 144.0050",
                                             "mode 1: transmit: 144.0000 | 144.0050"}));
  // Values as words, without the padding of modgen's screen.
  const Input scans =
      input(Format::Csv,
            bytes_of(kHeader + "1,A,144.000000,,0,,88.5,88.5,023,NN,FM,5.00,,tot=20 type=nonprio\r\n"));
  EXPECT_EQ(diff(img, scans, lines), kExitBad);
  EXPECT_EQ(lines, (std::vector<std::string>{"IN (image, modgen layout) | IN (csv)",
                                             "mode 1: scan type: No Scan | Non-Priority"}));
}

// Two CSV files differ also in what no module holds: a Name, the Comment's
// text, Skip; against a module these cannot be compared.
TEST(Diff, TwoCsvFilesCompareNamesCommentsAndSkip) {
  const std::string a = "1,A,144.000000,,0,,88.5,88.5,023,NN,FM,5.00,,tot=20\r\n";
  const std::string b = "1,B,144.000000,,0,,88.5,88.5,023,NN,FM,5.00,S,tot=20 my words\r\n";
  const Input x = input(Format::Csv, bytes_of(kHeader + a)),
              y = input(Format::Csv, bytes_of(kHeader + b));
  std::vector<std::string> lines;
  EXPECT_EQ(diff(x, y, lines), kExitBad);
  EXPECT_EQ(lines, (std::vector<std::string>{"IN (csv) | IN (csv)", "mode 1: Name: \"A\" | \"B\"",
                                             "mode 1: Comment: \"\" | \"my words\"",
                                             "mode 1: Skip: \"\" | \"S\""}));
  EXPECT_EQ(diff(x, x, lines), kExitOk);
  const Input img = input(Format::Image, module_of({kModgenRecord}, kImageBytes));
  EXPECT_EQ(diff(img, y, lines), kExitOk) << (lines.size() < 2 ? "" : lines[1]);
}

TEST(Show, EightyColumnsTheLayoutNamedBlankAndOutOfBandFlagged) {
  std::string csv = kHeader;
  for (int i = 1; i <= 32; ++i)
    csv += std::to_string(i) +
           ",R,146.520000,split,189.995000,Cross,254.1,250.3,023,NN,FM,5.00,,\"tot=0 "
           "type=dual p1=31 p2=32 scan=1,3,5,7,9,11,13,15,17,19,21,23,25,27,29,31\"\r\n";
  const Input in = input(Format::Csv, bytes_of(csv));
  std::vector<uint8_t> image;
  ASSERT_TRUE(convert(in, Format::Image, "X", {}, image).ok);
  const Input img = input(Format::Image, image, {}, "X.BIN");
  const std::string text = show(img, {});
  EXPECT_EQ(text.substr(0, text.find('\n')), "X.BIN: image, modgen layout, 32 modes");
  size_t lines = 0;
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1, ++lines)
    EXPECT_LE(nl - at, 80u) << text.substr(at, nl - at);
  EXPECT_EQ(lines, 34u);
  EXPECT_NE(text.find("Fixed (1 min)"), std::string::npos);
  ShowOptions wide;
  wide.wide = true;
  EXPECT_NE(show(img, wide).find("1,3,5,7,9,11,13,15,17,19,21,23,25,27,29,31"), std::string::npos);

  EXPECT_EQ(show(input(Format::Image, std::vector<uint8_t>(kImageBytes, 0xFF), {}, "B"), {}),
            "B: image, modgen layout, 0 modes\nblank (all FFh)\n");
  // A module read elsewhere may hold anything: outside the band is flagged.
  uint8_t far[16];
  std::memcpy(far, kModgenRecord, 16);
  far[12] = 0xFF;  // the coarse count's high bits: far above the band
  far[13] = 0xFF;
  const std::string odd = show(input(Format::Raw, module_of({far}, 16)), {});
  EXPECT_NE(odd.find('!'), std::string::npos) << odd;
  EXPECT_NE(odd.find("! outside the radio's 140.0000-190.0000 MHz"), std::string::npos) << odd;
}

TEST(Show, EachLayoutShowsItsOwnTimeOut) {
  uint8_t none[16];
  std::memcpy(none, kPlugeditRecord, 16);
  none[8] = 0xFF;  // code 0
  const std::string pe = show(input(Format::Bi2, module_of({none}, kRawBytes)), {});
  EXPECT_NE(pe.find("146.5200  146.5200  off     off     -  "), std::string::npos) << pe;
  const std::string mg = show(input(Format::Raw, module_of({none}, 16)), {});
  EXPECT_NE(mg.find("Fixed (1 min)"), std::string::npos) << mg;
}

// A CSV is told by its header whatever its cells hold; other text is never
// taken for a module.
TEST(Detect, TheHeaderMakesACsvAndTextIsNoModule) {
  std::string munich = kHeader;
  for (int i = 1; i <= 32; ++i)
    munich += std::to_string(i) + ",M\xFCnchen" + '\0' + ",146.52,,0,,88.5,88.5,023,NN,FM,5.00,,\r\n";
  struct Case {
    std::string data, name;
    std::optional<Format> want;
  } cases[] = {
      {munich, "plug", Format::Csv},
      {std::string(kHeader) + std::string("1,\0,146.52\r\n", 12), "x", Format::Csv},
      {"\xEF\xBB\xBFLocation;Name;Frequency\r\n", "x", Format::Csv},
      {"hello\nworld\n", "x", std::nullopt},
      {"hello\xFC world\n", "x", std::nullopt},
      {"name,frequency\n", "x.csv", Format::Csv},
      {":10000000FFFFFFFFFFFFFFFF5F806069220D5D7A8E\r\n:00000001FF\r\n", "x", Format::Hex},
      {std::string(kImageBytes, '\xFF'), "x", Format::Image},
      {std::string(512, '\xFF') + std::string(1, '\0'), "x", Format::Bi2},
      {std::string(64, '\xFF'), "x", Format::Raw},
      {std::string(700, '\xFF'), "x", std::nullopt},
  };
  for (const auto& c : cases) {
    const Detected d = detect_format(bytes_of(c.data), c.name);
    EXPECT_EQ(d.format, c.want) << c.data.substr(0, 40) << " " << d.why;
  }
}

const char* extension_of(Format f) {
  switch (f) {
    case Format::Raw: return ".raw";
    case Format::Hex: return ".hex";
    case Format::Image: return ".bin";
    case Format::ImageHex: return ".ihx";
    case Format::Bi2: return ".2bi";
    case Format::Csv: break;
  }
  return ".csv";
}

// Whatever module codeplug writes reads back as that module: under the name
// it writes it under, always; under another name ("-", OUT.DAT) by its
// contents, or the writer says how to read it back. The modules include
// those that look like something else: all-printable records, HEX-like and
// CSV-like starts followed by binary, a UTF-16 byte-order mark.
TEST(Containers, WhatIsWrittenReadsBackAsThatModule) {
  std::mt19937 rng(26);
  auto printable = [&rng](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(0x20 + rng() % 95);
    return s;
  };
  auto binary = [&rng](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(rng());
    return s;
  };
  std::vector<std::string> modules = {"0123456789ABCDEF",
                                      "0123456789ABCDEF" + std::string(16, '\xFF'),
                                      std::string(16 * 12, 'A'),
                                      printable(512),
                                      ":10000000" + printable(23) + binary(96),
                                      ":10000000" + printable(116) + "\x01\x02\x03",
                                      kHeader.substr(0, 32) + binary(64),
                                      std::string("\xFF\xFE:\0"
                                                  "1\0"
                                                  "0\0"
                                                  "0\0",
                                                  10) +
                                          std::string(70, '\0'),
                                      "\xEF\xBB\xBF" + printable(45)};
  for (int i = 0; i < 20; ++i) modules.push_back(binary(16 * (1 + rng() % 32)));
  for (int i = 0; i < 20; ++i) modules.push_back(printable(16 * (1 + rng() % 32)));
  int told_how = 0;
  for (const std::string& bytes : modules) {
    const Input in = input(Format::Raw, bytes_of(bytes));
    for (Format to : kContainers) {
      for (int modes : {0, 8}) {
        for (const std::string& name :
             {std::string("OUT") + extension_of(to), std::string("-"), std::string("OUT.DAT")}) {
          SCOPED_TRACE(std::string(format_name(to)) + " " + name + " --modes " + std::to_string(modes) +
                       ": " + bytes.substr(0, 24));
          Options o;
          o.modes = modes;
          o.truncate = true;
          std::vector<uint8_t> out;
          const Result w = convert(in, to, name, o, out);
          ASSERT_TRUE(w.ok) << w.error;
          const bool told =
              notes_text(w).find("codeplug reads them back with --from") != std::string::npos;
          if (name != "-" && name != "OUT.DAT") {
            EXPECT_FALSE(told) << notes_text(w);
          }
          told_how += told ? 1 : 0;
          Input back;
          Options again;
          if (told) again.from = to;
          const Result r = read_input(name, out, again, back);
          ASSERT_TRUE(r.ok) << r.error;
          EXPECT_EQ(back.format, to) << format_name(back.format);
          std::vector<uint8_t> want = in.module.image();
          if (modes > 0 && (to == Format::Raw || to == Format::Hex))
            std::fill(want.begin() + 16 * modes, want.end(), 0xFF);
          EXPECT_EQ(back.module.image(), want);
          if (to == Format::Raw) {
            EXPECT_EQ(back.module.bytes, out);
          }
        }
      }
    }
  }
  EXPECT_GT(told_how, 0);  // printable modules under OUT.DAT need --from
}

std::string utf16(const std::string& ascii, bool le) {
  std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii) out += le ? std::string{c, '\0'} : std::string{'\0', c};
  return out;
}

// Text in UTF-16 is read as the text it says, or refused naming the
// encoding; never a raw module of its bytes. A module's bytes that begin
// with FF FE are still a module.
TEST(Detect, Utf16TextIsReadAsItsTextOrRefusedNamingIt) {
  const std::string hex = ":10000000FFFFFFFFFFFFFFFF5F806069220D5D7A4A\r\n:00000001FF\r\n";
  const std::string csv = kHeader + "1,A,146.520000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,\r\n";
  struct Case {
    std::string data, name;
    std::optional<Format> want;
    std::string says;  // in the note, or in the refusal
  } cases[] = {
      {utf16(hex, true), "x", Format::Hex, "x: UTF-16LE text, read as the same text in UTF-8"},
      {utf16(hex, false), "x.hex", Format::Hex, "x.hex: UTF-16BE text"},
      {utf16(csv, true), "x", Format::Csv, "UTF-16LE text"},
      {utf16(csv, false), "x.csv", Format::Csv, "x.csv: UTF-16BE text"},
      {utf16("hello world\r\n", true), "x", std::nullopt,
       "UTF-16LE text that is neither Intel HEX nor CHIRP CSV"},
      {utf16(hex, true) + "\x0A", "x", std::nullopt, "UTF-16LE text with an odd number of bytes (119)"},
      {utf16(hex.substr(0, 20), true) + std::string("\x00\xD8:\0", 4) + utf16(hex, true).substr(42), "x",
       std::nullopt, "UTF-16LE text with a broken surrogate pair at byte 42"},
      // Without a byte-order mark, as iconv writes it: ASCII text all through.
      {utf16(hex, true).substr(2), "x", Format::Hex, "x: UTF-16LE (without a byte-order mark) text"},
      {utf16(csv, false).substr(2), "x", Format::Csv, "UTF-16BE (without a byte-order mark) text"},
      // Every other byte 00 but not all the rest text: a module.
      {std::string("\x5F\x00\x60\x00\x22\x00\x0D\x00\xB5\x00", 10) + std::string(54, '\xFF'), "x",
       Format::Raw, ""},
      // FF FE and binary: a module, as modgen reads it.
      {std::string("\xFF\xFE\x5F\x80\x60\x69\x22\x0D\x5D\x7A", 10) + std::string(54, '\xFF'), "x",
       Format::Raw, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.says);
    const Detected d = detect_format(bytes_of(c.data), c.name);
    EXPECT_EQ(d.format, c.want) << d.why;
    Input in;
    const Result r = read_input(c.name, bytes_of(c.data), {}, in);
    EXPECT_EQ(r.ok, c.want.has_value()) << r.error;
    EXPECT_NE((r.error + notes_text(r)).find(c.says), std::string::npos) << r.error << notes_text(r);
    // No --from reads broken text as text.
    if (c.says.find(" with ") != std::string::npos) {
      EXPECT_EQ(r.error.find("--from"), std::string::npos) << r.error;
    }
    if (c.want == Format::Hex) {
      EXPECT_EQ(in.module.bytes, module_of({kModgenRecord}, 16));
    }
    if (c.want == Format::Csv) {
      EXPECT_EQ(in.values.modes[0].rx_hz, 146520000);
    }
  }
  // Named as raw, the bytes are raw; named as HEX, they are decoded.
  Input in;
  Options raw;
  raw.from = Format::Raw;
  ASSERT_TRUE(read_input("x", bytes_of(utf16(hex, true)), raw, in).ok);
  EXPECT_EQ(in.module.bytes, bytes_of(utf16(hex, true).substr(0, kRawBytes)));
  Options as_hex;
  as_hex.from = Format::Hex;
  ASSERT_TRUE(read_input("x", bytes_of(utf16(hex, true)), as_hex, in).ok);
  EXPECT_EQ(in.module.bytes, module_of({kModgenRecord}, 16));
}

// A .raw name decides for a module codeplug could have written (up to 512
// bytes, whatever they are), with a note when they are text; a longer text
// under it is the text it says, as before the name counted.
TEST(Detect, ARawNameReadsModulesAndTellsText) {
  std::string hex = ":10000000FFFFFFFFFFFFFFFF5F806069220D5D7A4A\r\n";
  while (hex.size() < 600) hex += ":10000000FFFFFFFFFFFFFFFF5F806069220D5D7A4A\r\n";
  hex += ":00000001FF\r\n";
  const std::string one = ":10000000FFFFFFFFFFFFFFFF5F806069220D5D7A4A\r\n:00000001FF\r\n";
  std::string binary(600, '\xFF');
  binary[0] = '\x12';
  struct Case {
    std::string data;
    std::optional<Format> want;
    std::string note;  // "" for none
  } cases[] = {
      {hex, Format::Hex, ""},
      {utf16(hex, true), Format::Hex, "x.raw: UTF-16LE text"},
      {one, Format::Raw,
       "x.raw: its bytes are text (hex by their contents), read as a raw module by the name .raw "
       "(--from hex "
       "reads the text)"},
      {"0123456789ABCDEF", Format::Raw,
       "x.raw: its bytes are text, read as a raw module by the name .raw"},
      {std::string(16, '\xFF'), Format::Raw, ""},
      {binary, Format::Raw, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data.substr(0, 20));
    EXPECT_EQ(detect_format(bytes_of(c.data), "x.raw").format, c.want);
    Input in;
    const Result r = read_input("x.raw", bytes_of(c.data), {}, in);
    EXPECT_TRUE(r.ok) << r.error;
    if (c.want == Format::Hex) {
      EXPECT_EQ(in.module.at(8), 0x5F);
    }
    if (c.note.empty()) {
      EXPECT_EQ(notes_text(r).find("its bytes are text"), std::string::npos) << notes_text(r);
    } else {
      EXPECT_NE(notes_text(r).find(c.note), std::string::npos) << notes_text(r);
    }
  }
}

std::string hex_record(unsigned address, const std::string& data) {
  std::string bytes{static_cast<char>(data.size()), static_cast<char>(address >> 8),
                    static_cast<char>(address & 255), '\0'};
  bytes += data;
  unsigned sum = 0;
  char out[600];
  int n = std::snprintf(out, sizeof out, ":");
  for (char c : bytes) {
    n += std::snprintf(out + n, sizeof out - static_cast<size_t>(n), "%02X", static_cast<uint8_t>(c));
    sum += static_cast<uint8_t>(c);
  }
  std::snprintf(out + n, sizeof out - static_cast<size_t>(n), "%02X\r\n", (0x100 - sum % 256) % 256);
  return out;
}

// HEX as other tools write it, or as a cut-off transfer leaves it: no record
// lost or changed without a word.
TEST(Hex, ForeignFilesLoseNoRecordInSilence) {
  const std::string a(reinterpret_cast<const char*>(kModgenRecord), 16), b(16, '\x11');
  const std::string eof = ":00000001FF\r\n";
  struct Case {
    std::string text;
    bool partial;
    std::string error;  // "" when it reads
    std::string note;
    size_t bytes;  // what it reads
  } cases[] = {
      {hex_record(0, a) + hex_record(0x10, "") + hex_record(0x10, b) + eof, false, "",
       "line 2: a data record of length 0, passed over (srec_cat warns \"empty data record ignored\"",
       32},
      {hex_record(0, a) + "\r\n\n" + hex_record(0x10, b) + "\n" + eof, false, "",
       "blank lines between the records, passed over", 32},
      {hex_record(0, a) + hex_record(0, a) + eof, false, "",
       "line 2: repeats bytes of line 1 from 0000h", 16},
      {hex_record(0, a) + hex_record(0x10, b) + hex_record(0x18, std::string(8, '\x22')) + eof, false,
       "x: line 3: overlaps line 2 at 0018h with other bytes (11h there, 22h here)", "", 0},
      {hex_record(0, a) + hex_record(0x10, b), false,
       "x: no end-of-file record (:00000001FF) after line 2: the file may be cut off", "", 0},
      {hex_record(0, a) + hex_record(0x10, b), true, "",
       "x: no end-of-file record: read as far as line 2 (--partial)", 32},
      // Cut off in the middle of a record, as a transfer usually stops.
      {hex_record(0, a) + hex_record(0x10, b).substr(0, 20), false,
       "x: line 2: a record cut off before its end, and no end-of-file record: the file may be cut off",
       "", 0},
      {hex_record(0, a) + hex_record(0x10, b).substr(0, 2), false,
       "x: line 2: a record cut off before its end, and no end-of-file record", "", 0},
      {hex_record(0, a) + hex_record(0x10, b).substr(0, 20), true, "",
       "x: line 2: a record cut off before its end, not read (--partial)\nx: no end-of-file record: "
       "read as far "
       "as line 1 (--partial)",
       16},
      // A bad record with its line end is still a bad record.
      {hex_record(0, a) + hex_record(0x10, b).substr(0, 20) + "\r\n", true,
       "x: line 2: Checksum error in intel Hex file.", "", 0},
      // Two files joined: what follows the end record is not read, and said.
      {hex_record(0, a) + eof + hex_record(0x10, b) + eof, false, "",
       "x: line 3: text after the end-of-file record (line 2), not read", 16},
      // A DOS editor's Ctrl-Z and blank lines after the end are nothing.
      {hex_record(0, a) + hex_record(0x10, b) + eof + "\r\n\x1A", false, "", "", 32},
      {hex_record(0, a) + hex_record(0x7F8, b.substr(0, 9)) + eof, false,
       "x: line 2: Address out of range in intel Hex file.", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Options o;
    o.from = Format::Hex;
    o.partial = c.partial;
    Input in;
    const Result r = read_input("x", bytes_of(c.text), o, in);
    EXPECT_EQ(r.error.substr(0, c.error.size()), c.error);
    if (!c.error.empty()) continue;
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(notes_text(r).find(c.note), std::string::npos) << notes_text(r);
    if (c.note.empty()) {
      EXPECT_EQ(notes_text(r), "");
    }
    EXPECT_EQ(in.module.bytes.size(), c.bytes);
    EXPECT_EQ(in.module.at(16), c.bytes > 16 ? 0x11 : 0xFF);
  }
}

// What an input or --modes would drop is refused unless --truncate, naming
// the first byte or the modes; with it, named as dropped.
TEST(Containers, DropsAreRefusedUnlessTruncate) {
  std::vector<uint8_t> big(600, 0xFF);
  big[0x230] = 0;
  std::vector<uint8_t> image_and_more(kImageBytes + 16, 0xFF);
  image_and_more[kImageBytes + 3] = 1;
  std::vector<uint8_t> twobi_and_more(k2biBytes + 16, 0xFF);
  twobi_and_more[kRawBytes] = 0;  // the trailing zero is no data
  twobi_and_more[k2biBytes + 1] = 7;
  struct Case {
    Format from;
    std::vector<uint8_t> data;
    std::string refused;
  } cases[] = {
      {Format::Raw, big,
       "x: byte 0230h is not FFh, and raw holds 512 bytes (0000-01FFh): nothing read "
       "(--truncate drops the bytes from 0230h)"},
      {Format::Image, image_and_more, "x: byte 0803h is not FFh, and image holds 2048 bytes"},
      {Format::Bi2, twobi_and_more, "x: byte 0202h is not FFh, and 2bi holds 512 bytes"},
  };
  for (const auto& c : cases) {
    Options o;
    o.from = c.from;
    Input in;
    Result r = read_input("x", c.data, o, in);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.substr(0, c.refused.size()), c.refused);
    o.truncate = true;
    r = read_input("x", c.data, o, in);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_NE(notes_text(r).find("are dropped (--truncate)"), std::string::npos) << notes_text(r);
  }
  // A .raw name says raw at any size, and the same rule holds.
  Input in;
  EXPECT_FALSE(read_input("x.raw", big, {}, in).ok);

  std::vector<uint8_t> twelve = module_of({}, 12 * 16);
  twelve[16 * 9] = 0x12;
  twelve[16 * 11] = 0x34;
  const Input raw = input(Format::Raw, twelve);
  std::vector<uint8_t> out;
  Options o;
  o.modes = 8;
  Result r = convert(raw, Format::Raw, "OUT.RAW", o, out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error,
            "IN: modes 10,12 hold data, and --modes 8 writes 8 modes: nothing written (--truncate drops "
            "modes 10,12)");
  EXPECT_TRUE(out.empty());
  o.modes = 1;
  o.truncate = true;
  r = convert(raw, Format::Raw, "OUT.RAW", o, out);
  ASSERT_TRUE(r.ok);
  EXPECT_NE(notes_text(r).find("OUT.RAW: 1 mode written (--modes); modes 10,12 dropped (--truncate)"),
            std::string::npos)
      << notes_text(r);
  EXPECT_EQ(out.size(), 16u);
  // Dropping records that are all FFh loses nothing.
  o.modes = 10;
  o.truncate = false;
  twelve[16 * 11] = 0xFF;
  EXPECT_TRUE(convert(input(Format::Raw, twelve), Format::Raw, "OUT.RAW", o, out).ok);
}

// 12 raw records and 13 (the 13th all FFh) are the same bytes padded, but
// modgen loads different numbers of modes from them.
TEST(Diff, RawFilesWithDifferentNumbersOfModesDiffer) {
  const Input twelve = input(Format::Raw, module_of({kModgenRecord}, 12 * 16), {}, "A");
  const Input thirteen = input(Format::Raw, module_of({kModgenRecord}, 13 * 16), {}, "B");
  std::vector<std::string> lines;
  EXPECT_EQ(diff(twelve, thirteen, lines), kExitBad);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"A (raw, modgen layout) | B (raw, modgen layout)",
                                      "modes: 12 | 13 (the bytes, padded with FFh, are the same)"}));
  std::vector<uint8_t> hex;
  ASSERT_TRUE(convert(thirteen, Format::Hex, "H", {}, hex).ok);
  EXPECT_EQ(diff(input(Format::Hex, hex), thirteen, lines), kExitOk);
  // An image holds no number of records: the same bytes are the same.
  EXPECT_EQ(diff(input(Format::Image, module_of({kModgenRecord}, kImageBytes)), thirteen, lines),
            kExitOk);
}
}  // namespace
}  // namespace codeplug

namespace codeplug {
namespace {

const std::string kChirpHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,"
    "Skip,Comment\r\n";

// A module with an unused mode among the used ones goes to CSV and back to
// the same module; the same channels numbered from 0 or from 1 give the same
// module; what rows carry that no module holds is named once.
TEST(CsvModules, TheKnobPositionsAndWhatAModuleCannotHold) {
  const std::string cells = ",,0,,88.5,88.5,023,NN,FM,5.00,";
  std::vector<uint8_t> raw, csv, back;
  ASSERT_TRUE(convert(input(Format::Csv, bytes_of(kChirpHeader + "1,,146.52" + cells + ",\r\n3,,147.52" +
                                                  cells + ",\r\n8,,145.5" + cells + ",\r\n")),
                      Format::Raw, "OUT.raw", {}, raw)
                  .ok);
  ASSERT_TRUE(convert(input(Format::Raw, raw), Format::Csv, "OUT.csv", {}, csv).ok);
  const Input again = input(Format::Csv, csv);
  Result r = convert(again, Format::Raw, "BACK.raw", {}, back);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(back, raw) << notes_text(r);

  auto module_from = [](const std::string& text, std::string* notes = nullptr) {
    std::vector<uint8_t> out;
    Result res = convert(input(Format::Csv, bytes_of(text)), Format::Raw, "OUT.raw", {}, out);
    EXPECT_TRUE(res.ok) << res.error;
    if (notes) *notes = notes_text(res);
    return out;
  };
  std::string notes;
  const auto from1 =
      module_from(kChirpHeader + "1,,146.52" + cells + ",type=dual\r\n2,,147.52" + cells + ",\r\n");
  const auto from0 = module_from(
      kChirpHeader + "0,Home,146.52" + cells + "S,type=dual\r\n1,,147.52" + cells + ",nice\r\n", &notes);
  EXPECT_EQ(from0, from1);
  EXPECT_EQ(decode_modes(from0.data(), from0.size(), Layout::Modgen).modes[0].prio1, 1);
  EXPECT_NE(notes.find(
                "OUT.raw: a module holds no channel names, Comment text or Skip: the Name of row 2, the "
                "Comment text of row 3 and the Skip of row 2 are not in it\n"),
            std::string::npos)
      << notes;
}

// plugedit's tones by value: its rows 7 and 43 are 79.9 and 254.7 Hz; a
// tone its table lacks moves to the same standard tone, and the move is
// named with its size; a custom tone that no list tone's word holds is kept.
TEST(Tones, PlugeditsTonesByValueAndEveryMoveNamed) {
  const std::string cells = ",,0,,88.5,88.5,023,NN,FM,5.00,,";
  const Input csv = input(
      Format::Csv, bytes_of(kChirpHeader + "1,,146.52" + cells + "\"rxtone=79.9 txtone=254.7\"\r\n"));
  std::vector<uint8_t> bi;
  Result r = convert(csv, Format::Bi2, "OUT.2BI", {}, bi);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(notes_text(r), "");
  const Input plug = input(Format::Bi2, bi);
  EXPECT_NE(show(plug, {}).find("146.5200  146.5200  79.9    254.7"), std::string::npos)
      << show(plug, {});

  // Translated to modgen's layout the tones keep their values (custom tones there).
  std::vector<uint8_t> raw;
  Options t;
  t.translate = true;
  r = convert(plug, Format::Raw, "OUT.raw", t, raw);
  ASSERT_TRUE(r.ok) << r.error;
  const Mode m = decode_modes(raw.data(), raw.size(), Layout::Modgen).modes[0];
  EXPECT_EQ(m.rx_tone.centi, 7990);
  EXPECT_EQ(m.tx_tone.centi, 25470);

  // modgen's 79.7 and 254.1 into plugedit's layout: moved, and said by how much.
  const Input chirp =
      input(Format::Csv, bytes_of(kChirpHeader + "1,,146.52,,0,TSQL,79.7,79.7,023,NN,FM,5.00,,\r\n"
                                                 "2,,146.52,,0,Tone,254.1,88.5,023,NN,FM,5.00,,\r\n"
                                                 "3,,146.52,,0,Tone,159.8,88.5,023,NN,FM,5.00,,\r\n"));
  r = convert(chirp, Format::Bi2, "OUT.2BI", {}, bi);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(
      r.error.find(
          "IN: row 4: transmit tone 159.8 Hz is not on plugedit's tone list (the nearest is 162.2 Hz)"),
      std::string::npos)
      << r.error;
  Options skip;
  skip.skip_bad = true;
  r = convert(chirp, Format::Bi2, "OUT.2BI", skip, bi);
  ASSERT_TRUE(r.ok);
  const std::string n = notes_text(r);
  EXPECT_NE(
      n.find(
          "OUT.2BI: mode 1: the receive tone 79.7 Hz becomes 79.9 Hz (+0.20 Hz) in plugedit's layout"),
      std::string::npos)
      << n;
  EXPECT_NE(n.find("OUT.2BI: mode 2: the transmit tone 254.1 Hz becomes 254.7 Hz (+0.60 Hz) in "
                   "plugedit's layout"),
            std::string::npos)
      << n;

  // --translate from modgen's layout moves them the same way, and says so.
  r = convert(chirp, Format::Raw, "OUT.raw", skip, raw);
  ASSERT_TRUE(r.ok) << r.error;
  t.skip_bad = true;  // 159.8 Hz has no place in plugedit's layout
  r = convert(input(Format::Raw, raw), Format::Bi2, "OUT.2BI", t, bi);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(notes_text(r).find("OUT.2BI: mode 1: the transmit tone 79.7 Hz becomes 79.9 Hz (+0.20 Hz)"),
            std::string::npos)
      << notes_text(r);

  // A receive tone typed as 67.03 Hz is 67.03 Hz, not modgen's list tone
  // 67.0; where the word cannot tell them apart (transmit), the move is named.
  const Input custom = input(
      Format::Csv, bytes_of(kChirpHeader + "1,,146.52" + cells + "\"rxtone=67.03 txtone=67.03\"\r\n"));
  r = convert(custom, Format::Raw, "OUT.raw", {}, raw);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(decode_modes(raw.data(), raw.size(), Layout::Modgen).modes[0].rx_tone.centi, 6703);
  EXPECT_EQ(
      notes_text(r),
      "OUT.raw: mode 1: the transmit tone 67.03 Hz becomes 67.0 Hz (-0.03 Hz) in modgen's layout\n");
}

}  // namespace
}  // namespace codeplug
