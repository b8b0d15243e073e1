#include "platform/errors.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

// How the runtimes of the old platform reported file errors, mapped from the
// error codes of this one.
const char* message_for_errno(int err) {
  switch (err) {
    case ENOENT: return msg::kFileNotFound;
    case ENOTDIR: return msg::kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return msg::kBadFileName;
    case EISDIR:
    case EACCES:
    case EPERM:
    case ETXTBSY:
    case EMLINK: return msg::kPathFileAccess;
    case EROFS:
    case EBUSY: return msg::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return msg::kDiskFull;
    case EMFILE:
    case ENFILE: return msg::kTooManyFiles;
    case ENOMEM: return msg::kOutOfMemory;
    case EIO:
    default: return msg::kDeviceIO;
  }
}

void raise(const char* message) { throw RuntimeError(message ? message : msg::kUnprintable); }

void raise_errno(int err) { throw RuntimeError(message_for_errno(err), err); }

}  // namespace platform

namespace platform {

void raise_for_path(int err, const std::string& path) {
  if (err == ENOENT) {
    auto slash = path.rfind('/');
    if (slash != std::string::npos && slash != 0) {
      struct stat st {};
      if (::stat(path.substr(0, slash).c_str(), &st) != 0) {
        throw RuntimeError(msg::kPathNotFound, err);
      }
    }
  }
  raise_errno(err);
}

}  // namespace platform
