// Failures of file and device operations: one type, platform::Error, a
// std::system_error that carries the path of the file it concerns (empty when
// none). Its code is the system's error number (std::generic_category()), or a
// platform::Failure for what the system has no number for. The error says what
// happened, never how to say it: each program words it at its own edge, the
// full-screen program and reelcmd as the old runtime did (messages/), the
// command-line tools in the system's words (cli/).
#pragma once

#include <string>
#include <system_error>

namespace platform {

// What fails with no error number of the system's.
enum class Failure {
  kPathNotFound = 1,     // a missing file whose directory is missing too (ENOENT)
  kNotRegularFile,       // a FIFO, device or socket where a regular file must be
  kFileAlreadyOpen,      // a file the program holds open (a report onto the schedule)
  kDeviceTimeout,        // the print spooler is missing, or refused the job
  kDeviceFault,          // the print spooler could not be started, or was killed
  kIllegalFunctionCall,  // a command line too long, a command that could not start
};

// The category of Failure codes. A code's message is its plain description
// ("not a regular file"); kPathNotFound stands for ENOENT as a condition, so
// the system's words for it are those of a missing file.
const std::error_category& failure_category() noexcept;
std::error_code make_error_code(Failure failure) noexcept;

class Error : public std::system_error {
 public:
  Error(std::error_code code, std::string path);
  // The system's error number `err`.
  Error(int err, std::string path);
  // The file the failure concerns, as the caller named it; empty for none.
  const std::string& path() const noexcept { return path_; }

 private:
  std::string path_;
};

// The system's words for a failure (strerror's for an error number, the
// plain description of a Failure).
std::string system_words(const std::error_code& code);

[[noreturn]] void raise(Failure failure, const std::string& path = {});
// Raises the errno value, for `path` when given.
[[noreturn]] void raise_errno(int err, const std::string& path = {});
// As raise_errno, for a failure on a named file: a missing file whose
// directory is missing too is Failure::kPathNotFound.
[[noreturn]] void raise_for_path(int err, const std::string& path);

}  // namespace platform

template <>
struct std::is_error_code_enum<platform::Failure> : std::true_type {};
