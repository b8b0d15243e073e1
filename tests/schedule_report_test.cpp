/*
 * Checks the text of the schedule report and the end times it prints. Many tests hand stored
 * records to report_of, which feeds them one at a time from memory into report::write_report and
 * gives back the lines its sink collected. The tests index into a fixed layout: six header lines,
 * a heading and a rule whenever the date changes, then five lines a record, the last a rule. One
 * test goes through real files, and the last compares a sink taking blocks with one taking lines.
 */
#include "report_writer/schedule_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "model/dates.h"
#include "store/files.h"

namespace {

// Looks beside this source file by cutting the path the compiler saw at its last slash, so a
// relative build path needs the matching working directory.
std::string fixture(const std::string& name) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/fixtures/" + name;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class VectorSource : public report::LineSource {
 public:
  explicit VectorSource(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool next(std::string_view& line) override {
    if (at_ >= lines_.size()) return false;
    // The view points into lines_, which is not changed after construction, so it stays valid
    // while the source lives.
    line = lines_[at_++];
    return true;
  }

 private:
  std::vector<std::string> lines_;
  size_t at_ = 0;
};

class VectorSink : public platform::LineSink {
 public:
  void write_line(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

model::Dates dates() {
  model::Dates d;
  model::fill_month_names(d);
  return d;
}

std::vector<std::string> report_of(const std::vector<std::string>& records) {
  VectorSource source(records);
  VectorSink sink;
  report::write_report(source, sink, dates(), "03-04-1991");
  return sink.lines;
}

// Keeps the lines that start with the heading mark; rfind from position 0 matches there and
// nowhere else. The title in the header also has stars, but blanks come before them, so it is not
// taken.
std::vector<std::string> headings(const std::vector<std::string>& report) {
  std::vector<std::string> out;
  for (const auto& l : report)
    if (l.rfind("* * *  ", 0) == 0) out.push_back(l);
  return out;
}

const std::string kRule(75, '-');

}  // namespace

// The worked example, read and written through the real file operations.
// clang-format off
TEST(ScheduleReport, WorkedExampleByteForByte) {
  std::string dir = (std::filesystem::temp_directory_path() / ("reel-report-" + std::string(6, 'X'))).string();
  // mkdtemp replaces the six X's in place, so dir holds the real name only after this line, and
  // out must be built later.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string out = dir + "/REPORT.TXT";
  {
    store::LineReader reader(fixture("report_example.dat"));
    struct : report::LineSource {
      store::LineReader* r;
      bool next(std::string_view& line) override { return r->next_view(line); }
    } source;
    source.r = &reader;
    platform::LineWriter writer(out);
    struct : platform::LineSink {
      platform::LineWriter* w;
      void write_line(std::string_view line) override { w->write_line(line); }
    } sink;
    sink.w = &writer;
    report::write_report(source, sink, dates(), "03-04-1991");
    writer.finish();
  }
  EXPECT_EQ(slurp(out), slurp(fixture("report_example.txt")));
  // rmdir removes only an empty directory, so the file goes first.
  std::remove(out.c_str());
  rmdir(dir.c_str());
}
// clang-format on

TEST(ScheduleReport, EndTimeTable) {
  // Start, playing time and expected end. The row 11:59 pm plus 9:59 needs both carries: 118
  // minutes are 58 and one hour, 11 + 9 + 1 hours are 21, which is 9 with the half turned to am.
  struct Case {
    int h, m;
    const char* half;
    int lh, lm;
    int eh, em;
    const char* end_half;
    // clang-format off
  } cases[] = {
      {8, 30, "pm", 1, 30, 10, 0, "pm"},    // minutes adding up to 60 carry
      {10, 0, "pm", 2, 0, 12, 0, "am"},     // to midnight
      {11, 0, "am", 1, 0, 12, 0, "pm"},     // to noon
      {11, 30, "am", 1, 45, 1, 15, "pm"},   // carry, then past noon
      {12, 0, "pm", 1, 30, 1, 30, "pm"},    // noon keeps its half
      {12, 0, "am", 2, 0, 2, 0, "am"},      // midnight keeps its half
      {12, 15, "pm", 0, 30, 12, 45, "pm"},
      {12, 59, "pm", 9, 59, 10, 58, "pm"},
      {11, 59, "pm", 9, 59, 9, 58, "am"},
      {5, 0, "am", 9, 59, 2, 59, "pm"},
      {8, 0, "pm", 0, 5, 8, 5, "pm"},
      {11, 59, "xx", 0, 1, 12, 0, "am"},    // an unknown half that passes 12 becomes am
  };
  // clang-format on
  for (const auto& c : cases) {
    const auto e = report::end_time(c.h, c.m, c.half, c.lh, c.lm);
    EXPECT_EQ(e.hour, c.eh) << c.h << ":" << c.m << c.half << " + " << c.lh << ":" << c.lm;
    EXPECT_EQ(e.minutes, c.em) << c.h << ":" << c.m << c.half << " + " << c.lh << ":" << c.lm;
    EXPECT_EQ(e.half, c.end_half) << c.h << ":" << c.m << c.half << " + " << c.lh << ":" << c.lm;
  }
}

TEST(ScheduleReport, ShowtimeLinePrintsEndHourBareAndMinutesWithZero) {
  const auto r = report_of({"0305 800pm005HBOShort"});
  // Six header lines, two for the heading and its rule, five for the record. Index 11 is thus the
  // fourth record line, the showtime: 6 + 2 + 3.
  ASSERT_EQ(r.size(), 6u + 2u + 5u);
  EXPECT_EQ(r[11], "Showtime -->  8:00pm to 8:05pm");
}

TEST(ScheduleReport, SameDateSplitByAnotherGetsTwoHeadings) {
  // A heading depends on the record just before, not on the dates already seen, so March 05 comes
  // back after March 06.
  const auto r = report_of({"0305 800pm100HBOA", "0306 800pm100HBOB", "0305 900pm100HBOC"});
  EXPECT_EQ(headings(r),
            (std::vector<std::string>{"* * *  March 05", "* * *  March 06", "* * *  March 05"}));
}

TEST(ScheduleReport, EveryReportStartsWithAHeading) {
  const std::vector<std::string> same = {"0305 800pm100HBOA", "0305 900pm100HBOB"};
  // Two calls share the same dates object. Were the last date kept from one call to the next, the
  // second report would begin without its heading.
  VectorSource first(same), second(same);
  VectorSink a, b;
  const auto d = dates();
  report::write_report(first, a, d, "03-04-1991");
  report::write_report(second, b, d, "03-04-1991");
  EXPECT_EQ(headings(a.lines), std::vector<std::string>{"* * *  March 05"});
  EXPECT_EQ(a.lines, b.lines);
}

TEST(ScheduleReport, DayTextAsStoredButDateTestByNumber) {
  // " 5" and "05" are the same day: one heading, printed as the first stored.
  const auto r = report_of({"03 5 800pm100HBOA", "0305 900pm100HBOB"});
  EXPECT_EQ(headings(r), std::vector<std::string>{"* * *  March  5"});
}

TEST(ScheduleReport, HandEditedLinesAreReportedAsCut) {
  // A record too short for a field prints that field empty, with the end time as 0:00. Months 0
  // and 13 have no name, so both headings show just the day, yet there are two of them since the
  // month numbers differ.
  const auto r = report_of({"03", "", "0005 800pm100HBOZero", "1305 800pm100HBOThirteen"});
  // clang-format off
  const std::vector<std::string> expected = {
      "* * *  March ", kRule,
      "Title -----> ", "Length ----> :", "Channel ---> ", "Showtime --> : to 0:00", kRule,
      "* * *   ", kRule,
      "Title -----> ", "Length ----> :", "Channel ---> ", "Showtime --> : to 0:00", kRule,
      "* * *   05", kRule,
      "Title -----> Zero", "Length ----> 1:00", "Channel ---> HBO", "Showtime -->  8:00pm to 9:00pm",
      kRule,
      "* * *   05", kRule,
      "Title -----> Thirteen", "Length ----> 1:00", "Channel ---> HBO",
      "Showtime -->  8:00pm to 9:00pm", kRule,
  };
  // clang-format on
  ASSERT_EQ(r.size(), 6 + expected.size());
  EXPECT_EQ(std::vector<std::string>(r.begin() + 6, r.end()), expected);
}

TEST(ScheduleReport, EmptyScheduleGivesTheSixHeaderLines) {
  const auto r = report_of({});
  const std::vector<std::string> expected = {
      kRule, "       * * * * *  REEL Register SCHEDULE FOR 03-04-1991  * * * * *", kRule, " ", " ",
      kRule};
  EXPECT_EQ(r, expected);
}

TEST(ScheduleReport, TitleBytesPassUnchanged) {
  const std::string title = std::string("A\x1b[2J\r\x07\x01\xff", 9);
  const auto r = report_of({"0305 800pm100HBO" + title});
  EXPECT_EQ(r[8], "Title -----> " + title);
}

// A sink that passes bytes on gets them in large blocks of whole lines, and
// the same bytes a line-at-a-time sink gets: across block boundaries, for a
// title larger than a whole block, and for the header alone.
TEST(ScheduleReport, BlocksOfWholeLinesMakeTheSameBytes) {
  struct BlockSink : platform::Sink {
    std::string bytes;
    std::vector<size_t> sizes;
    void write(std::string_view lines) override {
      sizes.push_back(lines.size());
      bytes.append(lines);
    }
    void write_line(std::string_view) override { ADD_FAILURE() << "a line instead of a block"; }
    void finish() override {}
  };
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"0305 800pm215HBONight Harbor"},
      std::vector<std::string>(20000, "0306 1130am145 4 The Long Road"),
      {"0305 800pm215HBO" + std::string(600 << 10, 't'), "0306 1130am145 4 After It"},
      {"", "1", "12", "1234567", "13xx 9xpm9zzABC", "0305 800pm215HBO"},
  };
  // clang-format off
  for (const auto& records : cases) {
    VectorSource lines_source(records);
    VectorSink lines;
    report::write_report(lines_source, lines, dates(), "03-04-1991");
    std::string expected;
    // The line sink gets lines without their ends, the block sink gets them included, so CR and LF
    // are added here.
    for (const auto& l : lines.lines) expected += l + "\r\n";

    VectorSource block_source(records);
    BlockSink blocks;
    report::write_report(block_source, blocks, dates(), "03-04-1991");
    EXPECT_EQ(blocks.bytes, expected) << records.size() << " records";
    // Whole lines in each block, a few hundred kilobytes at a time.
    size_t at = 0;
    for (size_t size : blocks.sizes) {
      at += size;
      EXPECT_EQ(blocks.bytes.substr(at - 2, 2), "\r\n");
    }
    // Allows one block per 128 KiB plus two: 2 for the header alone, 6 for the 600 KiB title
    // (614400 / 131072 gives 4). A block for each line would break this limit on the 20000
    // records.
    EXPECT_LE(blocks.sizes.size(), expected.size() / (128 << 10) + 2) << records.size() << " records";
  }
  // clang-format on
}
