// A fresh directory that is the current directory for the life of a test, as
// the program works in the current directory; and the file helpers the tests
// share.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace support {

class TempDir {
 public:
  // Creates <temp>/<prefix>XXXXXX and makes it the current directory.
  explicit TempDir(const std::string& prefix = "reel-test-");
  // Goes back to the directory it came from and removes it with all it holds,
  // also what a test made unreadable or unwritable.
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  // The names in the directory, sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path home_;
  std::filesystem::path dir_;
};

// The bytes of a file; nullopt when there is none.
std::optional<std::string> file_bytes(const std::string& path);
// Creates or empties a file and writes `bytes` into it.
void write_bytes(const std::string& path, const std::string& bytes);

// Runs check in a child process without the power to ignore file permissions
// (a root test run drops to the nobody account); true when check passed. The
// directories on the way must let that account in.
bool passes_unprivileged(const std::function<bool()>& check);

}  // namespace support
