// The crash-safe rewrite of a file, the one implementation both programs
// use: the new content goes to a new file in the target's directory, and
// commit() syncs it and puts it in place of the target in one rename, then
// syncs the directory. Until commit() the target is untouched; a ReplaceFile
// destroyed without commit() leaves nothing behind, and neither does an
// ending signal whose handler calls remove_pending_temporaries().
//
// Through a symbolic link the file the link leads to is replaced, in its own
// directory, and the link stays as it was (a dangling link gets its file).
// The new file keeps the owner, group and permission bits of the file it
// replaces, as far as the system allows: the group when the writer belongs
// to it, the owner only for the superuser.
//
// The new file has no name while it is written (O_TMPFILE); it gets one,
// "TARGET.<12 hex digits>.new", just before the rename. A file system
// without unnamed files gets a file of that name from the start; one where
// the unnamed file cannot be linked gets a copy under that name.
//
// Error style: every call returns 0 or the errno of the failure; the callers
// word it (platform::ReplaceWriter raises RuntimeError, reelcmd its own line).
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/fd.h"

namespace platform {

class ReplaceFile {
 public:
  ReplaceFile() = default;
  ~ReplaceFile();
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Creates the new file beside the file `target` leads to. It gets the
  // owner, group and permission bits of that file when it exists; `mode`,
  // when not negative, gives the permission bits instead. A new target gets
  // those of a newly created file (0666 less the umask). A target that
  // exists and is not a regular file is never replaced: EISDIR for a
  // directory, EINVAL for a device, FIFO or socket; nor is one this process
  // may not write (the errno of that test, EACCES for a read-only file).
  [[nodiscard]] int open(const std::string& target, int mode = -1);
  // Gives the new file the owner, group and permission bits of `like` (a
  // file that stands for the target, such as the purge's OLD.DAT), as far as
  // the system allows.
  void keep_attributes_of(const struct stat& like);
  // Gives the new file this owner and group, as far as the system allows
  // (only the superuser may give a file away, only a member the group).
  void set_owner(uid_t uid, gid_t gid);
  // The file that is replaced: the target, or the file its link leads to.
  const std::string& replaced() const { return target_; }
  // The new file, for writing; -1 before open() and after commit().
  int fd() const { return fd_.get(); }
  // Syncs the new file, names it, closes it, renames it over the target and
  // syncs the directory.
  [[nodiscard]] int commit();

 private:
  [[nodiscard]] int create_named(Fd& fd);
  [[nodiscard]] int give_name();
  void set_temporary(std::string name);
  void drop_temporary();

  Fd fd_;
  std::string target_;
  std::string temp_path_;  // empty while the new file has no name
  int slot_ = -1;          // where the name is noted for the signal handlers
};

// For an ending signal's handler (async-signal-safe): removes the named new
// files of rewrites under way.
void remove_pending_temporaries() noexcept;

}  // namespace platform
