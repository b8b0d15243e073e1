// Arbitrary schedule file bytes: cut into records and reported to memory, and
// reported to the screen through the real output path. The report must keep
// its shape whatever the lines hold: the six header lines, then per record an
// optional date heading and its five-line entry block; the title line carries
// the record's title bytes unchanged; every other line fits in 75 characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "console/memory_backend.h"
#include "fuzz/scratch_dir.h"
#include "platform/errors.h"
#include "report/output_screen.h"
#include "report_writer/schedule_report.h"
#include "model/dates.h"

namespace {

// Lines as the schedule file's reader gives them: LF ends a line, a CR before
// it is dropped, a byte 26 ends the content, a last line without LF counts.
std::vector<std::string> lines_of(std::string_view bytes) {
  if (auto mark = bytes.find('\x1a'); mark != std::string_view::npos) bytes = bytes.substr(0, mark);
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    auto lf = bytes.find('\n');
    std::string line(bytes.substr(0, lf));
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
  }
  return lines;
}

struct Source : report::LineSource {
  const std::vector<std::string>* lines;
  size_t at = 0;
  bool next(std::string_view& line) override {
    if (at >= lines->size()) return false;
    line = (*lines)[at++];
    return true;
  }
};

struct Sink : platform::LineSink {
  std::vector<std::string> lines;
  void write_line(std::string_view line) override { lines.emplace_back(line); }
};

bool starts(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  model::Dates dates;
  model::fill_month_names(dates);

  const std::vector<std::string> records = lines_of(bytes);
  Source source;
  source.lines = &records;
  Sink sink;
  report::write_report(source, sink, dates, "03-04-1991");

  const auto& out = sink.lines;
  check(out.size() >= 6);
  size_t at = 6;
  for (size_t r = 0; r < records.size(); ++r) {
    check(at < out.size());
    if (starts(out[at], "* * *  ")) {
      check(at + 1 < out.size() && out[at + 1] == report::rule_line());
      at += 2;
    } else {
      check(r > 0);  // every report starts with a heading
    }
    check(at + 5 <= out.size());
    const std::string title = records[r].size() > 16 ? records[r].substr(16) : "";
    check(out[at] == "Title -----> " + title);
    check(starts(out[at + 1], "Length ----> "));
    check(starts(out[at + 2], "Channel ---> "));
    check(starts(out[at + 3], "Showtime --> "));
    check(out[at + 4] == report::rule_line());
    for (size_t k = 1; k < 5; ++k) check(out[at + k].size() <= 75);
    at += 5;
  }
  check(at == out.size());
  for (size_t i = 0; i < 6; ++i) check(out[i].size() <= 75);

  // The same bytes as a schedule file, reported to the in-memory screen.
  static const bool entered = fuzz::enter_scratch_dir("reel-report-fuzz-");
  check(entered);
  {
    std::ofstream f("SCHEDULE.DAT", std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  console::MemoryBackend backend;
  console::Console con(backend);
  widgets::Program p(con, [] { return std::string("03-04-1991"); });
  p.schedule_file = "SCHEDULE.DAT";
  p.dates = dates;
  backend.type("\r");
  try {
    report::write_schedule_report(p, report::kScreen);
  } catch (const platform::Error&) {
    std::abort();  // a readable file never fails to report
  }
  check(!backend.keys_left());
  return 0;
}
