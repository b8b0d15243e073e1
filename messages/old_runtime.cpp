/*
 * Picks a fixed message text for a failure: for_code reads the code's category first and passes
 * what is not a platform::Failure on to for_errno.
 */
#include "messages/old_runtime.h"

#include <cerrno>

#include "platform/errors.h"

namespace messages {

// How the runtimes of the old platform reported file errors, mapped from the
// error codes of this one.
const char* for_errno(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ELOOP: return kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return kBadFileName;
    case EISDIR:
    case EACCES:
    case EPERM:
    case ETXTBSY:
    case EMLINK: return kPathFileAccess;
    case EROFS:
    case EBUSY: return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case ENOMEM: return kOutOfMemory;
    // An unlisted number, 0 included, gets the same words as EIO.
    case EIO:
    default: return kDeviceIO;
  }
}

const char* for_code(const std::error_code& code) {
  using platform::Failure;
  // The category decides what the number means: ENOENT in the system category gives "File not
  // found", while the same value in the platform's category would be read as a Failure.
  if (code.category() != platform::failure_category()) return for_errno(code.value());
  switch (static_cast<Failure>(code.value())) {
    case Failure::kPathNotFound: return kPathNotFound;
    case Failure::kNotRegularFile: return kPathFileAccess;
    case Failure::kFileAlreadyOpen: return kFileAlreadyOpen;
    case Failure::kDeviceTimeout: return kDeviceTimeout;
    case Failure::kDeviceFault: return kDeviceFault;
    case Failure::kIllegalFunctionCall: return kIllegalFunctionCall;
  }
  // Reached when the value matches no case above.
  return kDeviceIO;
}

}  // namespace messages
