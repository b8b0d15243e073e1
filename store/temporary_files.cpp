/*
 * Finds the leftovers of cut-off rewrites by their names and unlinks them.
 * remove_stray_temporaries passes the schedule's directory, and a link target's, to
 * clean_directory, which tests each entry with is_temporary_name. The process id that the name
 * yields goes to running, and a live process spares its file.
 */
#include "store/temporary_files.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "charset/ascii.h"
#include "platform/link_target.h"
#include "platform/paths.h"

namespace store {

namespace {

// Empty text fails, so a name with no digits before or after its dash does not match.
bool all_of(std::string_view text, bool (*test)(char)) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!test(c)) return false;
  }
  return true;
}

using ascii::is_digit;
bool is_lower_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

bool running(long pid) {
  // An id of 0, as the ".new" form gives, counts as not running. The test also matters to kill,
  // where 0 or a negative id means a process group.
  if (pid <= 0 || pid > 0x3fffffff) return false;
  // Signal 0 delivers nothing and only probes; EPERM still proves that the process exists.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void clean_directory(const std::string& dir, const std::string& target_name) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const int dfd = ::dirfd(d);
  while (const struct dirent* e = ::readdir(d)) {
    long pid = 0;
    if (!is_temporary_name(e->d_name, target_name, &pid) || running(pid)) continue;
    (void)::unlinkat(dfd, e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace

bool is_temporary_name(std::string_view name, std::string_view target_name, long* pid) {
  *pid = 0;
  if (target_name.empty()) return false;
  // "." NAME "." PID "-" N
  if (name.size() > target_name.size() + 2 && name[0] == '.' &&
      name.substr(1, target_name.size()) == target_name && name[target_name.size() + 1] == '.') {
    std::string_view rest = name.substr(target_name.size() + 2);
    const auto dash = rest.find('-');
    // For target "A.DAT", ".A.DAT.1234-2" leaves "1234-2": the dash is at 4 and the id is 1234.
    if (dash != std::string_view::npos && dash <= 10 && all_of(rest.substr(0, dash), is_digit) &&
        all_of(rest.substr(dash + 1), is_digit)) {
      *pid = std::stol(std::string(rest.substr(0, dash)));
      return true;
    }
  }
  // NAME "." 12 hex digits ".new"
  if (name.size() == target_name.size() + 17 && name.substr(0, target_name.size()) == target_name &&
      name[target_name.size()] == '.' && name.substr(name.size() - 4) == ".new") {
    return all_of(name.substr(target_name.size() + 1, 12), is_lower_hex);
  }
  return false;
}

void remove_stray_temporaries(const std::string& schedule_path) {
  clean_directory(platform::directory_of(schedule_path), platform::base_name_of(schedule_path));
  const std::string target = platform::link_target(schedule_path);
  if (target != schedule_path)
    clean_directory(platform::directory_of(target), platform::base_name_of(target));
}

}  // namespace store
