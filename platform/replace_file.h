// The crash-safe rewrite of a file, the one implementation both programs
// use: the new content goes to a new file in the target's directory, and
// commit() syncs it and puts it in place of the target in one rename, then
// syncs the directory; when that sync fails, the old file is put back in
// place before the failure is reported, so a rewrite reported as failed has
// not happened. Until commit() the target is untouched; a ReplaceFile
// destroyed without commit() leaves nothing behind, and neither does an
// ending signal whose handler calls remove_pending_temporaries().
//
// Through a symbolic link the file the link leads to is replaced, in its own
// directory, and the link stays as it was (a dangling link gets its file).
// The system follows the links (platform/link_target.h), with every check
// it makes on the way. A file with more than one name (hard links) is never
// replaced: the other names would keep the old file.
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
// word it (platform::ReplaceWriter raises platform::Error, reelcmd its own line).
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
  // may not write (the errno of that test, EACCES for a read-only file), nor
  // one with more than one name (EMLINK). A name whose new file's name would
  // be too long fails with ENAMETOOLONG before anything is made.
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
  // syncs the directory. When the directory's sync fails the target is put
  // back as it was (the old file, or no file) before the errno is returned.
  [[nodiscard]] int commit();

 private:
  [[nodiscard]] int locate(const std::string& target);
  [[nodiscard]] int create_named(Fd& fd);
  [[nodiscard]] int give_name();
  [[nodiscard]] int put_in_place();
  void set_temporary(std::string name);
  void drop_temporary();
  void remove_temporary();
  void remove_created();

  Fd fd_;
  Fd dir_;                 // the directory of the file replaced
  std::string target_;     // the file replaced: its path
  std::string name_;       // and its name in dir_
  std::string temp_path_;  // empty while the new file has no name
  std::string temp_name_;  // that name in dir_
  int slot_ = -1;          // where the name is noted for the signal handlers
  // The empty file the system made where a dangling link leads, removed
  // again when the rewrite does not complete.
  bool created_ = false;
  dev_t created_dev_ = 0;
  ino_t created_ino_ = 0;
};

// For the handler of an ending signal that ends the program
// (async-signal-safe): removes the named new files of rewrites under way in
// every thread. A rewrite in another thread that is giving its new file a
// name is waited for; from then on no new file gets one.
void remove_pending_temporaries() noexcept;

// The one decision of every writer that replaces its target (ReplaceWriter,
// reelcmd's ">"): a regular file, or a name with no file yet, is replaced
// through a ReplaceFile (0, `in_place` stays empty); a device, a FIFO or a
// socket is no file to replace and is written into as it stands (0, with
// `in_place` open for writing); a directory is EISDIR; else the errno of the
// open.
[[nodiscard]] int open_in_place_unless_regular(const std::string& target, Fd& in_place);

}  // namespace platform
