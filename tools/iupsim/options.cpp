#include "tools/iupsim/options.h"

#include <cctype>
#include <charconv>

namespace iup {

namespace {

bool parse_number(const std::string& s, long min, long max, long& out) {
  long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max) return false;
  out = v;
  return true;
}

bool parse_types(const std::string& list, std::vector<std::string>& out) {
  std::vector<std::string> types;
  size_t pos = 0;
  while (true) {
    size_t comma = list.find(',', pos);
    std::string name = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    if (!valid_type_name(name)) return false;
    types.push_back(name);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  out = std::move(types);
  return true;
}

}  // namespace

std::string usage() {
  return "Usage: iupsim --link PATH [options]\n"
         "A simulated Intel iUP-200A/201A EPROM programmer on a pseudo-terminal.\n"
         "Its slave end is linked at PATH, so that PC_COM1=PATH modgen talks to it.\n"
         "\n"
         "  --link PATH       symbolic link to create (removed at exit; an existing file\n"
         "                    is never replaced, only a stale link to a vanished /dev/pts)\n"
         "  --image FILE      EPROM contents at start (up to 2048 bytes; default blank, FFh)\n"
         "  --save FILE       save the 2048 EPROM bytes after each \"F\" command and at exit\n"
         "  --types LIST      EPROM types that \"S\" steps through (default 2732,2716,2816);\n"
         "                    types starting with 28 are EEPROMs, others only clear bits\n"
         "  --model M         200a (default), 201a-16k or 201a-32k: the status byte's model bits\n"
         "  --log FILE        one line per command received, like \"P 00F0\"\n"
         "  --pace            send at 2400 baud (one byte every 4.17 ms)\n"
         "  --strict          as the protocol's words have the device: a half packet is never\n"
         "                    dropped, however long the line is quiet (default: after 500 ms),\n"
         "                    and a command before the last answer's acknowledge is out of\n"
         "                    step (logged so, refused with code 8)\n"
         "  --once            end when the host closes the line (same as --sessions 1)\n"
         "  --sessions N      end when the host has closed the line N times\n"
         "  --help            this text\n"
         "  --version         the version\n"
         "\n"
         "Faults, for tests:\n"
         "  --silent          take commands, never answer\n"
         "  --code N          completion code N (0-15) in every status; a failure code\n"
         "                    (1-12) means the command is not carried out\n"
         "  --length N        announce length byte N (0-255, or -128..-1 as a signed byte)\n"
         "  --garbage N       send N pseudo-random bytes instead of the answer\n"
         "  --extra N         send N more bytes (04h) after each response\n"
         "  --short N         answer with N data bytes fewer (its length byte to match)\n"
         "  --only LETTERS    the faults above only for these commands (e.g. PR)\n"
         "  --skip N          ... but not for the first N of them\n"
         "  --times N         ... and for at most N of them\n"
         "  --hangup N        answer N commands, hang up when the next one comes, and end\n"
         "  --stuck-bit A:B   bit B (0-7) of EPROM byte A (0-2047, or 0x7FF) keeps the value\n"
         "                    it has, whatever is programmed, and \"P\" still reports success\n"
         "                    (only reading back shows it); may be given more than once\n"
         "\n"
         "SIGTERM, SIGINT and SIGHUP end the simulator cleanly.\n";
}

std::string parse_options(const std::vector<std::string>& args, Options& out) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string opt = args[i];
    std::string value;
    bool inline_value = false;
    if (opt.rfind("--", 0) == 0) {
      size_t eq = opt.find('=');
      if (eq != std::string::npos) {
        value = opt.substr(eq + 1);
        opt = opt.substr(0, eq);
        inline_value = true;
      }
    }
    auto take = [&](std::string& dest) -> bool {
      if (inline_value) {
        dest = value;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      dest = args[++i];
      return true;
    };
    auto missing = [&] { return "option " + opt + " needs a value"; };
    auto number = [&](long min, long max, long& v) -> std::string {
      std::string s;
      if (!take(s)) return missing();
      if (!parse_number(s, min, max, v))
        return "bad value for " + opt + ": \"" + s + "\" (" + std::to_string(min) + " to " +
               std::to_string(max) + ")";
      return {};
    };
    long v = 0;
    std::string err;

    if (opt == "--help" || opt == "-h") {
      o.help = true;
    } else if (opt == "--version") {
      o.version = true;
    } else if (opt == "--link") {
      if (!take(o.link) || o.link.empty()) return missing();
    } else if (opt == "--image") {
      if (!take(o.image) || o.image.empty()) return missing();
    } else if (opt == "--save") {
      if (!take(o.save) || o.save.empty()) return missing();
    } else if (opt == "--log") {
      if (!take(o.log) || o.log.empty()) return missing();
    } else if (opt == "--types") {
      std::string list;
      if (!take(list)) return missing();
      if (!parse_types(list, o.config.types))
        return "bad type list \"" + list +
               "\": names of 1 to 8 printable characters, separated by commas";
    } else if (opt == "--model") {
      std::string m;
      if (!take(m)) return missing();
      for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (m == "200a") {
        o.config.model = Model::kIup200A;
      } else if (m == "201a-16k") {
        o.config.model = Model::kIup201A16k;
      } else if (m == "201a-32k") {
        o.config.model = Model::kIup201A32k;
      } else {
        return "bad model \"" + m + "\": 200a, 201a-16k or 201a-32k";
      }
    } else if (opt == "--pace" && !inline_value) {
      o.pace = true;
    } else if (opt == "--strict" && !inline_value) {
      o.config.strict = true;
    } else if (opt == "--stuck-bit") {
      std::string cell;
      if (!take(cell)) return missing();
      const size_t colon = cell.find(':');
      long address = 0, bit = 0;
      const std::string a = colon == std::string::npos ? cell : cell.substr(0, colon);
      const bool hex = a.rfind("0x", 0) == 0 || a.rfind("0X", 0) == 0;
      bool ok = colon != std::string::npos && parse_number(cell.substr(colon + 1), 0, 7, bit);
      if (ok && hex) {
        auto [end, ec] = std::from_chars(a.data() + 2, a.data() + a.size(), address, 16);
        ok = ec == std::errc() && end == a.data() + a.size() && a.size() > 2 &&
             address < static_cast<long>(kEpromSize);
      } else if (ok) {
        ok = parse_number(a, 0, static_cast<long>(kEpromSize) - 1, address);
      }
      if (!ok)
        return "bad value for --stuck-bit: \"" + cell +
               "\" (ADDRESS:BIT, address 0 to 2047 or 0x0 to 0x7FF, bit 0 to 7)";
      o.config.stuck.push_back({static_cast<uint16_t>(address), static_cast<uint8_t>(bit)});
    } else if (opt == "--once" && !inline_value) {
      o.sessions = 1;
    } else if (opt == "--sessions") {
      if (!(err = number(1, 1000000, v)).empty()) return err;
      o.sessions = static_cast<unsigned>(v);
    } else if (opt == "--silent" && !inline_value) {
      o.config.faults.silent = true;
    } else if (opt == "--code") {
      if (!(err = number(0, 15, v)).empty()) return err;
      o.config.faults.code = static_cast<uint8_t>(v);
    } else if (opt == "--length") {
      if (!(err = number(-128, 255, v)).empty()) return err;
      o.config.faults.length = static_cast<uint8_t>(v & 0xFF);
    } else if (opt == "--garbage") {
      if (!(err = number(1, static_cast<long>(kOutputLimit), v)).empty()) return err;
      o.config.faults.garbage = static_cast<size_t>(v);
    } else if (opt == "--extra") {
      if (!(err = number(1, static_cast<long>(kOutputLimit), v)).empty()) return err;
      o.config.faults.extra = static_cast<size_t>(v);
    } else if (opt == "--short") {
      if (!(err = number(1, 255, v)).empty()) return err;
      o.config.faults.short_data = static_cast<size_t>(v);
    } else if (opt == "--only") {
      std::string letters;
      if (!take(letters) || letters.empty()) return missing();
      for (char& c : letters) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
          return "bad command letters \"" + letters + "\"";
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      o.config.faults.only = letters;
    } else if (opt == "--skip") {
      if (!(err = number(0, 1000000000, v)).empty()) return err;
      o.config.faults.skip = static_cast<unsigned>(v);
    } else if (opt == "--times") {
      if (!(err = number(1, 1000000000, v)).empty()) return err;
      o.config.faults.times = static_cast<unsigned>(v);
    } else if (opt == "--hangup") {
      if (!(err = number(0, 1000000000, v)).empty()) return err;
      o.config.faults.hangup = static_cast<unsigned>(v);
    } else {
      return "unknown option \"" + args[i] + "\"";
    }
  }
  if (!o.help && !o.version && o.link.empty()) return "--link PATH is required";
  out = std::move(o);
  return {};
}

}  // namespace iup
