#include "platform/append.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/end_of_file.h"
#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/file_work.h"
#include "platform/line_buffer.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/syscalls.h"

namespace platform {

void append_line(const std::string& path, std::string_view line) {
  const FileWork work;
  bool created = false;
  Fd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  for (int attempt = 0; !fd && errno == ENOENT && attempt < 3; ++attempt) {
    fd.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd) {
      created = true;
    } else if (errno == EEXIST) {
      fd.reset(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    }
  }
  if (!fd) raise_for_path(errno, path);

  // A FIFO or a device would take the record and keep nothing of it.
  refuse_unless_regular_fd(fd.get());
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) raise_errno(errno);

  std::string data;
  data.reserve(line.size() + 4);
  // Writing starts at the first byte 26 of the file, where the content every
  // reader sees ends, or else at the end. (The old rule looked for the mark in
  // the last 128 bytes only: a record written behind an earlier mark would
  // never be read, and the next purge would drop it.) The byte before the
  // writing position decides the mend.
  const off_t size = st.st_size;
  off_t position = 0;
  char before = '\n';
  {
    std::unique_ptr<char[]> chunk(new char[kReadBuffer]);
    for (;;) {
      const size_t want = static_cast<size_t>(std::min<off_t>(size - position, kReadBuffer));
      size_t got = 0;
      if (want) {
        if (int err = pread_all(fd.get(), std::span<char>(chunk.get(), want), position, got)) raise_errno(err);
      }
      if (got == 0) break;
      if (const void* mark = std::memchr(chunk.get(), kEndOfFile, got)) {
        const size_t at = static_cast<size_t>(static_cast<const char*>(mark) - chunk.get());
        if (at > 0) before = chunk[at - 1];
        position += static_cast<off_t>(at);
        break;
      }
      before = chunk[got - 1];
      position += static_cast<off_t>(got);
    }
  }
  if (position > 0 && before != '\n') data += "\r\n";
  data.append(line);
  data += "\r\n";

  if (position < size && ::ftruncate(fd.get(), position) != 0) raise_for_path(errno, path);
  if (int err = pwrite_all(fd.get(), data, position)) {
    // No half record stays behind: the content is as before the call, and
    // a file this call created is gone again.
    if (created) {
      ::unlink(path.c_str());
    } else {
      (void)!::ftruncate(fd.get(), position);
      (void)sync_fd(fd.get());
    }
    raise_for_path(err, path);
  }
  if (int err = sync_fd(fd.get())) raise_for_path(err, path);
  if (int err = fd.close()) raise_for_path(err, path);
  if (created) sync_directory_of(path);
}

}  // namespace platform
