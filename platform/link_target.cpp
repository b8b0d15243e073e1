#include "platform/link_target.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/paths.h"

namespace platform {

namespace {

// The path the system gives an open descriptor; empty when it gives none
// (no /proc, or a descriptor of no file in a directory).
std::string path_of_descriptor(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = ::readlink(link, buffer.data(), buffer.size());
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size() || buffer[0] != '/') return {};
  return std::string(buffer.data(), static_cast<size_t>(n));
}

// The links in the last component of `path` read and followed one by one,
// for a name the system cannot open (a dangling link) or a system without
// /proc.
std::string follow_links(const std::string& path) {
  std::string current = path;
  // The system gives up after 40 links in a row; so does this.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
    if (n < 0 || static_cast<size_t>(n) >= buffer.size()) return current;
    std::string next(buffer.data(), static_cast<size_t>(n));
    if (next.empty()) return current;
    if (next.front() != '/') {
      const std::string dir = directory_of(current);
      if (current.find('/') != std::string::npos) next = (dir == "/" ? "/" : dir + "/") + next;
    }
    current = next;
  }
  return current;
}

}  // namespace

bool is_symbolic_link(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int find_place(int fd, const std::string& opened_as, FilePlace& place) {
  struct stat open_file {};
  if (::fstat(fd, &open_file) != 0) return errno;
  std::string path = path_of_descriptor(fd);
  if (path.empty()) path = follow_links(opened_as);
  const std::string name = base_name_of(path);
  Fd dir(::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return errno;
  // The name must hold the file that is open: a file removed meanwhile (the
  // system then adds " (deleted)" to its path) or one put in its place is not
  // the file to replace.
  struct stat named {};
  if (::fstatat(dir.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (named.st_dev != open_file.st_dev || named.st_ino != open_file.st_ino) return ENOENT;
  place.dir = std::move(dir);
  place.path = std::move(path);
  place.name = name;
  return 0;
}

std::string link_target(const std::string& path) {
  if (!is_symbolic_link(path)) return path;
  const Fd file(::open(path.c_str(), O_PATH | O_CLOEXEC));
  if (file) {
    std::string real = path_of_descriptor(file.get());
    return real.empty() ? follow_links(path) : real;
  }
  // Only a dangling link is followed by hand: its file does not exist yet.
  return errno == ENOENT ? follow_links(path) : path;
}

}  // namespace platform
