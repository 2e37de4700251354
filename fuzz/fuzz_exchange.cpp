// The programmer exchange from the host's side: a write of all modes and a
// read of all modes against the simulated programmer, with the input
// deciding, for every burst of bytes the device sends, whether it arrives as
// sent or is replaced, corrupted, cut, doubled, followed by noise, lost, or
// the line hangs up. Whatever arrives, nothing is read or written outside a
// buffer, the windows and the image stay consistent, the port is closed
// afterwards, the mode count stays, and when every burst arrived as sent the
// EPROM holds the modes and reading gives them back.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/common.h"
#include "fuzz/keystream.h"
#include "fuzz/modgen_checks.h"
#include "modgen/app.h"
#include "modgen/eprom.h"
#include "modgen/program_image.h"
#include "modgen/status_window.h"
#include "modgen/image.h"
#include "modgen/options.h"
#include "modgen/program.h"
#include "modgen/com_driver.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/serial.h"
#include "tools/iupsim/device.h"
#include "ui/windows.h"

namespace checks = fuzz::modgen_checks;

namespace {

// Past the input's end every burst arrives as sent (the reader gives zeros),
// so each run ends with a working line.
using fuzz::Reader;

// The host's end of a line to the device model, with the input as the line
// noise. Time passes only on the fake clock.
class FuzzLine : public pc::SerialPort {
 public:
  FuzzLine(iup::Device& dev, Reader& in, bool& clean) : dev_(dev), in_(in), clean_(clean) {}

  bool open(int) override {
    open_ = true;
    dev_.reset_link();
    return true;
  }
  void close() override { open_ = false; }
  bool is_open() const override { return open_; }
  bool write(const void* data, size_t n) override {
    if (!open_ || gone_) {
      error_ = "the line is gone";
      return false;
    }
    dev_.receive(static_cast<const uint8_t*>(data), n);
    std::vector<uint8_t> out = dev_.take_output();
    if (!out.empty()) deliver(std::move(out));
    return true;
  }
  long read(void* buf, size_t n) override {
    if (inbox_.empty()) return gone_ ? -1 : 0;
    const size_t k = std::min(n, inbox_.size());
    std::copy_n(inbox_.begin(), k, static_cast<uint8_t*>(buf));
    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<long>(k));
    return static_cast<long>(k);
  }
  pc::WaitResult wait_readable(int timeout_ms) override {
    if (!inbox_.empty()) return pc::WaitResult::Readable;
    if (gone_) return pc::WaitResult::Gone;
    if (pc::break_pending()) return pc::WaitResult::Break;
    // A quiet line: the device drops a half packet, as a real one does.
    if (dev_.mid_packet()) dev_.line_idle();
    pc::clock().sleep_ms(timeout_ms < 0 ? 60'000 : timeout_ms);
    return pc::WaitResult::Timeout;
  }
  void set_dtr(bool) override {}
  void set_rts(bool) override {}
  bool carrier() override { return !gone_; }
  void drain() override {}
  void discard_input() override { inbox_.clear(); }
  bool gone() const override { return gone_; }
  const std::string& error() const override { return error_; }
  std::string name() const override { return "fuzz line"; }

 private:
  // One burst of the device's bytes on its way to the host.
  void deliver(std::vector<uint8_t> out) {
    const uint8_t what = in_.byte();
    if (what < 0x80) {  // most bursts arrive as sent
      inbox_.insert(inbox_.end(), out.begin(), out.end());
      return;
    }
    clean_ = false;
    switch (what & 7) {
      case 0: {  // something else entirely
        const size_t k = in_.byte() % 48;
        for (size_t i = 0; i < k; ++i) inbox_.push_back(in_.byte());
        break;
      }
      case 1: {  // one byte changed
        const uint8_t at = in_.byte();
        out[at % out.size()] = in_.byte();
        inbox_.insert(inbox_.end(), out.begin(), out.end());
        break;
      }
      case 2: {  // noise after it
        inbox_.insert(inbox_.end(), out.begin(), out.end());
        const size_t k = in_.byte() % 48;
        for (size_t i = 0; i < k; ++i) inbox_.push_back(in_.byte());
        break;
      }
      case 3:  // lost
        break;
      case 4:  // cut short
        out.resize(in_.byte() % out.size());
        inbox_.insert(inbox_.end(), out.begin(), out.end());
        break;
      case 5:  // twice
        inbox_.insert(inbox_.end(), out.begin(), out.end());
        inbox_.insert(inbox_.end(), out.begin(), out.end());
        break;
      case 6:  // the line hangs up, after part of it
        out.resize(in_.byte() % (out.size() + 1));
        inbox_.insert(inbox_.end(), out.begin(), out.end());
        gone_ = true;
        break;
      default: {  // a long flood
        const uint8_t b = in_.byte();
        inbox_.insert(inbox_.end(), 3000, b);
        break;
      }
    }
  }

  iup::Device& dev_;
  Reader& in_;
  bool& clean_;
  std::deque<uint8_t> inbox_;
  bool open_ = false;
  bool gone_ = false;
  std::string error_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each input's operations would leave a backup in the home folder.
  static const bool no_backups = setenv("MODGEN_BACKUPS", "none", 1) == 0;
  (void)no_backups;
  if (size > 8192) return 0;
  Reader in{data, size};
  const uint8_t setup = in.byte();
  iup::Config cfg;
  const iup::Model models[] = {iup::Model::kIup200A, iup::Model::kIup201A16k, iup::Model::kIup201A32k,
                               iup::Model::kIup200A};
  cfg.model = models[setup & 3];
  if (setup & 4) cfg.types = {"2816", "2716"};
  iup::Device dev(cfg);
  bool clean = true;

  // Any key answers the messages; far more than a run can need.
  std::vector<pc::Key> keys(300, pc::bios_key(pc::BaseKey::Enter));
  fuzz::KeyStreamConsole& con = fuzz::install_key_stream(std::move(keys), checks::check_state);
  modgen::reset_program();
  pc::reset_com_ports();
  if (setup & 8) std::strcpy(modgen::options().chiptype, "2816    ");
  pc::set_com_factory([&](int) { return std::make_unique<FuzzLine>(dev, in, clean); });

  modgen::Image& img = modgen::image();
  img.max_chan = static_cast<uint16_t>((setup >> 4) & 0x0F) * 2 + 1;  // 1-31
  for (int i = 0; i < 512; ++i) img.bytes()[i] ^= static_cast<uint8_t>(i * 37);
  const int count = img.max_chan + 1;
  std::vector<uint8_t> modes(img.bytes(), img.bytes() + 512);

  bool wrote = false;
  const int status = pc::run_program([&] {
    ui::videoinit();
    ui::open_window(ui::window::kModgen);
    modgen::program_raw_data(0);
    wrote = clean;
    modgen::read_programmer(0);
    return 0;
  });

  fuzz::show_run(status, con);
  if (std::getenv("FUZZ_SHOW"))
    std::fprintf(stderr, "%u commands, %s line, %s\n", dev.commands(), clean ? "clean" : "noisy",
                 wrote ? "written" : "not written");
  checks::check_state();
  FUZZ_CHECK_MSG(status == 0 || status == pc::kScriptEndedStatus, std::to_string(status));
  FUZZ_CHECK(modgen::com().dev == nullptr || !modgen::com().dev->is_open());
  FUZZ_CHECK(modgen::image().max_chan == count - 1);
  if (status == 0)
    FUZZ_CHECK_MSG(ui::state().num_onscreen == 1, std::to_string(ui::state().num_onscreen));
  if (wrote) {
    // A clean line: the EPROM holds the modes written, the rest is blank.
    for (int i = 0; i < 16 * count; ++i) FUZZ_CHECK(dev.eprom()[i] == modes[i]);
    for (size_t i = 16 * count; i < iup::kEpromSize; ++i) FUZZ_CHECK(dev.eprom()[i] == 0xFF);
  }
  if (clean && status == 0) {
    // And reading all 32 records gave the EPROM back.
    FUZZ_CHECK(std::memcmp(modgen::image().bytes(), dev.eprom().data(), 512) == 0);
  }

  modgen::reset_program();
  pc::reset_com_ports();
  return 0;
}
