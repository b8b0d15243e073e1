// Failures of file and device operations, as the runtime reports them: each
// carries the message text of the fatal error report.
#pragma once

#include <exception>
#include <string>

namespace platform {

namespace msg {
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kFileAlreadyOpen = "File already open";
inline constexpr const char* kPathNotFound = "Path not found";
inline constexpr const char* kBadFileName = "Bad file name";
inline constexpr const char* kPathFileAccess = "Path/File access error";
inline constexpr const char* kPermissionDenied = "Permission denied";
inline constexpr const char* kDiskNotReady = "Disk not ready";
inline constexpr const char* kDiskMedia = "Disk-media error";
inline constexpr const char* kDiskFull = "Disk full";
inline constexpr const char* kTooManyFiles = "Too many files";
inline constexpr const char* kDeviceTimeout = "Device timeout";
inline constexpr const char* kDeviceFault = "Device fault";
inline constexpr const char* kOutOfPaper = "Out of paper";
inline constexpr const char* kDeviceIO = "Device I/O error";
inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kUnprintable = "Unprintable error";
}  // namespace msg

// A failure that ends the program with the fatal error report.
class RuntimeError : public std::exception {
 public:
  explicit RuntimeError(std::string message, int error_number = 0)
      : message_(std::move(message)), error_number_(error_number) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }
  // The operating system's error code behind the failure (errno), 0 when it
  // came from none; the command-line tools report it in the system's words.
  int error_number() const { return error_number_; }

 private:
  std::string message_;
  int error_number_ = 0;
};

// The message for an operating-system error code (errno).
const char* message_for_errno(int err);

[[noreturn]] void raise(const char* message);
// Raises the message for an errno value.
[[noreturn]] void raise_errno(int err);
// As raise_errno, for a failure on a named file: a missing file whose
// directory is missing too is "Path not found".
[[noreturn]] void raise_for_path(int err, const std::string& path);

}  // namespace platform
