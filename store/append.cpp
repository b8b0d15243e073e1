#include "store/append.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/line_buffer.h"
#include "platform/link_target.h"
#include "platform/paths.h"
#include "platform/replace_writer.h"
#include "platform/syscalls.h"
#include "store/end_of_file.h"
#include "store/file_work.h"
#include "store/regular_file.h"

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
    if (int err = platform::pread_all(fd, std::span<char>(chunk.get(), want), at, got)) platform::raise_errno(err);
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

// The rare case of data behind the first mark: a new file with the head, the
// records, then the mark and all that follows it, renamed into place.
void rewrite_around_mark(const std::string& real, int fd, off_t size, off_t position,
                         const std::string& records) {
  platform::ReplaceWriter writer(real);
  std::unique_ptr<char[]> chunk(new char[platform::kReadBuffer]);
  auto copy = [&](off_t from, off_t to) {
    while (from < to) {
      const size_t want = static_cast<size_t>(std::min<off_t>(to - from, platform::kReadBuffer));
      size_t got = 0;
      if (int err = platform::pread_all(fd, std::span<char>(chunk.get(), want), from, got)) platform::raise_errno(err);
      if (got == 0) platform::raise_errno(EIO);  // the file shrank under us
      writer.write(std::string_view(chunk.get(), got));
      from += static_cast<off_t>(got);
    }
  };
  copy(0, position);
  writer.write(records);
  copy(position, size);
  writer.finish();
}

}  // namespace

void append_lines(const std::string& path, std::span<const std::string> lines) {
  if (lines.empty()) return;
  const FileWork work;
  // Through a link, the file it leads to (created there when missing).
  const std::string real = platform::link_target(path);
  bool created = false;
  platform::Fd fd(::open(real.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  for (int attempt = 0; !fd && errno == ENOENT && attempt < 3; ++attempt) {
    fd.reset(::open(real.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd) {
      created = true;
    } else if (errno == EEXIST) {
      fd.reset(::open(real.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    }
  }
  if (!fd) platform::raise_for_path(errno, path);
  // A FIFO or a device would take the records and keep nothing of them.
  const struct stat st = refuse_unless_regular_fd(fd.get(), path);

  const off_t size = st.st_size;
  const EndMark mark = find_end_mark(fd.get(), size);
  std::string data;
  if (mark.position > 0 && mark.before != '\n') data += "\r\n";
  for (const std::string& line : lines) {
    data.append(line);
    data += "\r\n";
  }
  if (!mark.padding_only) {
    rewrite_around_mark(real, fd.get(), size, mark.position, data);
    return;
  }

  // A second descriptor of the file, for putting it back when the close
  // itself fails (a late write error shows only there).
  platform::Fd keep(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!keep) platform::raise_errno(errno);
  // Puts the file back as it was before the call: its old length, the
  // padding it had, synced; a file this call created goes.
  auto undo = [&]() {
    if (created) {
      ::unlink(real.c_str());
      return;
    }
    (void)!::ftruncate(keep.get(), mark.position);
    if (size > mark.position) {
      const std::string padding(static_cast<size_t>(size - mark.position), kEndOfFile);
      (void)platform::pwrite_all(keep.get(), padding, mark.position);
    }
    (void)platform::sync_fd(keep.get());
  };
  auto fail = [&](int err) {
    undo();
    platform::raise_for_path(err, path);
  };

  if (mark.position < size && ::ftruncate(fd.get(), mark.position) != 0) fail(errno);
  if (int err = platform::pwrite_all(fd.get(), data, mark.position)) fail(err);
  if (int err = platform::sync_fd(fd.get())) fail(err);
  if (int err = fd.close()) fail(err);
  if (created) {
    platform::Fd dir(::open(platform::directory_of(real).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) fail(errno);
    if (int err = platform::sync_fd(dir.get())) fail(err);
  }
}

void append_line(const std::string& path, std::string_view line) {
  const std::string one(line);
  append_lines(path, std::span<const std::string>(&one, 1));
}

}  // namespace store
