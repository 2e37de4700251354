// Small helpers for the tests of the printer, serial, directory and file code
// on POSIX: a scratch folder others may enter, whole files by path, and
// running a piece of code as an unprivileged user (root may open anything, so
// permission errors need one).
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/testing/scratch_dir.h"

namespace pc::ports_testing {

// A scratch folder that an unprivileged user (as_unprivileged) may reach into.
class TempDir : public testkit::ScratchDir {
 public:
  TempDir() {
    make_dir("/tmp/pc_ports_XXXXXX");
    chmod(dir.c_str(), 0755);
  }
  const std::string& path() const { return dir; }
  std::string operator/(const std::string& name) const { return ScratchDir::path(name); }
};

inline std::string slurp(const std::string& path) { return testkit::ScratchDir::slurp(path); }

inline void spit(const std::string& path, const std::string& content) {
  testkit::ScratchDir::write(path, content);
}

inline std::set<std::string> entries(const std::string& dir) {
  const std::vector<std::string> names = testkit::ScratchDir::entries_of(dir);
  return {names.begin(), names.end()};
}

// What fd gives until its end (a pipe whose writers have all closed it).
inline std::string read_to_end(int fd) {
  std::string out;
  char buf[512];
  ssize_t r;
  while ((r = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(r));
  return out;
}

// Runs fn in a child process as user and group nobody (65534) when we are
// root, else as ourselves, and returns what fn returned; nothing when the
// child could not drop its rights or died.
inline std::optional<std::string> as_unprivileged(const std::function<std::string()>& fn) {
  int p[2];
  if (pipe(p) != 0) return std::nullopt;
  pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    close(p[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(2);
    std::string s = fn();
    size_t done = 0;
    while (done < s.size()) {
      ssize_t r = write(p[1], s.data() + done, s.size() - done);
      if (r <= 0) _exit(3);
      done += static_cast<size_t>(r);
    }
    _exit(0);
  }
  close(p[1]);
  std::string out = read_to_end(p[0]);
  close(p[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return std::nullopt;
  return out;
}

}  // namespace pc::ports_testing
