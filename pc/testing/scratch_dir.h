// A scratch folder for a test fixture, shared by the tests of pc and both programs:
// made by make_dir() in SetUp and removed with all it holds when the fixture
// goes.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace testkit {

class ScratchDir {
 public:
  ScratchDir() = default;
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    if (dir.empty()) return;
    namespace fs = std::filesystem;
    // A test may have taken a folder's permissions away: give them back on the
    // way down, so that everything can go.
    std::error_code ec, ignored;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir, ignored);
  }

  // A fresh folder, only the owner's, from a mkdtemp() template
  // ("/tmp/name.XXXXXX"); where the template's folder does not exist (on
  // Windows) the system's temporary folder takes its place. False when none
  // could be made.
  bool make_dir(const std::string& tmpl) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path t(tmpl);
    fs::path parent =
        fs::is_directory(t.parent_path(), ec) ? t.parent_path() : fs::temp_directory_path(ec);
    std::string stem = t.filename().string();
    stem = stem.substr(0, stem.find("XXXXXX"));
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
      fs::path p = parent / (stem + std::to_string(rd() % 1000000u));
      if (fs::create_directory(p, ec)) {
        fs::permissions(p, fs::perms::owner_all, ec);
        dir = p.generic_string();
        return true;
      }
    }
    return false;
  }
  // Empties the folder, hidden files included; the folder stays.
  void clear_dir() const {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      std::filesystem::remove_all(e.path(), ec);
  }

  std::string path(const std::string& name) const { return dir + "/" + name; }
  void put(const std::string& name, const std::string& bytes) const { write(path(name), bytes); }
  static void write(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string get(const std::string& name) const { return slurp(path(name)); }
  // The names in the folder, sorted (a temporary file left over shows).
  std::vector<std::string> entries() const { return entries_of(dir); }
  static std::vector<std::string> entries_of(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool exists(const std::string& name) const { return access(path(name).c_str(), F_OK) == 0; }

  std::string dir;
};

}  // namespace testkit
