// Benchmark driver: the schedule report of a schedule file into a file, through
// the program's own reader, report writer and file writer.
//
//   report_bench generate N SCHEDULE   writes N varied records
//   report_bench report SCHEDULE OUT   writes the report (date 03-04-1991)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/dates.h"
#include "model/record.h"
#include "platform/errors.h"
#include "report_writer/schedule_report.h"
#include "store/files.h"

namespace {

class ReaderSource : public report::LineSource {
 public:
  explicit ReaderSource(store::LineReader& r) : r_(r) {}
  bool next(std::string_view& line) override { return r_.next_view(line); }

 private:
  store::LineReader& r_;
};

int generate(long n, const std::string& path) {
  static const char* const kTitles[] = {"Night Harbor", "The Long Road", "Blue Hills",
                                        "A Title That Fills All 32 Places",
                                        "Midnight Express Returns"};
  static const char* const kChannels[] = {"HBO", "4", "56", "SHO", "TNT"};
  platform::LineWriter out(path);
  model::RecordValues v;
  for (long i = 0; i < n; ++i) {
    // Sorted by date, a few showings per day, as a real schedule is.
    const long day_index = i / 7;
    v.month = static_cast<int>(1 + (day_index / 31) % 12);
    v.day = static_cast<int>(1 + day_index % 31);
    v.start_hour = static_cast<int>(1 + (i * 5) % 12);
    v.start_minutes = static_cast<int>((i * 13) % 60);
    v.half = (i % 2) ? "pm" : "am";
    v.length_hours = static_cast<int>(i % 4);
    v.length_minutes = static_cast<int>(5 + (i * 7) % 55);
    v.channel = kChannels[i % 5];
    v.title = kTitles[i % 5];
    out.write_line(model::compose(v));
  }
  out.finish();
  return 0;
}

int make_report(const std::string& in, const std::string& out) {
  model::Dates dates;
  model::fill_month_names(dates);
  store::LineReader reader(in);
  platform::LineWriter writer(out);
  ReaderSource source(reader);
  report::write_report(source, writer, dates, "03-04-1991");
  writer.finish();
  reader.close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate" && argc == 4) return generate(std::atol(argv[2]), argv[3]);
    if (mode == "report" && argc == 4) return make_report(argv[2], argv[3]);
  } catch (const platform::Error& e) {
    std::fprintf(stderr, "report_bench: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: report_bench generate N FILE | report SCHEDULE OUT\n");
  return 2;
}
