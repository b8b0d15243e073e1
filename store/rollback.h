// Roll-back records: what puts a file back exactly as it was when the
// processes writing it were killed (the program, its writer, both, their
// whole group), and what tells the old file a finished purge left behind.
//
// A record lives in the lock file of the file's directory
// (store/instance_lock.h), which only those who may write there can open:
// it is written and synced before the file is touched, and cleared (synced)
// once the write is on disk. A record found by the next holder of the lock
// (a writer before its write, and every program at start-up, under the lock)
// is carried out: the file gets back its old size and the bytes that the
// write cut off, or the old file of a finished purge goes; a reader that
// finds one while nobody holds the lock does the same (settle_for_reading).
// Without the lock (a file system without lock files) no record is kept.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace store {

// The record of one append, for as long as it runs.
class AppendRecord {
 public:
  AppendRecord() = default;
  // Before appending to the existing file `path` (status `st`): the bytes
  // from `from` to its end (the padding the append takes the place of) and
  // its size are noted; `end` is the size it has once the append is done
  // (or -1 when not known: a command's output). Without a held lock nothing
  // is noted. Raises platform::Error when the record cannot be made durable.
  // A record an earlier holder left is carried out before
  // (roll_back_unfinished_for): this one takes its place.
  static AppendRecord before_append(const std::string& path, const struct stat& st, off_t from,
                                    std::string_view tail, off_t end);
  // Before creating the file `path` with an append of `size` bytes: a roll
  // back removes it.
  static AppendRecord before_create(const std::string& path, off_t size);

  AppendRecord(AppendRecord&& other) noexcept;
  AppendRecord& operator=(AppendRecord&& other) noexcept;
  AppendRecord(const AppendRecord&) = delete;
  AppendRecord& operator=(const AppendRecord&) = delete;
  ~AppendRecord() = default;

  // The lock file that holds the record (-1 when none), for clear_record in a
  // process of its own.
  int lock_file() const { return lock_fd_; }
  // The append is done and on disk: the record goes. 0 or the errno (the
  // append must then be taken back: a record left would undo it later).
  [[nodiscard]] int clear() noexcept;
  // Taken back already (by whoever cleared it): nothing left to do.
  void forget() noexcept { lock_fd_ = -1; }

 private:
  int lock_fd_ = -1;
};

// Clears the record in the lock file `lock_fd`, synced. Async-signal-safe.
// 0 or the errno.
[[nodiscard]] int clear_record(int lock_fd) noexcept;

// After the new schedule file `schedule` is in place and synced, before the
// old file `old_file` (both in one directory) is deleted: a record of the
// two, so that the next start deletes this old file when the deletion is
// cut off (and no other: an old file of another origin is left alone).
// Returns the lock file to clear once the old file is gone (-1 when none).
int mark_purge_done(const std::string& schedule, const std::string& old_file);

// Carries out the record of the lock file this process holds for the
// directory `dir`, if there is one: a file cut off in an append gets its
// old bytes back (synced), a file an append was creating goes, the old file
// of a finished purge goes; then the record is cleared. A failure to put a
// file back raises platform::Error (and leaves the record for the next try).
void roll_back_unfinished(const std::string& dir);

// roll_back_unfinished for the directory of `path` and, for a link, that of
// the file it leads to.
void roll_back_unfinished_for(const std::string& path);

// For a reader, which takes no lock: when a record of a write cut off lies
// in a lock file this process may open (it may write the schedule) and no
// program holds the lock, the lock is taken for a moment and the record
// carried out, so that the reader, too, reads the file as it was. Never
// waits and never fails: otherwise the file is read as it stands.
void settle_for_reading(const std::string& path) noexcept;

}  // namespace store
