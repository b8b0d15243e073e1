// The schedule is a regular file or nothing: a pipe would swallow confirmed
// entries and hang every reader, a device is no place for it.
#pragma once

#include <string>
#include <sys/stat.h>

#include "platform/errors.h"

namespace store {

// Raises platform::Failure::kNotRegularFile when `path` (links followed)
// names a FIFO, a device or a socket, EISDIR for a directory (the fatal
// report says "Path/File access error" for both), ELOOP for a loop of links
// (a path error). A missing name passes; so does one that cannot be looked
// at for another reason, for the operation on it to report.
void refuse_unless_regular(const std::string& path);

// The same test on an open file, named `path` in what it raises: raises
// unless it is a regular file, and gives its status.
struct stat refuse_unless_regular_fd(int fd, const std::string& path);

// Raises the failure (EACCES for a read-only file) when `path` exists and may not be written by
// this process; a missing name passes.
void refuse_unless_writable(const std::string& path);

// Raises EMLINK ("Path/File access error") when `path` (links
// followed) names a file with more than one name: a rewrite would give this
// name a new file and leave the old one under the others, splitting one
// schedule in two. A missing name passes.
void refuse_unless_single_name(const std::string& path);

}  // namespace store
