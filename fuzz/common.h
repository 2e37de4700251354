// Small pieces the fuzz targets share: a scratch folder of their own, a
// check that aborts (so libFuzzer records the input) with a readable reason,
// and a reader of the input bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// Fails the input: prints where and what, then aborts.
[[noreturn]] inline void fail(const char* file, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what.c_str());
  std::abort();
}

#define FUZZ_CHECK(cond)                                  \
  do {                                                    \
    if (!(cond)) ::fuzz::fail(__FILE__, __LINE__, #cond); \
  } while (0)

#define FUZZ_CHECK_MSG(cond, msg)                                                   \
  do {                                                                              \
    if (!(cond)) ::fuzz::fail(__FILE__, __LINE__, std::string(#cond ": ") + (msg)); \
  } while (0)

// Reads an input front to back, a byte at a time; past its end it gives
// zeros, so a short input still decides every choice.
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

// A folder made for this process (under FUZZ_TMPDIR, /dev/shm, TMPDIR or
// /tmp) and removed at exit. Every target that writes files writes only in it.
const std::string& scratch_dir();
// scratch_dir() + "/" + name.
std::string scratch_path(const std::string& name);
// Removes everything in the scratch folder, so that each input starts from
// the same (empty) folder.
void clear_scratch();
// Makes the scratch folder the current one while it lives, so that names a
// program takes as typed land there; libFuzzer's own relative paths (corpus,
// artifacts) still mean what they meant once it is gone.
class InScratch {
 public:
  InScratch();
  ~InScratch();
  InScratch(const InScratch&) = delete;
  InScratch& operator=(const InScratch&) = delete;

 private:
  int old_ = -1;
};

// Writes the bytes as the file's whole content (aborts on failure: the
// machine, not the input, is at fault then).
void put_file(const std::string& path, const void* data, size_t n);
std::string get_file(const std::string& path);

}  // namespace fuzz
