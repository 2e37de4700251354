#include "tools/iupsim/loopback.h"

#include <vector>

namespace iup {

std::unique_ptr<pc::SerialPort> LoopbackProgrammer::connect() {
  auto [near, far] = pc::LoopbackSerial::make_pair("simulated programmer");
  far_ = std::move(far);
  dev_.reset_link();
  ++connections_;
  far_->on_receive([this] { serve(); });
  if (dev_.hung_up()) far_->hang_up();
  return std::move(near);
}

void LoopbackProgrammer::serve() {
  uint8_t buf[512];
  long n;
  while ((n = far_->read(buf, sizeof buf)) > 0) dev_.receive(buf, static_cast<size_t>(n));
  std::vector<uint8_t> out = dev_.take_output();
  if (!out.empty()) far_->write(out.data(), out.size());
  if (dev_.hung_up()) far_->hang_up();
}

}  // namespace iup
