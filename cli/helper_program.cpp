/*
 * Finds a helper program by the directory of the running executable and execs it in this process.
 * The helper's own main then comes in through helper_main, which sets the process name before
 * run_program takes the command line. Nothing is kept between calls, so each lookup starts afresh.
 */
#include "cli/helper_program.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

#include "cli/cli.h"
#include "cli/output.h"
#include "install_dirs.h"

namespace cli {

namespace {

// The directory of the running program, from the kernel (whatever name or
// link it was started by).
std::string own_directory() {
  char path[PATH_MAX];
  // readlink writes no terminating NUL, so the string below is built from the count n.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  const std::string self(path, static_cast<size_t>(n));
  // Keeps the final slash, so a name can be appended directly: "/usr/bin/reelregs" gives
  // "/usr/bin/".
  return self.substr(0, self.rfind('/') + 1);
}

}  // namespace

std::string helper_path(std::string_view name) {
  const std::string dir = own_directory();
  if (dir.empty()) return "";
  for (const std::string& candidate :
       {dir + std::string(name), dir + reel::kHelperDirFromBinDir + "/" + std::string(name)}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

void run_helper(std::string_view name, std::string_view subcommand, char** argv) {
  const std::string path = helper_path(name);
  if (path.empty()) {
    throw FileError{std::string(subcommand), "needs " + std::string(name) +
                                                 ", which is neither beside this program nor in " +
                                                 reel::kHelperDirFromBinDir + " from it"};
  }
  ::execv(path.c_str(), argv);
  // Reached only when execv fails, since on success it does not return.
  throw FileError{std::string(subcommand), path + ": " + std::strerror(errno)};
}

int helper_main(const Program& program, int argc, char** argv) {
  (void)::prctl(PR_SET_NAME, "reelregs", 0, 0, 0);
  return run_program(program, argc, argv);
}

}  // namespace cli
