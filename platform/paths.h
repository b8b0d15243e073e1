// Names of files: existence, identity, renames, removal and the durability
// of directory entries. Failures raise platform::Error unless said.
#pragma once

#include <string>
#include <string_view>

namespace platform {

bool file_exists(const std::string& path);
// Nothing is there under that name (the system says ENOENT); a name that
// cannot be looked at for another reason is not missing.
bool file_missing(const std::string& path);
// Both names lead to the same file (same device and inode).
bool same_file(const std::string& a, const std::string& b);
// Whether `a` names the file `b` names, or the file `b` would name once
// created: with no `b` yet, the same last name in the same directory.
bool names_same_file(const std::string& a, const std::string& b);
// Renames, replacing an existing `to` as the system does; raises.
void rename_file(const std::string& from, const std::string& to);
// Renames only when `to` does not exist. Returns 0, or the errno of the
// failure: EEXIST when `to` exists, ENOENT when `from` is missing.
int rename_no_replace(const std::string& from, const std::string& to) noexcept;
void delete_file(const std::string& path);
// Removes the name when it is there; a failure is not reported (for undoing
// a file just created, on the way to reporting another failure).
void remove_if_there(const std::string& path) noexcept;
// Makes the directory entries of the directory holding `path` durable.
void sync_directory_of(const std::string& path);

// The directory part of a path: "." for a bare name.
std::string directory_of(const std::string& path);
// The last part of a path: the path itself for a bare name.
std::string base_name_of(const std::string& path);
// A name beside `target` that nobody is likely to hold, for the new file of
// a rewrite: the target's name with a suffix ".<12 hex digits>.new".
std::string temporary_name(const std::string& target);

}  // namespace platform
