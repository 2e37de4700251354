#include "fuzz/common.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fuzz {
namespace {

// FUZZ_TMPDIR, else /dev/shm: the targets rewrite files for every input, and
// on a disk file system a truncated rewrite may be flushed at each close.
std::string scratch_parent() {
  if (const char* v = std::getenv("FUZZ_TMPDIR"); v && *v) return v;
  if (access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

std::string make_scratch() {
  std::string tmpl = scratch_parent() + "/fuzz.XXXXXX";
  if (!mkdtemp(tmpl.data())) {
    std::perror("fuzz: mkdtemp");
    std::abort();
  }
  return tmpl;
}

void remove_scratch() {
  std::error_code ec;
  std::filesystem::remove_all(scratch_dir(), ec);
}

}  // namespace

const std::string& scratch_dir() {
  // Never destroyed: the exit handler that removes the folder still needs it.
  static const std::string* dir = [] {
    auto* d = new std::string(make_scratch());
    std::atexit(remove_scratch);
    return d;
  }();
  return *dir;
}

std::string scratch_path(const std::string& name) { return scratch_dir() + "/" + name; }

void clear_scratch() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(scratch_dir(), ec)) {
    std::error_code ignored;
    // A folder the input made read-only would keep its files: open it up first.
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(e.path(), ignored);
  }
}

InScratch::InScratch() {
  old_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (old_ < 0 || chdir(scratch_dir().c_str()) != 0) {
    std::perror("fuzz: scratch folder");
    std::abort();
  }
}

InScratch::~InScratch() {
  if (fchdir(old_) != 0) std::abort();
  ::close(old_);
}

void put_file(const std::string& path, const void* data, size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
  out.close();
  if (!out) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

std::string get_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace fuzz
