// Where a name really leads: a schedule file may be a symbolic link to a file
// kept elsewhere, and every rewrite must replace that file, not the link.
//
// The system follows the links: a name is opened as it is, so every check
// the kernel makes on the way applies (fs.protected_symlinks refuses another
// user's link in a sticky directory, to root as well), and the file's own
// directory and name are then read back from the open descriptor. Nothing
// here reads a link to open what it points to, except for finding the
// directory a dangling link would put its file in, which only the instance
// lock uses (it opens a directory, never the file).
#pragma once

#include <string>

#include "platform/fd.h"

namespace platform {

// The place of an open file: the directory that holds it, opened for
// reading (so that it can be synced), and its name there.
struct FilePlace {
  Fd dir;
  std::string path;  // the directory's path, "/", the name
  std::string name;
};

// Finds where the file open on `fd` lives, from the descriptor itself
// (/proc/self/fd), and checks that the name found holds that very file.
// Without /proc the links of `opened_as`, the name the file was opened by,
// are followed to the same end and checked the same way. Returns 0, or the
// errno of the failure: ENOENT when the file has no name any more, EACCES
// for a directory that may not be read.
[[nodiscard]] int find_place(int fd, const std::string& opened_as, FilePlace& place);

// The path of the file `path` names, every symbolic link followed by the
// system. A name that is no link comes back as it is. A dangling link gives
// the path of the missing file it points to (a chain of links followed, each
// relative to the directory of the link that holds it). A link the system
// will not follow, a loop of links or one too long, comes back as it is, for
// the operation on it to fail as the system says.
std::string link_target(const std::string& path);

// Whether `path` itself is a symbolic link.
bool is_symbolic_link(const std::string& path);

}  // namespace platform
