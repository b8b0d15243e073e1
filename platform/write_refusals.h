// What every writer of a file refuses although the system would let it
// write: a file that no one may write, for the superuser too, and a link the
// kernel's link protection would not follow while that protection is off.
// Each gives EACCES ("Permission denied"), as the system refuses others.
#pragma once

#include <string>
#include <sys/stat.h>

namespace platform {

// EACCES for a regular file without any write bit (0444): read-only for
// every user, the superuser included, as the old system's read-only
// attribute bound everyone; 0 otherwise.
[[nodiscard]] int read_only_refusal(const struct stat& st);

// The kernel's rule for links (fs.protected_symlinks), applied here where
// the kernel's own is off: a symbolic link in a sticky, world-writable
// directory (/tmp) is followed only when this process's user or the
// directory's owner owns it. As the kernel's rule, it holds for the link
// the name ends in and for each link that one leads to in turn, not for a
// directory's link on the way; EACCES for the first one it refuses, 0 when
// none (or when the kernel protects the links itself).
[[nodiscard]] int unprotected_link_refusal(const std::string& path);

}  // namespace platform
