#include "platform/link_target.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/paths.h"

namespace platform {

std::string name_part(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string link_target(const std::string& path) {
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

}  // namespace platform
