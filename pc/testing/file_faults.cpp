#include "pc/testing/file_faults.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "pc/files_backend.h"

namespace pc::testing {
namespace {

using files::Failure;
using Step = std::optional<Failure>;

int g_fault[5] = {0, 0, 0, 0, 0};
// The read fault asked for, and the one of the read under way.
struct ReadFault {
  size_t at = 0;
  int err = 0;
};
ReadFault g_read_asked, g_read_now;

// The failure asked for at this step, if any (used up).
Step take(FileOp op, const std::string& what) {
  int& e = g_fault[static_cast<int>(op)];
  if (e == 0) return std::nullopt;
  Failure f{e, what, {}};
  e = 0;
  return f;
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// The back end's target, with the steps a test asked to fail failing as the
// back end reports them, and nothing of the step done.
class FaultyTarget : public files::SaveTarget {
 public:
  explicit FaultyTarget(const std::string& path)
      : folder_(folder_of(path)), real_(files::make_save_target(path)) {}
  Step open() override {
    if (auto f = take(FileOp::Create, "cannot create a temporary file in " + folder_)) return f;
    return real_->open();
  }
  bool in_place() const override { return real_->in_place(); }
  Step write(const char* data, size_t n) override {
    if (auto f = take(FileOp::Write, "cannot write")) return f;
    return real_->write(data, n);
  }
  Step truncate() override { return real_->truncate(); }
  Step sync() override {
    if (auto f = take(FileOp::Sync, "cannot write")) return f;
    return real_->sync();
  }
  // The file is closed either way, as when close() itself reports the error.
  Step close() override {
    Step closed = real_->close();
    if (auto f = take(FileOp::Close, "cannot write")) return f;
    return closed;
  }
  Step replace() override {
    if (auto f = take(FileOp::Rename, "cannot replace the file")) return f;
    return real_->replace();
  }

 private:
  std::string folder_;
  std::unique_ptr<files::SaveTarget> real_;
};

// Each read_file starts at 0 bytes: it takes the fault asked for, once.
int limit_read(size_t got, size_t& piece) {
  if (got == 0) {
    g_read_now = g_read_asked;
    g_read_asked = {};
  }
  const ReadFault& f = g_read_now;
  if (f.err == 0 || f.at < got) return 0;
  if (piece > f.at - got) piece = f.at - got;
  return piece == 0 ? f.err : 0;
}

void install() {
  files::set_save_target_factory(
      [](const std::string& path) { return std::make_unique<FaultyTarget>(path); });
  files::set_read_limit(limit_read);
}

}  // namespace

void fail_next(FileOp op, int err) {
  install();
  g_fault[static_cast<int>(op)] = err;
}

void fail_read_after(size_t bytes, int err) {
  install();
  g_read_asked = {bytes, err};
}

void clear_file_faults() {
  for (int& f : g_fault) f = 0;
  g_read_asked = {};
  g_read_now = {};
}

}  // namespace pc::testing
