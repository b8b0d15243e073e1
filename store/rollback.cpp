#include "store/rollback.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/link_target.h"
#include "platform/paths.h"
#include "platform/syscalls.h"
#include "store/instance_lock.h"

namespace store {

namespace {

// Where the record lies in the lock file: behind the holder's line.
constexpr off_t kRecordAt = 512;
constexpr char kMagic[8] = {'R', 'E', 'E', 'L', 'U', 'N', 'D', 'O'};
constexpr size_t kMostTail = size_t{1} << 20;

enum Kind : uint32_t { kAppend = 'A', kCreate = 'C', kPurge = 'P' };

// What a record says. Identity of a file: device and inode, and for the
// purge's old file also its size (not its times: a faked clock moves them).
struct Record {
  uint32_t kind = 0;
  std::string name;  // the file's name in the directory
  uint64_t dev = 0, ino = 0;
  int64_t from = 0;  // where the cut-off bytes stood
  int64_t end = 0;   // the size after the write, -1 when not known
  std::string tail;  // the bytes from `from` to the old end
  // The purge's old file.
  std::string old_name;
  uint64_t old_dev = 0, old_ino = 0;
  int64_t old_size = 0;
};

uint64_t checksum(std::string_view bytes) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

template <typename T>
void put(std::string& out, T value) {
  char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  out.append(raw, sizeof raw);
}

void put_text(std::string& out, std::string_view text) {
  put(out, static_cast<uint32_t>(text.size()));
  out.append(text);
}

std::string encode(const Record& r) {
  std::string body;
  put(body, r.kind);
  put_text(body, r.name);
  put(body, r.dev);
  put(body, r.ino);
  put(body, r.from);
  put(body, r.end);
  put_text(body, r.tail);
  put_text(body, r.old_name);
  put(body, r.old_dev);
  put(body, r.old_ino);
  put(body, r.old_size);
  std::string out(kMagic, sizeof kMagic);
  put(out, static_cast<uint64_t>(body.size()));
  out += body;
  put(out, checksum(out));
  return out;
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  template <typename T>
  bool get(T& value) {
    if (bytes_.size() < sizeof value) return false;
    std::memcpy(&value, bytes_.data(), sizeof value);
    bytes_.remove_prefix(sizeof value);
    return true;
  }
  bool get_text(std::string& text) {
    uint32_t size = 0;
    if (!get(size) || bytes_.size() < size) return false;
    text.assign(bytes_.substr(0, size));
    bytes_.remove_prefix(size);
    return true;
  }

 private:
  std::string_view bytes_;
};

std::optional<Record> read_record(int fd) {
  char head[sizeof kMagic + sizeof(uint64_t)];
  size_t got = 0;
  if (platform::pread_all(fd, std::span<char>(head, sizeof head), kRecordAt, got) != 0 ||
      got != sizeof head || std::memcmp(head, kMagic, sizeof kMagic) != 0)
    return std::nullopt;
  uint64_t size = 0;
  std::memcpy(&size, head + sizeof kMagic, sizeof size);
  if (size > kMostTail + 4096) return std::nullopt;
  std::string all(sizeof head + size + sizeof(uint64_t), '\0');
  if (platform::pread_all(fd, std::span<char>(all.data(), all.size()), kRecordAt, got) != 0 ||
      got != all.size())
    return std::nullopt;
  uint64_t sum = 0;
  std::memcpy(&sum, all.data() + all.size() - sizeof sum, sizeof sum);
  if (sum != checksum(std::string_view(all).substr(0, all.size() - sizeof sum)))
    return std::nullopt;
  Record r;
  Reader in(std::string_view(all).substr(sizeof head, size));
  if (!in.get(r.kind) || !in.get_text(r.name) || !in.get(r.dev) || !in.get(r.ino) ||
      !in.get(r.from) || !in.get(r.end) || !in.get_text(r.tail) || !in.get_text(r.old_name) ||
      !in.get(r.old_dev) || !in.get(r.old_ino) || !in.get(r.old_size))
    return std::nullopt;
  return r;
}

// Writes the record into the lock file this process holds for the
// directory `dir` and syncs it: that lock file, or -1 when none is held
// (nothing is written then). Raises on failure (the write must not start
// without it).
int write_record(const std::string& dir, const Record& r) {
  const int fd = held_lock_file(dir);
  if (fd < 0) return -1;
  const std::string lock_path = lock_file_path(dir);
  const std::string bytes = encode(r);
  if (int err = make_lock_file_durable(fd)) platform::raise_for_path(err, lock_path);
  int err = platform::pwrite_all(fd, std::span<const char>(bytes.data(), bytes.size()), kRecordAt);
  if (err == 0 && ::fdatasync(fd) != 0) err = errno;
  if (err != 0) platform::raise_for_path(err, lock_path);
  return fd;
}

// Names the file a write to `path` (or the file a link leads to) changes in
// the record `r` and writes it (write_record) for that file's directory: the
// lock file, or -1 when none is held or the bytes to keep are too many
// (nothing is noted then).
int note_record(const std::string& path, Record& r) {
  if (r.tail.size() > kMostTail) return -1;
  const std::string real = platform::link_target(path);
  r.name = platform::base_name_of(real);
  return write_record(platform::directory_of(real), r);
}

bool is_file(int dir, const std::string& name, struct stat& st) {
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Carries out an append's record: the file back at its old size with the
// bytes the append cut off. A file that is no longer the one written, or has
// grown past the append's end (someone else wrote after it), stays.
void undo_append(int dir, const std::string& dir_path, const Record& r) {
  const std::string path = dir_path + "/" + r.name;
  platform::Fd fd(::openat(dir, r.name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT || errno == ELOOP) return;
    platform::raise_for_path(errno, path);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) platform::raise_for_path(errno, path);
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_dev) != r.dev ||
      static_cast<uint64_t>(st.st_ino) != r.ino || st.st_size < r.from ||
      (r.end >= 0 && st.st_size > r.end))
    return;
  if (::ftruncate(fd.get(), r.from) != 0) platform::raise_for_path(errno, path);
  int err =
      platform::pwrite_all(fd.get(), std::span<const char>(r.tail.data(), r.tail.size()), r.from);
  if (err == 0) err = platform::sync_fd(fd.get());
  if (err != 0) platform::raise_for_path(err, path);
}

// The file `name` of the directory `dir` deleted (gone already is fine),
// and the directory synced.
void remove_synced(int dir, const std::string& dir_path, const std::string& name) {
  if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT)
    platform::raise_for_path(errno, dir_path + "/" + name);
  if (int err = platform::sync_fd(dir)) platform::raise_for_path(err, dir_path);
}

void undo_create(int dir, const std::string& dir_path, const Record& r) {
  struct stat st {};
  if (!is_file(dir, r.name, st) || (r.end >= 0 && st.st_size > r.end)) return;
  remove_synced(dir, dir_path, r.name);
}

void finish_purge(int dir, const std::string& dir_path, const Record& r) {
  struct stat st {};
  if (!is_file(dir, r.old_name, st) || static_cast<uint64_t>(st.st_dev) != r.old_dev ||
      static_cast<uint64_t>(st.st_ino) != r.old_ino || st.st_size != r.old_size)
    return;
  remove_synced(dir, dir_path, r.old_name);
}

}  // namespace

AppendRecord::AppendRecord(AppendRecord&& other) noexcept : lock_fd_(other.lock_fd_) {
  other.lock_fd_ = -1;
}

AppendRecord& AppendRecord::operator=(AppendRecord&& other) noexcept {
  lock_fd_ = other.lock_fd_;
  other.lock_fd_ = -1;
  return *this;
}

AppendRecord AppendRecord::before_append(const std::string& path, const struct stat& st, off_t from,
                                         std::string_view tail, off_t end) {
  Record r;
  r.kind = kAppend;
  r.dev = static_cast<uint64_t>(st.st_dev);
  r.ino = static_cast<uint64_t>(st.st_ino);
  r.from = from;
  r.end = end;
  r.tail.assign(tail);
  AppendRecord record;
  record.lock_fd_ = note_record(path, r);
  return record;
}

AppendRecord AppendRecord::before_create(const std::string& path, off_t size) {
  Record r;
  r.kind = kCreate;
  r.end = size;
  AppendRecord record;
  record.lock_fd_ = note_record(path, r);
  return record;
}

int AppendRecord::clear() noexcept {
  if (lock_fd_ < 0) return 0;
  const int err = clear_record(lock_fd_);
  if (err == 0) lock_fd_ = -1;
  return err;
}

int clear_record(int lock_fd) noexcept {
  static constexpr char kNone[sizeof kMagic] = {};
  if (int err =
          platform::pwrite_all(lock_fd, std::span<const char>(kNone, sizeof kNone), kRecordAt))
    return err;
  return ::fdatasync(lock_fd) == 0 ? 0 : errno;
}

int mark_purge_done(const std::string& schedule, const std::string& old_file) {
  struct stat old {};
  struct stat now {};
  if (::lstat(old_file.c_str(), &old) != 0 || ::lstat(schedule.c_str(), &now) != 0) return -1;
  Record r;
  r.kind = kPurge;
  r.name = platform::base_name_of(schedule);
  r.dev = static_cast<uint64_t>(now.st_dev);
  r.ino = static_cast<uint64_t>(now.st_ino);
  r.old_name = platform::base_name_of(old_file);
  r.old_dev = static_cast<uint64_t>(old.st_dev);
  r.old_ino = static_cast<uint64_t>(old.st_ino);
  r.old_size = old.st_size;
  return write_record(platform::directory_of(old_file), r);
}

void roll_back_unfinished(const std::string& dir) {
  const int fd = held_lock_file(dir);
  if (fd < 0) return;
  const std::optional<Record> r = read_record(fd);
  if (!r) return;
  platform::Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!d) platform::raise_for_path(errno, dir);
  if (r->name.find('/') != std::string::npos || r->old_name.find('/') != std::string::npos) {
    // Not a record this program writes: nothing to carry out.
  } else if (r->kind == kAppend) {
    undo_append(d.get(), dir, *r);
  } else if (r->kind == kCreate) {
    undo_create(d.get(), dir, *r);
  } else if (r->kind == kPurge) {
    finish_purge(d.get(), dir, *r);
  }
  if (int err = clear_record(fd)) platform::raise_for_path(err, lock_file_path(dir));
}

namespace {

// Whether the lock file of `dir` holds a record (opened for writing: only
// those who may write the schedule can).
bool has_record(const std::string& dir) {
  platform::Fd fd(
      ::open(lock_file_path(dir).c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  return fd && read_record(fd.get()).has_value();
}

}  // namespace

void settle_for_reading(const std::string& path) noexcept {
  try {
    const std::string here = platform::directory_of(path);
    const std::string there = platform::directory_of(platform::link_target(path));
    // Not a link (the usual case): one lock file, read once.
    if (!has_record(here) && (there == here || !has_record(there))) return;
    const std::optional<InstanceLock> lock = InstanceLock::take(path, nullptr, "a reader");
    if (lock) roll_back_unfinished_for(path);
  } catch (...) {
    // The file is read as it stands.
  }
}

void roll_back_unfinished_for(const std::string& path) {
  const std::string here = platform::directory_of(path);
  roll_back_unfinished(here);
  const std::string there = platform::directory_of(platform::link_target(path));
  if (!platform::same_file(here, there)) roll_back_unfinished(there);
}

}  // namespace store
