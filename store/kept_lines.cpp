#include "store/kept_lines.h"

#include "platform/replace_writer.h"
#include "store/file_work.h"
#include "store/line_reader.h"
#include "store/regular_file.h"

namespace store {

void copy_kept_lines(const std::string& from, const std::string& to, const KeepLine& keep) {
  LineReader reader(from);
  platform::ReplaceWriter writer(to, from);
  std::string_view line;
  while (reader.next_view(line)) {
    if (keep(line)) writer.write_line(line);
  }
  // Readers stop at the first byte 26; what lies behind it is the user's
  // all the same and goes along unchanged.
  std::string_view tail;
  while (reader.next_tail(tail)) writer.write(tail);
  reader.close();
  writer.finish();
}

void rewrite_schedule(const std::string& schedule_file, const KeepLine& keep) {
  const FileWork work;
  refuse_unless_regular(schedule_file);
  refuse_unless_writable(schedule_file);
  refuse_unless_single_name(schedule_file);
  copy_kept_lines(schedule_file, schedule_file, keep);
}

}  // namespace store
