#include "codeplug/cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "pc/files.h"

namespace codeplug {

namespace {

const char* const kUsage =
    "Usage: codeplug show FILE [--all] [--wide] [--from FORMAT] [--layout LAYOUT] [--skip-bad]\n"
    "                [--truncate] [--partial] [--tsql-r-as-rx-tone]\n"
    "       codeplug convert IN OUT [--to FORMAT] [--from FORMAT] [--layout LAYOUT]\n"
    "                [--translate] [--truncate] [--modes N] [--skip-bad] [--partial]\n"
    "                [--tsql-r-as-rx-tone]\n"
    "       codeplug diff A B [-q] [--from FORMAT] [--layout LAYOUT] [--skip-bad]\n"
    "                [--truncate] [--partial] [--tsql-r-as-rx-tone]\n"
    "       codeplug formats\n"
    "       codeplug --help | --version\n"
    "\n"
    "Lists, converts and compares code plugs of the Motorola Syntor X radio:\n"
    "modgen's raw and Intel HEX files, whole 2716 images (binary or HEX),\n"
    "plugedit's .2BI files and CHIRP CSV files.\n"
    "\n"
    "  show      a header line, then one line per mode in use, in 80 columns\n"
    "            (--all: all 32 modes; --wide: every field)\n"
    "  convert   reads IN in its format (told from its contents, or --from) and\n"
    "            writes OUT in the format --to names, or that its extension gives:\n"
    "            .hex/.ihx/.ihex hex, .bin/.rom image, .2bi 2bi, .csv csv, .raw raw\n"
    "  diff      compares two files: the bytes of two modules, else the values;\n"
    "            raw and hex files also their number of modes (records)\n"
    "  formats   lists the formats\n"
    "\n"
    "A module (raw, hex, image, image-hex, 2bi) is bytes: converting between them\n"
    "keeps every byte. raw and hex are read in modgen's layout, 2bi in plugedit's,\n"
    "images in modgen's unless --layout plugedit says otherwise; across layouts\n"
    "the bytes are kept and the fields the other program reads otherwise listed.\n"
    "A CSV row's Location is its mode number (the knob position): 1-32 as they\n"
    "are, 0-31 moved by one, any other numbering placed in order and said so.\n"
    "Tones go by value: a tone a layout's list lacks is refused, or moved to the\n"
    "same standard tone and the move named (79.7 Hz is plugedit's 79.9 Hz).\n"
    "\n"
    "  --layout L    modgen or plugedit: the layout of image and image-hex files\n"
    "  --translate   across layouts, write the values (what this program shows)\n"
    "  --truncate    allow dropping bytes that are not FFh (an image's from 0200h,\n"
    "                an input's beyond what --from names, modes beyond --modes)\n"
    "  --modes N     records written to raw and hex (default: as the input has them)\n"
    "  --partial     read a HEX file without its end record as far as it goes\n"
    "  --skip-bad    leave out, and list, the modes or rows the target cannot hold\n"
    "  --tsql-r-as-rx-tone  CSV: read Tone TSQL-R as a receive tone alone, as files\n"
    "                of earlier codeplug releases mean it (else it is refused: the\n"
    "                radio cannot mute on a tone, as CHIRP's TSQL-R means)\n"
    "  -q, --quiet   diff: print nothing, only the exit status\n"
    "  -             as IN or A: standard input; as OUT: standard output (with --to)\n"
    "\n"
    "An input is told by the names codeplug writes (.raw; .bin, .2bi of their\n"
    "sizes), else by its contents; UTF-16 text is read as its text. Pipes and\n"
    "devices are read and written directly (<(cat PLUG.BIN), /dev/null).\n"
    "\n"
    "Formats: raw, hex (also ihex), image (also bin), image-hex, 2bi, csv.\n"
    "Exit status: 0 success (diff: the same), 1 a bad input or a refusal, nothing\n"
    "written (diff: different, numbers of modes included), 2 trouble: a usage\n"
    "error (diff: also a file that is missing, cannot be read or is not a code\n"
    "plug).\n";

enum Opt : unsigned {
  kAll = 1u << 0,
  kWide = 1u << 1,
  kFrom = 1u << 2,
  kTo = 1u << 3,
  kLayoutOpt = 1u << 4,
  kModesOpt = 1u << 5,
  kSkipBad = 1u << 6,
  kTranslate = 1u << 7,
  kTruncate = 1u << 8,
  kQuiet = 1u << 9,
  kTsqlR = 1u << 10,
  kPartial = 1u << 11,
};

struct OptionInfo {
  const char* name;
  const char* short_name;
  Opt opt;
  bool value;
};
constexpr OptionInfo kOptions[] = {
    {"--all", nullptr, kAll, false},
    {"--wide", nullptr, kWide, false},
    {"--from", nullptr, kFrom, true},
    {"--to", nullptr, kTo, true},
    {"--layout", nullptr, kLayoutOpt, true},
    {"--modes", nullptr, kModesOpt, true},
    {"--skip-bad", nullptr, kSkipBad, false},
    {"--translate", nullptr, kTranslate, false},
    {"--truncate", nullptr, kTruncate, false},
    {"--quiet", "-q", kQuiet, false},
    {"--tsql-r-as-rx-tone", nullptr, kTsqlR, false},
    {"--partial", nullptr, kPartial, false},
};

struct Args {
  std::vector<std::string> words;
  unsigned given = 0;
  std::optional<Format> to;
  Options o;
  bool all = false, wide = false, quiet = false;
};

struct Io {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
};

struct Command {
  const char* name;
  size_t words;
  const char* args;  // for the usage message
  unsigned options;
  int (*run)(const Args&, Io&);
};

int cmd_show(const Args& a, Io& io);
int cmd_convert(const Args& a, Io& io);
int cmd_diff(const Args& a, Io& io);
int cmd_formats(const Args& a, Io& io);

constexpr Command kCommands[] = {
    {"show", 1, "one FILE", kAll | kWide | kFrom | kLayoutOpt | kSkipBad | kTruncate | kPartial | kTsqlR,
     cmd_show},
    {"convert", 2, "IN and OUT",
     kTo | kFrom | kLayoutOpt | kModesOpt | kSkipBad | kTranslate | kTruncate | kPartial | kTsqlR,
     cmd_convert},
    {"diff", 2, "two files, A and B",
     kQuiet | kFrom | kLayoutOpt | kSkipBad | kTruncate | kPartial | kTsqlR, cmd_diff},
    {"formats", 0, "no arguments", 0, cmd_formats},
};

int usage_error(std::FILE* err, const std::string& what) {
  std::fprintf(err, "codeplug: %s\nTry 'codeplug --help'.\n", what.c_str());
  return kExitTrouble;
}

// Options may stand anywhere after the command; "--" ends them.
std::optional<std::string> parse(const std::vector<std::string>& in, const Command& cmd, Args& a) {
  bool options = true;
  for (size_t i = 1; i < in.size(); ++i) {
    const std::string& w = in[i];
    if (!options || w.size() < 2 || w[0] != '-') {
      a.words.push_back(w);
      continue;
    }
    if (w == "--") {
      options = false;
      continue;
    }
    std::string name = w, value;
    bool has_value = false;
    if (size_t eq = w.find('='); eq != std::string::npos && w.rfind("--", 0) == 0) {
      name = w.substr(0, eq);
      value = w.substr(eq + 1);
      has_value = true;
    }
    const OptionInfo* opt = nullptr;
    for (const OptionInfo& o : kOptions)
      if (name == o.name || (o.short_name && name == o.short_name)) opt = &o;
    if (!opt) return "unknown option '" + w + "'";
    if (!(cmd.options & opt->opt)) return std::string(cmd.name) + " takes no " + name + " option";
    if (has_value && !opt->value) return std::string(opt->name) + " takes no value";
    a.given |= opt->opt;
    std::string v;
    if (opt->value) {
      if (has_value)
        v = value;
      else if (i + 1 < in.size())
        v = in[++i];
      else
        return std::string(opt->name) + " needs a value";
    }
    switch (opt->opt) {
      case kAll: a.all = true; break;
      case kWide: a.wide = true; break;
      case kQuiet: a.quiet = true; break;
      case kSkipBad: a.o.skip_bad = true; break;
      case kTranslate: a.o.translate = true; break;
      case kTruncate: a.o.truncate = true; break;
      case kTsqlR: a.o.tsql_r_as_rx_tone = true; break;
      case kPartial: a.o.partial = true; break;
      case kFrom:
      case kTo: {
        auto f = format_by_name(v);
        if (!f) return "unknown format '" + v + "' (codeplug formats lists them)";
        (opt->opt == kFrom ? a.o.from : a.to) = f;
        break;
      }
      case kLayoutOpt: {
        auto l = layout_by_name(v);
        if (!l) return "unknown layout '" + v + "': modgen or plugedit";
        a.o.layout = l;
        break;
      }
      case kModesOpt: {
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || n < 1 || n > kModes)
          return "--modes takes 1 to 32, not '" + v + "'";
        a.o.modes = static_cast<int>(n);
        break;
      }
    }
  }
  return std::nullopt;
}

void print_notes(const Result& r, std::FILE* err) {
  for (const auto& n : r.notes) std::fprintf(err, "codeplug: %s\n", n.c_str());
}

void print_error(const Result& r, std::FILE* err) {
  size_t i = 0;
  while (i <= r.error.size()) {
    size_t j = r.error.find('\n', i);
    if (j == std::string::npos) j = r.error.size();
    std::fprintf(err, "codeplug: %s\n", r.error.substr(i, j - i).c_str());
    i = j + 1;
  }
}

// Standard input or a pipe, whole, to its end; the same limit as for files.
// Status: 0, 1 for too large, 2 for a failed read.
int read_stream(std::FILE* in, const std::string& name, std::vector<uint8_t>& data, std::string& error) {
  data.clear();
  uint8_t buf[65536];
  for (;;) {
    const size_t n = std::fread(buf, 1, sizeof buf, in);
    data.insert(data.end(), buf, buf + n);
    if (data.size() > kMaxInputBytes) {
      error = name + ": larger than any code-plug file (over 4 MB)";
      return kExitBad;
    }
    if (n < sizeof buf) break;
  }
  if (std::ferror(in)) {
    error = name + (name == "-" ? ": cannot read standard input"
                                : ": cannot read it: " + std::string(std::strerror(errno)));
    return kExitTrouble;
  }
  return kExitOk;
}

// A pipe or a device named as an input (<(cat plug.bin), /dev/stdin): read
// to its end as standard input is.
int read_named_stream(const std::string& name, std::vector<uint8_t>& data, std::string& error) {
  std::FILE* f = pc::open_stream(name, "rb");
  if (!f) {
    error = name + ": " + std::strerror(errno);
    return kExitTrouble;
  }
  const int status = read_stream(f, name, data, error);
  std::fclose(f);
  return status;
}

// Reads and decodes one input. Status: 0, or 1 for a bad input, 2 for one
// that cannot be read (missing, unreadable).
int load(const std::string& name, const Args& a, Io& io, Input& in, bool quiet = false) {
  std::vector<uint8_t> data;
  std::string error;
  if (name == "-" || pc::path_kind(name) == pc::PathKind::Stream) {
    int status;
    if (name == "-") {
      pc::binary_stream(io.in);
      status = read_stream(io.in, name, data, error);
    } else {
      status = read_named_stream(name, data, error);
    }
    if (status != kExitOk) {
      std::fprintf(io.err, "codeplug: %s\n", error.c_str());
      return status == kExitBad && name != "-" ? kExitBad : kExitTrouble;
    }
  } else {
    pc::ReadResult rr = pc::read_file(name, kMaxInputBytes);
    if (!rr.ok()) {
      std::fprintf(io.err, "codeplug: %s\n", rr.error.c_str());
      return kExitTrouble;
    }
    if (rr.truncated) {
      std::fprintf(io.err, "codeplug: %s: larger than any code-plug file (over 4 MB)\n", name.c_str());
      return kExitBad;
    }
    data = std::move(rr.data);
  }
  Result r = read_input(name, data, a.o, in);
  if (!quiet) print_notes(r, io.err);
  if (!r.ok) {
    print_error(r, io.err);
    return kExitBad;
  }
  return kExitOk;
}

// --layout names the layout of images only; where no file of the command is
// one, the user learns that it did nothing.
void note_layout_unused(const Args& a, std::initializer_list<Format> formats, Io& io) {
  if (!a.o.layout) return;
  for (Format f : formats)
    if (f == Format::Image || f == Format::ImageHex) return;
  std::fprintf(
      io.err,
      "codeplug: --layout %s changed nothing: it is for image and image-hex files; raw and hex are "
      "read in modgen's layout, 2bi in plugedit's\n",
      layout_name(*a.o.layout));
}

int cmd_show(const Args& a, Io& io) {
  Input in;
  if (int s = load(a.words[0], a, io, in); s != kExitOk) return s == kExitTrouble ? kExitBad : s;
  note_layout_unused(a, {in.format}, io);
  ShowOptions so;
  so.all = a.all;
  so.wide = a.wide;
  std::fputs(show(in, so).c_str(), io.out);
  return kExitOk;
}

// A pipe or a character device as OUT (/dev/null, /dev/stdout, a FIFO):
// there is no file to replace, so the bytes are written to it directly. A
// terminal takes text only, as "-" does.
int write_stream(const std::string& name, Format to, const std::vector<uint8_t>& bytes, Io& io) {
  std::FILE* f = pc::open_stream(name, "wb");
  if (!f) {
    std::fprintf(io.err, "codeplug: %s: %s: nothing written\n", name.c_str(), std::strerror(errno));
    return kExitBad;
  }
  if ((to == Format::Raw || to == Format::Image || to == Format::Bi2) && pc::is_terminal(f)) {
    std::fclose(f);
    std::fprintf(io.err, "codeplug: %s: a terminal, and %s is binary: nothing written\n", name.c_str(),
                 format_name(to));
    return kExitBad;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int err = errno;
  if (std::fclose(f) != 0 || !written) {
    std::fprintf(io.err, "codeplug: %s: cannot write: %s\n", name.c_str(),
                 std::strerror(written ? errno : err));
    return kExitBad;
  }
  return kExitOk;
}

// --modes counts the records of raw and hex outputs; the other formats
// have their sizes, and the user learns that it did nothing.
void note_modes_unused(const Args& a, Format to, Io& io) {
  if (a.o.modes <= 0 || to == Format::Raw || to == Format::Hex) return;
  std::fprintf(
      io.err, "codeplug: --modes %d changed nothing: it is for raw and hex outputs; %s writes %s\n",
      a.o.modes, format_name(to), to == Format::Csv ? "a row for each mode in use" : "all its bytes");
}

int cmd_convert(const Args& a, Io& io) {
  const std::string& in_name = a.words[0];
  const std::string& out_name = a.words[1];
  std::optional<Format> to = a.to;
  if (!to && out_name == "-")
    return usage_error(io.err, "writing to standard output ('-') needs --to FORMAT");
  if (!to) to = format_by_extension(out_name);
  if (!to)
    return usage_error(io.err,
                       "cannot tell the output format from '" + out_name +
                           "': name it with --to, or use .hex, .ihx, .bin, .rom, .2bi, .csv or .raw");
  // Binary bytes on a terminal are garbage to read and may upset it.
  if (out_name == "-" && (*to == Format::Raw || *to == Format::Image || *to == Format::Bi2) &&
      pc::is_terminal(io.out)) {
    std::fprintf(io.err,
                 "codeplug: -: standard output is a terminal, and %s is binary: nothing written "
                 "(redirect it: > FILE, or | a program)\n",
                 format_name(*to));
    return kExitBad;
  }
  Input in;
  if (int s = load(in_name, a, io, in); s != kExitOk) return kExitBad;
  note_layout_unused(a, {in.format, *to}, io);
  note_modes_unused(a, *to, io);
  std::vector<uint8_t> bytes;
  Result r = convert(in, *to, out_name, a.o, bytes);
  print_notes(r, io.err);
  if (!r.ok) {
    print_error(r, io.err);
    return kExitBad;
  }
  if (out_name == "-") {
    pc::binary_stream(io.out);
    if (std::fwrite(bytes.data(), 1, bytes.size(), io.out) != bytes.size() || std::fflush(io.out) != 0) {
      std::fprintf(io.err, "codeplug: -: cannot write standard output\n");
      return kExitBad;
    }
    return kExitOk;
  }
  if (pc::path_kind(out_name) == pc::PathKind::Stream) return write_stream(out_name, *to, bytes, io);
  if (pc::path_kind(out_name) == pc::PathKind::Other) {
    std::fprintf(io.err,
                 "codeplug: %s: not a regular file, a pipe or a character device (a disk?): nothing "
                 "written\n",
                 out_name.c_str());
    return kExitBad;
  }
  std::string error;
  if (!pc::save_file(out_name, bytes.data(), bytes.size(), &error)) {
    std::fprintf(io.err, "codeplug: %s\n", error.c_str());
    return kExitBad;
  }
  return kExitOk;
}

// Two modules in different layouts: a field each layout reads otherwise from
// the same bytes is listed too, which a user checking a burn should know.
void note_layouts_differ(const Input& x, const Input& y, Io& io) {
  if (!x.is_module() || !y.is_module() || x.module.layout == y.module.layout) return;
  auto image = [](const Input& in) {
    return in.format == Format::Image || in.format == Format::ImageHex;
  };
  std::string hint;
  for (auto [img, other] : {std::pair{&x, &y}, std::pair{&y, &x}})
    if (image(*img) && !image(*other))
      hint = " (--layout " + std::string(layout_name(other->module.layout)) + " reads " + img->name +
             " as " + layout_name(other->module.layout) + " does)";
  std::fprintf(
      io.err,
      "codeplug: %s is read in %s's layout and %s in %s's: fields the two read otherwise from the same "
      "bytes are listed too%s\n",
      x.name.c_str(), layout_name(x.module.layout), y.name.c_str(), layout_name(y.module.layout),
      hint.c_str());
}

int cmd_diff(const Args& a, Io& io) {
  if (a.words[0] == "-" && a.words[1] == "-")
    return usage_error(io.err, "only one of A and B can be '-'");
  Input x, y;
  for (auto [name, in] : {std::pair{&a.words[0], &x}, std::pair{&a.words[1], &y}})
    if (load(*name, a, io, *in, a.quiet) != kExitOk) return kExitTrouble;
  if (!a.quiet) note_layout_unused(a, {x.format, y.format}, io);
  std::vector<std::string> lines;
  const int status = diff(x, y, lines);
  if (a.quiet) return status;
  for (const auto& l : lines) std::fprintf(io.out, "%s\n", l.c_str());
  if (status == kExitBad) note_layouts_differ(x, y, io);
  return status;
}

int cmd_formats(const Args&, Io& io) {
  for (Format f : kFormats) std::fprintf(io.out, "%-10s %s\n", format_name(f), format_summary(f));
  return kExitOk;
}

int run_command(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err) {
  if (args.empty()) return usage_error(err, "no command");
  const std::string& cmd = args[0];
  // "codeplug convert --help" is a request for the usage, not a bad option.
  // After "--" it is a file name.
  const auto options_end = std::find(args.begin(), args.end(), "--");
  const bool help_asked = std::find_if(args.begin(), options_end, [](const std::string& s) {
                            return s == "--help" || s == "-h";
                          }) != options_end;
  if (help_asked || cmd == "help") {
    std::fputs(kUsage, out);
    return kExitOk;
  }
  if (cmd == "--version") {
    std::fprintf(out, "%s\n", kVersion);
    return kExitOk;
  }
  for (const Command& c : kCommands) {
    if (cmd != c.name) continue;
    Args a;
    if (auto bad = parse(args, c, a)) return usage_error(err, *bad);
    if (a.words.size() != c.words) return usage_error(err, std::string(c.name) + " takes " + c.args);
    Io io{in, out, err};
    return c.run(a, io);
  }
  const std::string opt = cmd.substr(0, cmd.find('='));
  for (const OptionInfo& o : kOptions)
    if (opt == o.name || (o.short_name && opt == o.short_name))
      return usage_error(err, "'" + cmd + "' comes after the command (codeplug show, convert or diff)");
  return usage_error(err, "unknown command '" + cmd + "'");
}

}  // namespace

int run(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err) {
  const int status = run_command(args, in, out, err);
  // What could not reach standard output (a full disk, a pipe closed with
  // SIGPIPE ignored) is no success; for diff, not "different" either.
  const bool diff = !args.empty() && args[0] == "diff";
  if (std::fflush(out) == 0 && !std::ferror(out)) return status;
  if (status != kExitOk && !(diff && status == kExitBad)) return status;  // already failed, and said
  std::fprintf(err, "codeplug: -: cannot write standard output\n");
  return diff ? kExitTrouble : kExitBad;
}

}  // namespace codeplug
