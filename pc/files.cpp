// The platform-neutral half of saving and reading files; the back end's
// files.cpp opens, writes, syncs and renames.
#include "pc/files.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "pc/files_backend.h"

namespace pc {

namespace files {

namespace {
SaveTargetFactory g_factory;
ReadLimit g_read_limit;
}  // namespace

void set_save_target_factory(SaveTargetFactory factory) { g_factory = std::move(factory); }
void set_read_limit(ReadLimit limit) { g_read_limit = std::move(limit); }

ReadResult read_failure(const std::string& path, ReadStatus status, int err, const std::string& why) {
  ReadResult res;
  res.status = status;
  res.err_no = err;
  res.error = path + ": " + why;
  return res;
}

ReadStatus read_status(int err) {
  return err == ENOENT                   ? ReadStatus::NotFound
         : err == EACCES || err == EPERM ? ReadStatus::NoAccess
                                         : ReadStatus::Failed;
}

ReadResult read_pieces(size_t max_bytes, const std::function<long(uint8_t*, size_t)>& read_piece,
                       const std::function<ReadResult(int)>& failed) {
  ReadResult res;
  // Read in pieces so that a generous limit costs no memory for a small file.
  const size_t want = max_bytes < SIZE_MAX ? max_bytes + 1 : max_bytes;
  size_t got = 0;
  while (got < want) {
    size_t piece = want - got < 65536 ? want - got : 65536;
    const int fault = g_read_limit ? g_read_limit(got, piece) : 0;
    res.data.resize(got + piece);
    long r = fault ? -1 : read_piece(res.data.data() + got, piece);
    if (r < 0) {
      res.data.resize(got);
      // An error past the limit costs nothing that was asked for.
      if (got >= max_bytes) break;
      ReadResult partial = failed(fault);
      partial.data = std::move(res.data);
      partial.read_failed = true;
      return partial;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  res.truncated = got > max_bytes;
  res.data.resize(got > max_bytes ? max_bytes : got);
  res.status = ReadStatus::Ok;
  return res;
}

}  // namespace files

namespace {
constexpr const char* kIncomplete = " (file now incomplete)";
}  // namespace

SaveFile::SaveFile(std::string path) : path_(std::move(path)) {
  target_ = files::g_factory ? files::g_factory(path_) : files::make_save_target(path_);
  if (auto f = target_->open()) {
    failed(*f);
    return;
  }
  in_place_ = target_->in_place();
  state_ = in_place_ ? State::InPlace : State::Writing;
}

SaveFile::~SaveFile() {
  if (state_ != State::Committed) abandon();
}

bool SaveFile::fail(int err, const std::string& what, const std::string& reason) {
  if (err_ == 0) {  // the first failure is the one to report
    err_ = err ? err : EIO;
    reason_ = reason.empty() ? std::strerror(err_) : reason;
    error_ = path_ + ": " + (what.empty() ? "" : what + ": ") + reason_;
  }
  state_ = State::Failed;
  release();
  return false;
}

bool SaveFile::failed(const files::Failure& f) { return fail(f.err, f.what, f.reason); }

void SaveFile::release() {
  target_.reset();
  buf_.clear();
}

bool SaveFile::write(const void* data, size_t n) {
  if (state_ != State::Writing && state_ != State::InPlace) return false;
  buf_.append(static_cast<const char*>(data), n);
  // In place, nothing of the old file goes before the whole new one is here.
  if (buf_.size() >= files::kFlushAt && state_ == State::Writing) return flush();
  return true;
}

bool SaveFile::flush() {
  if (buf_.empty()) return true;
  auto f = target_->write(buf_.data(), buf_.size());
  if (f) return failed(*f);
  buf_.clear();
  return true;
}

// The file is closed even when its sync failed; the first failure is reported.
bool SaveFile::sync_and_close() {
  auto f = target_->sync();
  auto closed = target_->close();
  if (f || closed) return failed(f ? *f : *closed);
  return true;
}

bool SaveFile::commit() {
  if (state_ == State::Committed) return true;
  if (state_ == State::InPlace) {
    if (auto f = target_->truncate()) return failed(*f);
    // From here on the old content is gone: a failure must say so.
    if (!flush() || !sync_and_close()) {
      reason_ += kIncomplete;
      error_ += kIncomplete;
      return false;
    }
  } else if (state_ == State::Writing) {
    if (!flush() || !sync_and_close()) return false;
    auto f = target_->replace();
    if (f) return failed(*f);
  } else {
    return false;
  }
  target_.reset();
  state_ = State::Committed;
  return true;
}

void SaveFile::abandon() {
  if (state_ != State::Committed) fail(ECANCELED, "", "not saved");
}

bool save_file(const std::string& path, const void* data, size_t n, std::string* error, int* err_no) {
  SaveFile f(path);
  bool ok = f.write(data, n) && f.commit();
  if (!ok) f.abandon();
  if (error) *error = ok ? std::string() : f.error();
  if (err_no) *err_no = ok ? 0 : f.error_code();
  return ok;
}

}  // namespace pc
