#include "store/append.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/line_buffer.h"
#include "platform/link_target.h"
#include "platform/paths.h"
#include "platform/replace_writer.h"
#include "platform/syscalls.h"
#include "platform/write_refusals.h"
#include "store/end_of_file.h"
#include "store/file_work.h"
#include "store/regular_file.h"
#include "store/rollback.h"

namespace store {

namespace {

// Where the first byte 26 of the file stands (its size when there is none),
// the byte before it, and whether only bytes 26 follow it.
struct EndMark {
  off_t position = 0;
  char before = '\n';
  bool padding_only = true;
};

EndMark find_end_mark(int fd, off_t size) {
  EndMark mark;
  std::unique_ptr<char[]> chunk(new char[platform::kReadBuffer]);
  off_t at = 0;
  bool found = false;
  while (at < size) {
    const size_t want = static_cast<size_t>(std::min<off_t>(size - at, platform::kReadBuffer));
    size_t got = 0;
    if (int err = platform::pread_all(fd, std::span<char>(chunk.get(), want), at, got))
      platform::raise_errno(err);
    if (got == 0) break;
    size_t from = 0;
    if (!found) {
      const void* hit = std::memchr(chunk.get(), kEndOfFile, got);
      if (!hit) {
        mark.before = chunk[got - 1];
        at += static_cast<off_t>(got);
        mark.position = at;
        continue;
      }
      from = static_cast<size_t>(static_cast<const char*>(hit) - chunk.get());
      if (from > 0) mark.before = chunk[from - 1];
      mark.position = at + static_cast<off_t>(from);
      found = true;
    }
    for (size_t i = from; i < got; ++i) {
      if (chunk[i] != kEndOfFile) {
        mark.padding_only = false;
        return mark;
      }
    }
    at += static_cast<off_t>(got);
  }
  return mark;
}

// The end of the file as this process last left it after an append, so that
// the next append of the session need not read the whole file again to find
// its end mark: it is then the end of the file, after an LF. Kept with what
// tells that state of the file from any other: device, inode, size,
// modification and change times, and the last bytes written. Any change
// (an editor, another program, a purge or sort that put a new file in place)
// and the file is read again.
class LastSeen {
 public:
  // The mark of the open file `fd` (whose status is `st`), when it is as
  // this process left it.
  std::optional<EndMark> mark_of(int fd, const struct stat& st) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!seen_ || seen_->dev != st.st_dev || seen_->ino != st.st_ino || seen_->size != st.st_size ||
        !same_time(seen_->modified, st.st_mtim) || !same_time(seen_->changed, st.st_ctim)) {
      return std::nullopt;
    }
    const std::string& tail = seen_->tail;
    std::string now(tail.size(), '\0');
    size_t got = 0;
    const off_t at = st.st_size - static_cast<off_t>(tail.size());
    if (platform::pread_all(fd, std::span<char>(now.data(), now.size()), at, got) != 0 ||
        got != tail.size() || now != tail) {
      return std::nullopt;
    }
    return EndMark{.position = st.st_size, .before = '\n', .padding_only = true};
  }
  // The file `fd` now ends with `written`, the last bytes this process wrote.
  void remember(int fd, std::string_view written) {
    struct stat st {};
    std::lock_guard<std::mutex> hold(mutex_);
    seen_.reset();
    if (written.empty() || written.back() != '\n' || ::fstat(fd, &st) != 0) return;
    const size_t keep = std::min<size_t>(written.size(), kTail);
    seen_ = Seen{st.st_dev,  st.st_ino,  st.st_size,
                 st.st_mtim, st.st_ctim, std::string(written.substr(written.size() - keep))};
  }
  void forget() {
    std::lock_guard<std::mutex> hold(mutex_);
    seen_.reset();
  }

  // How many of the last bytes written are kept.
  static constexpr size_t kTail = 64;

 private:
  static bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
  struct Seen {
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec modified;
    timespec changed;
    std::string tail;
  };
  std::mutex mutex_;
  std::optional<Seen> seen_;
};

LastSeen& last_seen() {
  static LastSeen seen;
  return seen;
}

// Every byte of the records, read into `buffer` a buffer's worth at a time
// and handed to `put` (0 or the errno); 0 or the first errno of either.
// Async-signal-safe when `put` is.
template <typename Put>
int each_chunk(const RecordSource& records, std::span<char> buffer, Put put) {
  const uint64_t size = records.size();
  for (uint64_t at = 0; at < size;) {
    size_t got = 0;
    if (int err = records.read_at(at, buffer, &got)) return err;
    if (got == 0) return EIO;  // fewer records than said
    if (int err = put(std::string_view(buffer.data(), got))) return err;
    at += got;
  }
  return 0;
}

// The rare case of data behind the first mark: a new file with the head, the
// records, then the mark and all that follows it, renamed into place.
void rewrite_around_mark(const std::string& real, int fd, off_t size, off_t position,
                         std::string_view before, const RecordSource& records) {
  platform::ReplaceWriter writer(real);
  std::unique_ptr<char[]> chunk(new char[platform::kReadBuffer]);
  auto copy = [&](off_t from, off_t to) {
    while (from < to) {
      const size_t want = static_cast<size_t>(std::min<off_t>(to - from, platform::kReadBuffer));
      size_t got = 0;
      if (int err = platform::pread_all(fd, std::span<char>(chunk.get(), want), from, got))
        platform::raise_errno(err);
      if (got == 0) platform::raise_errno(EIO);  // the file shrank under us
      writer.write(std::string_view(chunk.get(), got));
      from += static_cast<off_t>(got);
    }
  };
  copy(0, position);
  writer.write(before);
  const int err = each_chunk(records, std::span<char>(chunk.get(), platform::kReadBuffer),
                             [&](std::string_view bytes) {
                               writer.write(bytes);
                               return 0;
                             });
  if (err != 0) platform::raise_errno(err);
  copy(position, size);
  writer.finish();
}

// Opens the file for appending, made when missing: through a link, the file
// it leads to, the system following the link with every check it makes.
// *created says whether this call made it.
platform::Fd open_for_append(const std::string& path, bool* created) {
  // A FIFO, a device or a socket is refused before it is opened (opening one
  // may act on it, and a socket cannot be opened at all).
  refuse_unless_regular(path);
  if (int err = platform::unprotected_link_refusal(path)) platform::raise_for_path(err, path);
  constexpr int kAppend = O_RDWR | O_APPEND | O_CLOEXEC;
  platform::Fd fd(::open(path.c_str(), kAppend | O_NONBLOCK));
  for (int attempt = 0; !fd && errno == ENOENT && attempt < 3; ++attempt) {
    // A dangling link gets its file made where it leads (O_EXCL would refuse
    // the link itself); under the lock nobody else makes it meanwhile.
    const int exclusive = platform::is_symbolic_link(path) ? 0 : O_EXCL;
    fd.reset(::open(path.c_str(), kAppend | O_CREAT | exclusive, 0666));
    if (fd) {
      *created = true;
    } else if (errno == EEXIST) {
      fd.reset(::open(path.c_str(), kAppend | O_NONBLOCK));
    }
  }
  if (!fd) platform::raise_for_path(errno, path);
  return fd;
}

// The bytes of `before` (a line end the last line lacked) and of the records,
// written at the end of the file: 0 or the errno. Async-signal-safe.
int write_records(int fd, std::string_view before, const RecordSource& records) noexcept {
  if (int err = platform::write_all(fd, before)) return err;
  char chunk[platform::kReadBuffer];
  return each_chunk(records, std::span<char>(chunk, sizeof chunk),
                    [fd](std::string_view bytes) { return platform::write_all(fd, bytes); });
}

// The records written at the end of the file and synced, then the roll-back
// record cleared (`lock_fd`, -1 for none); a failure takes them back off
// (the file back at `start` bytes). 0 or the errno. Async-signal-safe, for
// the writer process.
int write_and_sync(int fd, off_t start, std::string_view before, const RecordSource& records,
                   int lock_fd) noexcept {
  int err = write_records(fd, before, records);
  if (err == 0) err = platform::sync_fd(fd);
  if (err == 0 && lock_fd >= 0) err = clear_record(lock_fd);
  if (err != 0) (void)!::ftruncate(fd, start);
  return err;
}

// write_and_sync in a process of its own, which the program waits for. The
// system copies a long write into the file a page at a time, and a process
// killed meanwhile keeps only the pages done. The writer is in a group of
// its own with every signal held that can be held, and it holds the
// schedule's lock with the descriptors it shares: a kill of the program
// alone (SIGKILL too) or of its process group does not stop it, and it
// finishes the append, or takes it back, before the lock is free again. A
// kill that reaches the writer too (a whole control group) leaves the
// roll-back record, which the next holder of the lock carries out. Without a
// process to spare, the program writes itself. 0 or the errno.
int write_whole(int fd, off_t start, std::string_view before, const RecordSource& records,
                int lock_fd) {
  const pid_t pid = ::fork();
  if (pid < 0) return write_and_sync(fd, start, before, records, lock_fd);
  if (pid == 0) {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    (void)::setpgid(0, 0);
    ::_exit(write_and_sync(fd, start, before, records, lock_fd));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return EIO;  // the writer was killed itself: what it wrote is unknown
}

// The bytes of the file from `from` to `size` (the padding an append takes
// the place of), for the roll-back record.
std::string bytes_between(int fd, off_t from, off_t size) {
  std::string tail(static_cast<size_t>(size - from), '\0');
  size_t got = 0;
  if (int err = platform::pread_all(fd, std::span<char>(tail.data(), tail.size()), from, got))
    platform::raise_errno(err);
  tail.resize(got);
  return tail;
}

bool missing(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// Records held in one string.
class StringSource final : public RecordSource {
 public:
  explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  int read_at(uint64_t at, std::span<char> out, size_t* got) const noexcept override {
    *got = at >= bytes_.size() ? 0 : bytes_.copy(out.data(), out.size(), at);
    return 0;
  }

 private:
  std::string_view bytes_;
};

// The last bytes (up to `n`) of `before` followed by the records.
std::string last_bytes(std::string_view before, const RecordSource& records, size_t n) {
  const uint64_t size = records.size();
  const uint64_t from = size > n ? size - n : 0;
  std::string tail(static_cast<size_t>(size - from), '\0');
  size_t done = 0;
  while (done < tail.size()) {
    size_t got = 0;
    if (int err = records.read_at(from + done,
                                  std::span<char>(tail.data() + done, tail.size() - done), &got))
      platform::raise_errno(err);
    if (got == 0) platform::raise_errno(EIO);
    done += got;
  }
  if (tail.size() < n)
    tail.insert(0, before.substr(before.size() - std::min(before.size(), n - tail.size())));
  return tail;
}

// open_for_append under the note of a new file that `record` may hold: the
// note goes when the open fails (nothing was made) or another made the file
// meanwhile (it is not this call's to remove).
platform::Fd open_noting(const std::string& path, AppendRecord& record, bool* created) {
  platform::Fd fd;
  try {
    fd = open_for_append(path, created);
  } catch (...) {
    (void)record.clear();
    throw;
  }
  if (!*created) (void)record.clear();
  return fd;
}

}  // namespace

void append_lines(const std::string& path, std::span<const std::string> lines) {
  if (lines.empty()) return;
  std::string records;
  for (const std::string& line : lines) {
    records.append(line);
    records += "\r\n";
  }
  append_records(path, StringSource(records));
}

void append_records(const std::string& path, const RecordSource& records) {
  if (records.size() == 0) return;
  const FileWork work;
  // An append of an earlier holder of the lock that was cut off is put back
  // first: the file is then as that one found it.
  roll_back_unfinished_for(path);
  // A file this call makes is noted before it is made: a roll-back removes
  // it again.
  AppendRecord record;
  if (missing(path)) record = AppendRecord::before_create(path, static_cast<off_t>(records.size()));
  bool created = false;
  platform::Fd fd = open_noting(path, record, &created);
  // A FIFO or a device in the file's place meanwhile would take the records
  // and keep nothing of them.
  const struct stat st = refuse_unless_regular_fd(fd.get(), path);
  // Read-only for everyone, the superuser too.
  if (!created) {
    if (int err = platform::read_only_refusal(st)) platform::raise_for_path(err, path);
  }
  // Where the file lives: a file this call made is removed there again, and
  // its directory entry synced.
  platform::FilePlace place;
  if (created) {
    if (int err = platform::find_place(fd.get(), path, place)) platform::raise_for_path(err, path);
  }

  const off_t size = st.st_size;
  // The mark as this process left it, else read from the file.
  const std::optional<EndMark> known = last_seen().mark_of(fd.get(), st);
  last_seen().forget();
  const EndMark mark = known ? *known : find_end_mark(fd.get(), size);
  // A last line without its line end gets one; a CR that ends the content
  // ends its line already (as the readers take it), and gets its LF.
  std::string_view before;
  if (mark.position > 0 && mark.before != '\n') before = mark.before == '\r' ? "\n" : "\r\n";
  const off_t bytes = static_cast<off_t>(before.size() + records.size());
  if (!mark.padding_only) {
    (void)record.clear();
    rewrite_around_mark(path, fd.get(), size, mark.position, before, records);
    return;
  }
  // The size and the bytes the append cuts off, durable before anything
  // changes.
  if (!created) {
    record = AppendRecord::before_append(path, st, mark.position,
                                         bytes_between(fd.get(), mark.position, size),
                                         mark.position + bytes);
  }

  // A second descriptor of the file, for putting it back when the close
  // itself fails (a late write error shows only there).
  platform::Fd keep(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!keep) platform::raise_errno(errno);
  off_t start = mark.position;  // where the records go
  // Puts the file back as it was before the call: its old length, the
  // padding it had, synced; a file this call created goes. Then the record
  // goes too.
  auto undo = [&]() {
    if (created) {
      ::unlinkat(place.dir.get(), place.name.c_str(), 0);
      (void)platform::sync_fd(place.dir.get());
      (void)record.clear();
      return;
    }
    (void)!::ftruncate(keep.get(), start);
    if (start == mark.position && size > mark.position) {
      // Appended, as every write of this descriptor is: at the end, which
      // the truncation put at the mark.
      const std::string padding(static_cast<size_t>(size - mark.position), kEndOfFile);
      (void)platform::write_all(keep.get(), padding);
    }
    if (platform::sync_fd(keep.get()) == 0) (void)record.clear();
  };
  auto fail = [&](int err) {
    undo();
    platform::raise_for_path(err, path);
  };

  // The records are appended (O_APPEND): they go to the end of the file as
  // it is when they are written, never over lines another writer added
  // after the size was read.
  if (mark.position < size && ::ftruncate(fd.get(), mark.position) != 0) fail(errno);
  start = ::lseek(fd.get(), 0, SEEK_END);
  if (start < 0) fail(errno);
  // A created file's record is cleared only once its directory entry is on
  // disk too.
  const int clear_with_data = created ? -1 : record.lock_file();
  if (int err = write_whole(fd.get(), start, before, records, clear_with_data)) fail(err);
  if (!created) record.forget();  // the writer cleared it
  if (int err = fd.close()) fail(err);
  if (created) {
    if (int err = platform::sync_fd(place.dir.get())) fail(err);
    if (int err = record.clear()) fail(err);
  }
  // Where the next append of the session starts (another writer's lines
  // after ours end the file in bytes this process did not write: it is then
  // read again).
  last_seen().remember(keep.get(), last_bytes(before, records, LastSeen::kTail));
}

void append_line(const std::string& path, std::string_view line) {
  const std::string one(line);
  append_lines(path, std::span<const std::string>(&one, 1));
}

}  // namespace store
