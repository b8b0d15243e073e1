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

// What a rewrite of the schedule file refuses before anything is written, in
// this order: no regular file (as refuse_unless_regular); one this process may
// not write (the failure, EACCES for a read-only file); one with more than
// one name (EMLINK, "Path/File access error", links followed): a rewrite
// would give this name a new file and leave the old one under the others,
// splitting one schedule in two. A missing name passes.
void refuse_unless_rewritable(const std::string& path);

}  // namespace store
