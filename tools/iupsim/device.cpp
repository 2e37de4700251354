#include "tools/iupsim/device.h"

#include <algorithm>
#include <cstdio>

namespace iup {

namespace {

constexpr uint8_t kStart = 0x20;
constexpr uint8_t kSimpleCount = 0x03;
constexpr uint8_t kProgramCount = 0x16;
constexpr uint8_t kReadCount = 0x07;
constexpr size_t kBlock = 16;
constexpr uint8_t kExtraByte = 0x04;  // looks like a length byte to a careless host

// Completion codes the device itself produces.
constexpr uint8_t kCompleted = 0;
constexpr uint8_t kProgrammingError = 1;
constexpr uint8_t kChecksumError = 2;
constexpr uint8_t kNotBlank = 5;
constexpr uint8_t kFormatError = 8;
constexpr uint8_t kNotSupported = 9;
constexpr uint8_t kIllegalParameter = 12;

bool success_code(uint8_t code) { return code == 0 || code >= 13; }

std::string padded(const std::string& name) {
  std::string s = name.substr(0, 8);
  s.resize(8, ' ');
  return s;
}

std::string letter_text(uint8_t letter) {
  if (letter > 0x20 && letter < 0x7F) return std::string(1, static_cast<char>(letter));
  char buf[8];
  std::snprintf(buf, sizeof buf, "?%02X", letter);
  return buf;
}

std::string address_text(uint32_t address) {
  char buf[16];
  std::snprintf(buf, sizeof buf, " %04X", static_cast<unsigned>(address));
  return buf;
}

}  // namespace

bool valid_type_name(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

Device::Device(Config config) : config_(std::move(config)) {
  bool ok =
      !config_.types.empty() && std::all_of(config_.types.begin(), config_.types.end(), valid_type_name);
  if (!ok) config_.types = Config{}.types;
  eprom_.fill(0xFF);
}

std::string Device::selected_type() const { return padded(config_.types[selected_]); }

void Device::receive(const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n && !hung_up_; ++i) {
    uint8_t b = data[i];
    switch (rx_) {
      case Rx::kStart:
        if (b == kStart) rx_ = Rx::kCount;  // anything else between packets is line noise
        break;
      case Rx::kCount:
        count_ = b;
        got_ = 0;
        if (count_ == 0) {
          handle_packet();
        } else {
          rx_ = Rx::kBody;
        }
        break;
      case Rx::kBody:
        body_[got_++] = b;
        if (got_ == count_) handle_packet();
        break;
    }
  }
}

std::vector<uint8_t> Device::take_output() {
  std::vector<uint8_t> out;
  out.swap(out_);
  return out;
}

std::vector<std::string> Device::take_log() {
  std::vector<std::string> log;
  log.swap(log_);
  return log;
}

void Device::line_idle() {
  if (config_.strict) return;
  rx_ = Rx::kStart;
  got_ = 0;
}

void Device::reset_link() {
  out_.clear();
  if (config_.strict) return;  // the device cannot tell that the host went
  line_idle();
  have_pending_ = false;
  pending_.clear();
}

void Device::emit(uint8_t b) {
  if (out_.size() < kOutputLimit) out_.push_back(b);
}

void Device::log(std::string line) {
  if (log_.size() < kLogLimit) log_.push_back(std::move(line));
}

uint8_t Device::next_garbage() {
  // xorshift32: the same garbage on every run, so failures repeat.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<uint8_t>(rng_ >> 24);
}

uint8_t Device::stuck_mask(size_t address) const {
  uint8_t m = 0;
  for (const Config::StuckBit& sb : config_.stuck)
    if (sb.address == address) m = static_cast<uint8_t>(m | (1u << sb.bit));
  return m;
}

bool Device::fault_applies(uint8_t letter) {
  const Faults& f = config_.faults;
  if (!f.only.empty() && f.only.find(static_cast<char>(letter)) == std::string::npos) return false;
  ++selected_commands_;
  if (selected_commands_ <= f.skip) return false;
  if (f.times != 0 && uint64_t{selected_commands_} > uint64_t{f.skip} + f.times) return false;
  return true;
}

void Device::release_answer() {
  if (!have_pending_) return;  // an acknowledge with nothing to release
  for (uint8_t b : pending_) emit(b);
  for (size_t i = 0; i < std::min(pending_extra_, kOutputLimit); ++i) emit(kExtraByte);
  have_pending_ = false;
  pending_.clear();
}

void Device::answer(uint8_t letter, uint8_t code, const std::vector<uint8_t>& data, bool fault) {
  const Faults& f = config_.faults;
  std::vector<uint8_t> r;
  r.reserve(data.size() + 4);
  r.push_back(static_cast<uint8_t>(static_cast<uint8_t>(config_.model) | (code & 0x0F)));
  r.push_back(letter);
  const size_t keep = fault ? data.size() - std::min(f.short_data, data.size()) : data.size();
  r.insert(r.end(), data.begin(), data.begin() + static_cast<long>(keep));
  uint16_t sum = 0;
  for (uint8_t b : r) sum = static_cast<uint16_t>(sum + b);
  uint16_t check = static_cast<uint16_t>(0x10000 - sum);
  r.push_back(static_cast<uint8_t>(check & 0xFF));
  r.push_back(static_cast<uint8_t>(check >> 8));

  emit(fault && f.length ? *f.length : static_cast<uint8_t>(r.size()));
  pending_ = std::move(r);
  have_pending_ = true;
  pending_extra_ = fault ? f.extra : 0;
}

void Device::handle_packet() {
  rx_ = Rx::kStart;
  const uint8_t letter = count_ >= 1 ? body_[0] : 0;
  bool checksum_ok = false;
  if (count_ >= 3) {
    uint16_t sum = count_;
    for (size_t i = 0; i + 2 < count_; ++i) sum = static_cast<uint16_t>(sum + body_[i]);
    uint16_t check = static_cast<uint16_t>(body_[count_ - 2] | (body_[count_ - 1] << 8));
    checksum_ok = static_cast<uint16_t>(sum + check) == 0;
  }

  if (letter == 'A' && count_ == kSimpleCount && checksum_ok) {
    release_answer();
    return;
  }

  // Everything else is a command.
  const Faults& f = config_.faults;
  if (f.hangup && commands_ >= *f.hangup) {
    log(letter_text(letter));
    hung_up_ = true;
    return;
  }
  ++commands_;
  // A new command replaces an unacknowledged answer; a strict device takes
  // it for the host being out of step.
  const bool out_of_step = config_.strict && have_pending_;
  have_pending_ = false;
  pending_.clear();

  std::string line = letter_text(letter);
  uint8_t code = kCompleted;
  std::vector<uint8_t> data;
  const bool fault = fault_applies(letter);
  const bool forced = fault && f.code.has_value();
  // A forced failure code means the programmer refused: nothing changes.
  const bool execute = !forced || success_code(*f.code);

  auto shape = [&](uint8_t want) {
    if (count_ != want) {
      code = kFormatError;
      return false;
    }
    return true;
  };
  if (count_ < 3) {
    code = kFormatError;
  } else if (out_of_step) {
    code = kFormatError;
    if ((letter == 'P' && count_ == kProgramCount) || (letter == 'R' && count_ == kReadCount))
      line += address_text(body_[1] | (body_[2] << 8) | (body_[3] << 16));
  } else if (!checksum_ok) {
    code = kChecksumError;
    if ((letter == 'P' && count_ == kProgramCount) || (letter == 'R' && count_ == kReadCount))
      line += address_text(body_[1] | (body_[2] << 8) | (body_[3] << 16));
  } else {
    switch (letter) {
      case 'A':  // an acknowledge of the wrong shape
      case 'C': shape(kSimpleCount); break;
      case 'V':
        if (shape(kSimpleCount)) {
          std::string name = selected_type();
          data.assign(name.begin(), name.end());
          data.insert(data.end(), 4, 0x00);
        }
        break;
      case 'S':
        if (shape(kSimpleCount) && execute) selected_ = (selected_ + 1) % config_.types.size();
        break;
      case 'B':
        if (shape(kSimpleCount))
          code = std::all_of(eprom_.begin(), eprom_.end(), [](uint8_t b) { return b == 0xFF; })
                     ? kCompleted
                     : kNotBlank;
        break;
      case 'F':
        if (shape(kSimpleCount) && execute) ++finishes_;
        break;
      case 'P':
        if (shape(kProgramCount)) {
          uint32_t address = body_[1] | (body_[2] << 8) | (body_[3] << 16);
          line += address_text(address);
          if (address % kBlock != 0 || address + kBlock > kEpromSize) {
            code = kIllegalParameter;
          } else if (execute) {
            const bool eeprom = config_.types[selected_].rfind("28", 0) == 0;
            for (size_t i = 0; i < kBlock; ++i) {
              uint8_t want = body_[4 + i];
              uint8_t& cell = eprom_[address + i];
              const uint8_t was = cell;
              cell = eeprom ? want : static_cast<uint8_t>(cell & want);
              // A stuck bit keeps what it was, and the device does not notice:
              // only reading back shows it.
              for (const Config::StuckBit& sb : config_.stuck)
                if (sb.address == address + i)
                  cell = static_cast<uint8_t>((cell & ~(1u << sb.bit)) | (was & (1u << sb.bit)));
              if (static_cast<uint8_t>(cell | stuck_mask(address + i)) !=
                  static_cast<uint8_t>(want | stuck_mask(address + i)))
                code = kProgrammingError;
            }
          }
        }
        break;
      case 'R':
        if (shape(kReadCount)) {
          uint32_t address = body_[1] | (body_[2] << 8) | (body_[3] << 16);
          size_t n = body_[4];
          line += address_text(address);
          if (address % kBlock != 0 || n == 0 || n > kBlock || address + n > kEpromSize) {
            code = kIllegalParameter;
          } else {
            data.assign(eprom_.begin() + address, eprom_.begin() + address + n);
          }
        }
        break;
      default: code = kNotSupported; break;
    }
  }
  if (out_of_step) {
    line += " out-of-step";
  } else {
    if (code == kChecksumError) line += " checksum-error";
    if (code == kFormatError) line += " format-error";
  }
  log(std::move(line));

  if (forced) code = *f.code;
  if (fault && f.silent) return;
  if (fault && f.garbage > 0) {
    for (size_t i = 0; i < std::min(f.garbage, kOutputLimit); ++i) emit(next_garbage());
    return;
  }
  answer(letter, code, data, fault);
}

}  // namespace iup
