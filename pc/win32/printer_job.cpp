// Printer jobs on Windows: a file appended to, a device (LPT1:, PRN,
// \\.\...) written as it stands, or a command run through the Windows shell
// (%ComSpec% /c) with the listing on its standard input. Writes are
// overlapped and waited for with the time-out and the Ctrl-Break event, so a
// printer that takes nothing never hangs the program.
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "pc/environment.h"
#include "pc/console.h"
#include "pc/printer_job.h"
#include "pc/win32/break_wake.h"
#include "pc/win32/wide.h"

namespace pc {
namespace {

// Commands still running when their job ended; closed once they have exited.
std::vector<HANDLE> g_orphans;

class Win32Job : public PrinterJob {
 public:
  Win32Job(HANDLE out, HANDLE process) : out_(out), process_(process) {}
  ~Win32Job() override {
    if (out_ != INVALID_HANDLE_VALUE) CloseHandle(out_);
    if (process_) g_orphans.push_back(process_);
  }

  Put put(uint8_t ch, int timeout_ms, std::string* why) override {
    if (out_ == INVALID_HANDLE_VALUE) return fail(ERROR_INVALID_HANDLE, why);
    OVERLAPPED ov{};
    ov.Offset = ov.OffsetHigh = 0xFFFFFFFF;  // files: at the end, whoever else appends
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD done = 0;
    BOOL ok = WriteFile(out_, &ch, 1, &done, &ov);
    DWORD err = ok ? 0 : GetLastError();
    if (!ok && err == ERROR_IO_PENDING) {
      HANDLE handles[2] = {ov.hEvent, win32::break_event()};
      DWORD w = break_pending()
                    ? WAIT_OBJECT_0 + 1
                    : WaitForMultipleObjects(2, handles, FALSE, static_cast<DWORD>(timeout_ms));
      if (w != WAIT_OBJECT_0) CancelIoEx(out_, &ov);
      ok = GetOverlappedResult(out_, &ov, &done, TRUE);
      err = ok ? 0 : GetLastError();
      if (!ok && err == ERROR_OPERATION_ABORTED) {
        CloseHandle(ov.hEvent);
        return Put::Timeout;
      }
    }
    CloseHandle(ov.hEvent);
    if (ok && done == 1) return Put::Ok;
    if (process_ && (err == ERROR_NO_DATA || err == ERROR_BROKEN_PIPE)) {
      if (why) *why = "the command has exited";
      return Put::Closed;
    }
    return fail(ok ? ERROR_WRITE_FAULT : err, why);
  }

  bool flush(std::string* why) override {
    if (out_ == INVALID_HANDLE_VALUE || GetFileType(out_) != FILE_TYPE_DISK) return true;
    if (FlushFileBuffers(out_)) return true;
    fail(GetLastError(), why);
    return false;
  }

  CommandEnd poll_exit() override { return collect(0); }
  CommandEnd wait_exit(int timeout_ms) override { return collect(timeout_ms); }

  CommandEnd finish(int timeout_ms) override {
    if (out_ != INVALID_HANDLE_VALUE) CloseHandle(out_);
    out_ = INVALID_HANDLE_VALUE;
    if (!process_) return CommandEnd{true, ""};
    // The command ends once it has read the closed pipe; wait for it, but no
    // longer than the time-out and not past a Ctrl-Break. One still running
    // is left to finish its work and collected later.
    CommandEnd end = break_pending() ? CommandEnd{} : collect(timeout_ms);
    return end;
  }

 private:
  Put fail(DWORD err, std::string* why) {
    if (why) *why = win32::error_text(err);
    return Put::Failed;
  }
  CommandEnd collect(int timeout_ms) {
    CommandEnd end;
    if (!process_) {
      end.ended = true;
      return end;
    }
    HANDLE handles[2] = {process_, win32::break_event()};
    DWORD w =
        WaitForMultipleObjects(2, handles, FALSE, static_cast<DWORD>(timeout_ms < 0 ? 0 : timeout_ms));
    if (w != WAIT_OBJECT_0) return end;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    process_ = nullptr;
    end.ended = true;
    if (code != 0) end.problem = "the command exited with status " + std::to_string(code);
    return end;
  }

  HANDLE out_;
  HANDLE process_;
};

}  // namespace

std::unique_ptr<PrinterJob> open_printer_path(const std::string& path, std::string* why) {
  HANDLE h;
  if (win32::is_device_name(path)) {
    h = CreateFileW(win32::widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  } else {
    h = CreateFileW(win32::file_path(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  }
  if (h == INVALID_HANDLE_VALUE) {
    if (why) *why = win32::error_text(GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32Job>(h, nullptr);
}

std::unique_ptr<PrinterJob> start_printer_command(const std::string& command, std::string* why) {
  auto failed = [&](const std::string& text) -> std::unique_ptr<PrinterJob> {
    if (why) *why = text;
    return nullptr;
  };
  // A named pipe, so that our end can be written overlapped (with a time-out);
  // the command's end is its inherited standard input.
  static unsigned serial = 0;
  std::wstring name = L"\\\\.\\pipe\\syntorx-lpt-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                      std::to_wstring(++serial);
  HANDLE ours = CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 0, 0, nullptr);
  if (ours == INVALID_HANDLE_VALUE)
    return failed("cannot make a pipe: " + win32::error_text(GetLastError()));
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE theirs = CreateFileW(name.c_str(), GENERIC_READ, 0, &inherit, OPEN_EXISTING, 0, nullptr);
  if (theirs == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    CloseHandle(ours);
    return failed("cannot make a pipe: " + win32::error_text(e));
  }
  // What the command prints would scribble over the full screen.
  HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
  const char* comspec = env("ComSpec");
  std::wstring shell = win32::widen(comspec && *comspec ? comspec : "C:\\Windows\\System32\\cmd.exe");
  std::wstring cmdline = L"\"" + shell + L"\" /c " + win32::widen(command);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = theirs;
  si.hStdOutput = nul;
  si.hStdError = nul;
  PROCESS_INFORMATION pi{};
  BOOL ok = CreateProcessW(shell.c_str(), cmdline.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                           nullptr, nullptr, &si, &pi);
  DWORD err = GetLastError();
  CloseHandle(theirs);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!ok) {
    CloseHandle(ours);
    return failed("cannot start " + win32::narrow(shell) + ": " + win32::error_text(err));
  }
  CloseHandle(pi.hThread);
  return std::make_unique<Win32Job>(ours, pi.hProcess);
}

void reap_printer_commands() {
  for (size_t i = 0; i < g_orphans.size();) {
    if (WaitForSingleObject(g_orphans[i], 0) == WAIT_OBJECT_0) {
      CloseHandle(g_orphans[i]);
      g_orphans.erase(g_orphans.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace pc
