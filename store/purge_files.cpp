#include "store/purge_files.h"

#include <cerrno>

#include "platform/errors.h"
#include "platform/link_target.h"
#include "platform/paths.h"
#include "store/file_work.h"
#include "store/kept_lines.h"
#include "store/regular_file.h"
#include "store/rollback.h"

namespace store {

namespace {

// The new schedule file is in place and on disk: the old file can go. It is
// marked first as this purge's own, so that a deletion cut off is finished
// by the next start (an old file the program did not leave is kept).
void finish_with(const std::string& schedule_file, const std::string& old_file) {
  const int mark = mark_purge_done(schedule_file, old_file);
  platform::delete_file(old_file);
  platform::sync_directory_of(old_file);
  if (mark >= 0) {
    if (int err = clear_record(mark)) platform::raise_for_path(err, old_file);
  }
}

}  // namespace

void purge_files(const std::string& schedule_file, const std::string& old_file,
                 const KeepRule& keep) {
  const FileWork work;
  // A write of an earlier holder of the lock that was cut off is put back.
  roll_back_unfinished_for(schedule_file);
  // A schedule that is no regular file, one that may not be written, or one
  // with a second name (a hard link, which would keep the old file) is
  // refused before anything is renamed.
  refuse_unless_rewritable(schedule_file);
  if (platform::link_target(schedule_file) != schedule_file) {
    // A symbolic link stays a link: the file it leads to is purged in its
    // own directory, through a new file renamed over it, and no OLD.DAT is
    // made (renaming the link would leave a plain file in its place). A
    // dangling link with a lone old file, a purge cut off, gets its file
    // rebuilt from that one.
    if (platform::file_exists(schedule_file)) {
      copy_kept_lines(schedule_file, schedule_file, keep);
    } else if (platform::file_exists(old_file)) {
      copy_kept_lines(old_file, schedule_file, keep);
      finish_with(schedule_file, old_file);
    }
    return;
  }
  const int err = platform::rename_no_replace(schedule_file, old_file);
  if (err == 0) {
    // From here until the old file is deleted it holds the whole schedule; a
    // crash leaves it for the next purge to rebuild from. A failed copy (a
    // full disk) gives the schedule its name back before it is reported.
    try {
      copy_kept_lines(old_file, schedule_file, keep);
    } catch (...) {
      recover_schedule(schedule_file, old_file);
      throw;
    }
    finish_with(schedule_file, old_file);
    return;
  }
  if (err == EEXIST && platform::file_exists(schedule_file)) {
    // Both files: the old file is not ours to judge (an earlier purge that
    // was cut off, or a file of the user's). Rebuilding from it could lose
    // entries of the current schedule, so the schedule file is purged on its
    // own and the old file stays exactly as it is.
    copy_kept_lines(schedule_file, schedule_file, keep);
    return;
  }
  if (err == ENOENT && !platform::file_exists(schedule_file)) {
    // No schedule file yet: nothing to purge, unless a purge was cut off
    // after the rename and the whole schedule is still in the old file.
    if (!platform::file_exists(old_file)) return;
    copy_kept_lines(old_file, schedule_file, keep);
    finish_with(schedule_file, old_file);
    return;
  }
  platform::raise_for_path(err, schedule_file);
}

void recover_schedule(const std::string& schedule_file, const std::string& old_file) {
  if (platform::file_exists(schedule_file) || !platform::file_exists(old_file)) return;
  if (platform::rename_no_replace(old_file, schedule_file) == 0) {
    platform::sync_directory_of(schedule_file);
  }
}

}  // namespace store
