// UTF-8 inside the programs, UTF-16 at the Windows API.
#pragma once
#include <windows.h>

#include <string>

namespace pc::win32 {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);
// A DOS device name (LPT1, LPT1:, PRN, COM2, NUL, CON, AUX, in any case) or
// a path in the device namespace (\\.\...): no file of that name can be made.
bool is_device_name(const std::string& path);
// The name for the file API: a file whose base is a device name but which has
// an extension (LPT1.TXT) is a file here, which older Windows would take for
// the device; it goes through the \\?\ form of its full path.
std::wstring file_path(const std::string& path);
// The system's message for an error code, without the trailing line break.
std::string error_text(DWORD code);

}  // namespace pc::win32
