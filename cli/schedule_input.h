// The schedule file as the subcommands read it: the program's own line
// reader (a byte 26 ends the content, CR LF or LF, lines of any length), its
// failures reported on the file's name. During a purge's renames it reads
// the old file, which then holds the whole schedule (store::ScheduleFile).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/output.h"
#include "store/line_reader.h"
#include "store/schedule_file.h"

namespace cli {

class ScheduleInput {
 public:
  // Opens the file at `path`; a failure throws a FileError on `name`, which
  // is how messages call it (the path itself when none is given).
  explicit ScheduleInput(const std::string& path, const std::string& name = {});

  // The next line without its line end; false at the end of the content.
  // The view holds until the next call.
  bool next(std::string_view& line) {
    const bool got = on_file(name_, [&] { return reader_->next_view(line); });
    if (got) ++line_number_;
    return got;
  }
  // The number of the line last returned (1 for the first).
  size_t line_number() const { return line_number_; }
  const std::string& name() const { return name_; }
  store::LineReader& reader() { return *reader_; }

 private:
  std::string name_;
  std::unique_ptr<store::ScheduleFile> file_;
  std::unique_ptr<store::LineReader> reader_;
  size_t line_number_ = 0;
};

}  // namespace cli
