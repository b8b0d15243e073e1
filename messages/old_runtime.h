// The old runtime's words for a failure: the fatal error report of the
// full-screen program and reelcmd's messages say failures as the runtime and
// the command interpreter of the old platform did ("File not found",
// "Path/File access error"). The command-line tools use the system's words
// instead (platform::system_words).
#pragma once

#include <string>
#include <system_error>

namespace messages {

inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kFileAlreadyOpen = "File already open";
inline constexpr const char* kPathNotFound = "Path not found";
inline constexpr const char* kBadFileName = "Bad file name";
inline constexpr const char* kPathFileAccess = "Path/File access error";
inline constexpr const char* kPermissionDenied = "Permission denied";
inline constexpr const char* kDiskFull = "Disk full";
inline constexpr const char* kTooManyFiles = "Too many files";
inline constexpr const char* kDeviceTimeout = "Device timeout";
inline constexpr const char* kDeviceFault = "Device fault";
inline constexpr const char* kDeviceIO = "Device I/O error";
inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kOutOfMemory = "Out of memory";

// The words for an error number of the system's (errno).
const char* for_errno(int err);

// The words for a failure: an error number, or a platform::Failure.
const char* for_code(const std::error_code& code);
inline std::string for_error(const std::system_error& e) { return for_code(e.code()); }

}  // namespace messages
