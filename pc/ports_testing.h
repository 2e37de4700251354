// Small helpers for the tests of the printer, serial, directory and file code:
// a scratch folder, whole-file reads, and running a piece of code as an
// unprivileged user (root may open anything, so permission errors need one).
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace pc::ports_testing {

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/pc_ports_XXXXXX";
    if (char* d = mkdtemp(tmpl)) path_ = d;
    chmod(path_.c_str(), 0755);  // the unprivileged user must reach into it
  }
  ~TempDir() {
    std::error_code ec;
    // Make read-only folders removable again.
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
      if (e.is_directory(ec) && !e.is_symlink(ec)) chmod(e.path().c_str(), 0755);
    }
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spit(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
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
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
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
  std::string out;
  char buf[512];
  ssize_t r;
  while ((r = read(p[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(r));
  close(p[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return std::nullopt;
  return out;
}

}  // namespace pc::ports_testing
