#include "pc/printer_job.h"

#include <utility>
#include <vector>

#include "pc/web/printer_job.h"

namespace pc {
namespace {

// The few paths written to, and what each holds.
std::string& file(const std::string& path) {
  static std::vector<std::pair<std::string, std::string>> files;
  for (auto& f : files)
    if (f.first == path) return f.second;
  files.emplace_back(path, std::string());
  return files.back().second;
}

// Appends to the path's text, as a listing file is appended to.
class MemoryJob : public PrinterJob {
 public:
  explicit MemoryJob(std::string path) : path_(std::move(path)) {}
  Put put(uint8_t ch, int, std::string*) override {
    file(path_) += static_cast<char>(ch);
    return Put::Ok;
  }
  bool flush(std::string*) override { return true; }
  CommandEnd poll_exit() override { return {}; }
  CommandEnd wait_exit(int) override { return {}; }
  CommandEnd finish(int) override { return {}; }

 private:
  std::string path_;
};

}  // namespace

std::unique_ptr<PrinterJob> open_printer_path(const std::string& path, std::string*) {
  return std::make_unique<MemoryJob>(path);
}

std::unique_ptr<PrinterJob> start_printer_command(const std::string&, std::string* why) {
  if (why) *why = "a page cannot run commands";
  return nullptr;
}

void reap_printer_commands() {}

std::string take_memory_file(const std::string& path) {
  std::string text;
  text.swap(file(path));
  return text;
}

}  // namespace pc
