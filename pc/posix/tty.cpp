#include "pc/posix/tty.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

void write_all(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

bool same_tty(int a, int b) {
  struct stat sa {
  }, sb{};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

termios set_program_modes(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ISTRIP | INLCR | IGNCR | ICRNL);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  t.c_lflag |= ISIG;
  // Ctrl-C stays the break and Ctrl-Z the stop; Ctrl-\ is the PC's key 1Ch,
  // not a quit.
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSADRAIN, &t);
  return t;
}

bool utf8_locale() {
  const char* cs = nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

bool locale_can_encode(char32_t u) {
  char mb[MB_LEN_MAX];
  std::mbstate_t st{};
  return std::wcrtomb(mb, static_cast<wchar_t>(u), &st) != static_cast<size_t>(-1);
}

bool hardware_terminal(const char* term) {
  if (term == nullptr) return false;
  const std::string t = term;
  // vt52, vt100, vt102, vt220, vt320, vt420, vt520 and their variants.
  return t.size() > 2 && t.compare(0, 2, "vt") == 0 && t[2] >= '0' && t[2] <= '9';
}

void choose_ctype_locale() {
  const char* loc = std::setlocale(LC_CTYPE, "");
  if (!utf8_locale()) {
    std::string name = loc ? loc : "C";
    if ((name == "C" || name == "POSIX") && !hardware_terminal(std::getenv("TERM"))) {
      if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C");
    }
  }
}

}  // namespace pc
