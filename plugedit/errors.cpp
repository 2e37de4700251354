#include "plugedit/errors.h"

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plugedit/state.h"

namespace plugedit {

std::string error_message_for(int code) {
  switch (code) {
    case error::kIllegalFunctionCall: return "Illegal Function Call";
    case error::kBadFileNameOrNumber:
    case error::kBadFileName: return "Bad File Name";
    case error::kFileNotFound: return "File Not Found";
    case error::kPastEndOfFile: return "Past End of FIle";
    case error::kDeviceUnavailable:
    case error::kDiskNotReady: return "Drive not Ready";
    default: return "Unexpected Dumb Error";
  }
}

void trap(int code) {
  state().last_error = code;
  state().error_message = error_message_for(code);
}

bool attempt(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const Failure& f) {
    trap(f.code);
  } catch (const std::exception&) {
    // bad_alloc, out_of_range and the like: nothing the table names
    trap(0);
  }
  return false;
}

int code_from_errno(int err) {
  switch (err) {
    case ENOENT: return error::kFileNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return error::kBadFileName;
    case ENOTDIR:
    case EISDIR: return error::kBadFileNameOrNumber;
    case ENXIO:
    case ENODEV: return error::kDeviceUnavailable;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
    case EIO: return error::kDiskNotReady;
    default: return 0;  // access denied, disk full and the rest
  }
}

void test_open_for_reading(const std::string& name) {
  // An empty name or one holding a NUL byte names no file at all.
  if (name.empty() || name.find('\0') != std::string::npos) throw Failure{error::kBadFileName};
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw Failure{code_from_errno(errno)};
  struct stat st {};
  bool dir = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  // A folder opens on this system but holds no file to read.
  if (dir) throw Failure{code_from_errno(EISDIR)};
}

}  // namespace plugedit
