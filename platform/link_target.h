// Where a name really leads: a schedule file may be a symbolic link to a file
// kept elsewhere, and every rewrite must replace that file, not the link.
#pragma once

#include <string>

namespace platform {

// The path of the file that `path` names once every symbolic link in its last
// component is followed (a chain of links included, each relative to the
// directory of the link that holds it). A name that is no link comes back as
// it is; a dangling link gives the path of the missing file it points to.
// A loop of links (or one too long) comes back as the last name reached, for
// the operation on it to fail as the system says.
std::string link_target(const std::string& path);

// The last component of a path.
std::string name_part(const std::string& path);

}  // namespace platform
