#include "pc/win32/wide.h"

namespace pc::win32 {

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string narrow(const std::wstring& utf16) {
  if (utf16.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

namespace {
bool device_word(std::string n) {
  if (!n.empty() && n.back() == ':') n.pop_back();
  for (char& c : n) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (n == "PRN" || n == "NUL" || n == "AUX" || n == "CON") return true;
  return n.size() == 4 && (n.rfind("LPT", 0) == 0 || n.rfind("COM", 0) == 0) && n[3] >= '1' &&
         n[3] <= '9';
}
std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return path.substr(slash == std::string::npos ? 0 : slash + 1);
}
}  // namespace

bool is_device_name(const std::string& path) {
  if (path.rfind("\\\\.\\", 0) == 0) return true;
  return device_word(base_name(path));
}

std::wstring file_path(const std::string& path) {
  std::string base = base_name(path);
  size_t dot = base.find('.');
  if (dot == std::string::npos || !device_word(base.substr(0, dot)) || path.rfind("\\\\", 0) == 0)
    return widen(path);
  std::wstring w = widen(path);
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  bool absolute = w.size() >= 3 && w[1] == L':' && w[2] == L'\\';
  if (!absolute) {
    wchar_t cwd[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
    std::wstring dir(cwd, n < MAX_PATH ? n : 0);
    if (!w.empty() && w[0] == L'\\') {
      w = dir.substr(0, 2) + w;  // the current drive's root
    } else {
      if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
      w = dir + w;
    }
  }
  return L"\\\\?\\" + w;
}

std::string error_text(DWORD code) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buf), 0,
      nullptr);
  std::wstring text = n && buf ? std::wstring(buf, n) : L"";
  if (buf) LocalFree(buf);
  while (!text.empty() &&
         (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.' || text.back() == L' '))
    text.pop_back();
  if (text.empty()) return "error " + std::to_string(code);
  return narrow(text);
}

}  // namespace pc::win32
