// A scratch directory of a fuzz target's own, for the schedule files it
// makes: made under the system's temporary directory and entered, and taken
// away with all it holds when the run ends.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz {

inline char g_scratch_dir[4096];

// `prefix` begins the directory's name ("reel-report-fuzz-"); false when it
// could not be made or entered.
inline bool enter_scratch_dir(const std::string& prefix) {
  const std::string pattern =
      (std::filesystem::temp_directory_path() / (prefix + std::string(6, 'X'))).string();
  if (pattern.size() >= sizeof g_scratch_dir) return false;
  std::memcpy(g_scratch_dir, pattern.c_str(), pattern.size() + 1);
  if (!::mkdtemp(g_scratch_dir) || ::chdir(g_scratch_dir) != 0) return false;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_scratch_dir, ignored);
  });
  return true;
}

}  // namespace fuzz
