/*
 * Drives the report output screen with scripted keys on an in-memory console, then checks the
 * cells, beeps and files it leaves. The schedule and the reports are real files under relative
 * names in the test's own directory. Keys must be queued on the backend before run() is called,
 * because the screen reads them until it returns or they run out. Expected text comes from running
 * report::write_report on the same schedule, so these tests check mainly how a report is
 * delivered. The failure tests bypass the screen and call write_schedule_report through
 * failure_of.
 */
#include "report/output_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "widgets/frames.h"
#include "widgets/keys.h"
#include "console/memory_backend.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "messages/old_runtime.h"
#include "platform/errors.h"
#include "report_writer/schedule_report.h"

namespace {

using console::MemoryBackend;

// A missing file and an empty one both give "", so tests that care whether a file exists ask
// access() instead.
std::string slurp(const std::string& path) { return support::file_bytes(path).value_or(""); }

// The date of every report.
constexpr const char* kToday = "03-04-1991";

// Each test runs in a fresh current directory, as the program does.
class OutputScreenTest : public ::testing::Test {
 protected:
  // Runs the output screen until the scripted keys run out.
  widgets::ScreenId run(bool expect_end_of_input = false) {
    try {
      return report::output_screen(p);
    } catch (const console::InputEnded&) {
      // Running out of keys fails the test unless the caller expected it; End is then returned so
      // that the remaining checks still run.
      EXPECT_TRUE(expect_end_of_input) << "the keys ran out";
    }
    return widgets::ScreenId::End;
  }

  // Rows and columns count from 1 and both ends are included, so the defaults give all 80 cells.
  std::string row_text(int row, int from = 1, int to = 80) const {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(con.screen().cell(row, c).ch);
    return s;
  }
  std::string trimmed_row(int row) const {
    std::string s = row_text(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is "".
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  void expect_cell(int row, int col, char ch, int fg, int bg) const {
    const auto& c = con.screen().cell(row, col);
    // Box-drawing bytes such as '\xD5' are negative where char is signed; the cast makes them
    // comparable with the unsigned cell value.
    EXPECT_EQ(c.ch, static_cast<uint8_t>(ch)) << row << "," << col;
    EXPECT_EQ(c.fg, fg) << row << "," << col;
    EXPECT_EQ(c.bg, bg) << row << "," << col;
  }
  // The report of the current schedule file, line by line.
  std::vector<std::string> expected_report(const std::string& date) {
    struct : report::LineSource {
      std::istringstream in;
      // The view handed out by next() points into this string, so it holds only until the
      // following call.
      std::string held;
      bool next(std::string_view& line) override {
        if (!std::getline(in, held)) return false;
        // getline splits at the line feed alone, so the carriage return of each CRLF record has to
        // be taken off here.
        if (!held.empty() && held.back() == '\r') held.pop_back();
        line = held;
        return true;
      }
    } source;
    source.in.str(slurp("SCHEDULE.DAT"));
    struct : platform::LineSink {
      std::vector<std::string> lines;
      void write_line(std::string_view l) override { lines.emplace_back(l); }
    } sink;
    report::write_report(source, sink, p.dates, date);
    return sink.lines;
  }
  std::string report_file(const std::string& date) {
    std::string out;
    // Every line ends in CRLF, the last one included, so this can be compared with a report file
    // byte for byte.
    for (const auto& l : expected_report(date)) out += l + "\r\n";
    return out;
  }

  // Members are built in this order and destroyed in reverse: the directory outlives the fixture,
  // and f_ must stand before the references below that bind to its parts.
  support::TempDir dir_{"reel-output-"};
  support::ScreenFixture f_{kToday};
  MemoryBackend& backend = f_.backend;
  console::Console& con = f_.con;
  widgets::Program& p = f_.p;
};

// Each record begins with month and day; 0305 and 0306 both fall after the 0304 of kToday.
const char kExample[] =
    "0305 800pm215HBONight Harbor\r\n"
    "03061130am1454  The Long Road\r\n"
    "03061200pm13056 Blue Hills\r\n";

TEST_F(OutputScreenTest, DrawsItsFramesAndTakesKeysInOrder) {
  // The x and the F1 key are not choices and beep once each, which makes the two beeps expected
  // below; q then leaves.
  backend.type("x");
  backend.press_extended(console::scan::kF1);
  backend.type("q");
  EXPECT_EQ(run(), widgets::ScreenId::MainMenu);
  EXPECT_EQ(backend.beeps(), 2);

  EXPECT_EQ(row_text(2, 33, 47), "OUTPUT SCHEDULE");
  expect_cell(2, 33, 'O', 15, 6);
  expect_cell(1, 31, '\xD5', 14, 6);
  expect_cell(4, 33, '\xB0', 6, 0);
  EXPECT_EQ(row_text(7, 27, 53), "Please select output device");
  const char* items[] = {"Printer", "Screen ", "File   ", "Quit   "};
  // The hot letter has colour 14 and the rest of the word 15. The names are padded to seven
  // characters to fill columns 37 to 43.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(row_text(12 + i, 37, 43), items[i]);
    expect_cell(12 + i, 37, items[i][0], 14, 6);
    expect_cell(12 + i, 38, items[i][1], 15, 6);
  }
  expect_cell(11, 35, '\xD5', 14, 6);
  expect_cell(16, 35, '\xD4', 14, 6);
  EXPECT_EQ(row_text(17, 35, 36), "  ");
  const std::string status = "Select Output Device or Quit for Main Menu";
  const int col = widgets::status_column(static_cast<int>(status.size()));
  EXPECT_EQ(row_text(24, col, col + static_cast<int>(status.size()) - 1), status);
  expect_cell(24, col, 'S', 8, 0);
  EXPECT_EQ(trimmed_row(20), "");
}

TEST_F(OutputScreenTest, FileEntryCancelledByEnterWritesNothing) {
  support::write_bytes("SCHEDULE.DAT", kExample);
  backend.type("f");
  backend.press(std::string(1, '\r'));
  EXPECT_EQ(run(), widgets::ScreenId::OutputScreen);
  EXPECT_EQ(backend.beeps(), 0);
  // The entry as drawn: the title box at row 19 and the field of fillers.
  EXPECT_EQ(row_text(20, 29, 37), "Filename:");
  expect_cell(19, 27, '\xD5', 14, 6);
  // The empty entry field is twelve filler cells, columns 39 to 50.
  for (int c = 39; c <= 50; ++c) expect_cell(20, c, '\xFA', 15, 6);
  const std::string status = "Enter Filename or Press RETURN to Cancel";
  EXPECT_NE(row_text(24).find(status), std::string::npos);
  EXPECT_EQ(slurp("SCHEDULE.DAT"), kExample);
  // Nothing but the schedule file in the directory.
  EXPECT_EQ(std::system("test \"$(ls -A)\" = SCHEDULE.DAT"), 0);

  // The screen comes back drawn afresh.
  backend.type("q");
  EXPECT_EQ(run(), widgets::ScreenId::MainMenu);
  EXPECT_EQ(trimmed_row(20), "");
}

TEST_F(OutputScreenTest, FileGetsTheReport) {
  support::write_bytes("SCHEDULE.DAT", kExample);
  // F picks the item, and the rest up to the carriage return is typed into the filename entry.
  backend.type("Fout.txt\r");
  EXPECT_EQ(run(), widgets::ScreenId::OutputScreen);
  EXPECT_EQ(slurp("out.txt"), report_file(kToday));
  // The notice stays up until the screen is drawn again, and was sent out.
  EXPECT_NE(row_text(24).find("*** WORKING *** ... PLEASE STAND BY ..."), std::string::npos);
  EXPECT_EQ(slurp("SCHEDULE.DAT"), kExample);
}

// The header's date is the date when the report is made, not the start-up
// date the purge goes by.
TEST_F(OutputScreenTest, HeaderDateIsReadWhenTheReportIsMade) {
  support::write_bytes("SCHEDULE.DAT", kExample);
  // The fixture has already set p.dates from kToday, so this changes only what a later reading of
  // the system date returns.
  f_.date = "03-06-1991";
  backend.type("Fout.txt\r");
  EXPECT_EQ(run(), widgets::ScreenId::OutputScreen);
  EXPECT_NE(slurp("out.txt").find("SCHEDULE FOR 03-06-1991  *"), std::string::npos);
  EXPECT_EQ(p.dates.today_key(), "0304");
}

TEST_F(OutputScreenTest, ScreenShowsTheLastRowsAndRepeatsThePrompt) {
  std::string many;
  for (int i = 0; i < 10; ++i) many += "0305 800pm215HBOTitle " + std::to_string(i) + "\r\n";
  support::write_bytes("SCHEDULE.DAT", many);
  backend.type("S");
  // At the prompt, x and the Up key neither leave nor beep: each repeats the prompt on a new row.
  // With the first prompt that makes three, on rows 21 to 23.
  backend.type("x");
  backend.press_extended(console::scan::kUp);
  backend.press(std::string(1, '\r'));
  const std::string date = kToday;
  EXPECT_EQ(run(), widgets::ScreenId::OutputScreen);
  EXPECT_FALSE(backend.keys_left());

  const std::string prompt = "Press <RETURN> to Continue ...";
  EXPECT_EQ(trimmed_row(21), prompt);
  EXPECT_EQ(trimmed_row(22), prompt);
  EXPECT_EQ(trimmed_row(23), prompt);
  EXPECT_EQ(trimmed_row(24), "");
  const auto lines = expected_report(date);
  // The last 20 report lines fill rows 1 to 20: row 20 holds lines[size - 1] and row 1 holds
  // lines[size - 20].
  for (int r = 1; r <= 20; ++r) EXPECT_EQ(trimmed_row(r), lines[lines.size() - 21 + r]) << r;
  expect_cell(20, 1, '-', 6, 0);
  expect_cell(21, 1, 'P', 6, 0);
  EXPECT_EQ(backend.beeps(), 0);
}

TEST_F(OutputScreenTest, TypedScrnBehavesAsS) {
  support::write_bytes("SCHEDULE.DAT", kExample);
  backend.type("FSCRN:\r");
  backend.type("\r");
  EXPECT_EQ(run(), widgets::ScreenId::OutputScreen);
  EXPECT_FALSE(backend.keys_left());
  EXPECT_EQ(trimmed_row(23), "Press <RETURN> to Continue ...");
  EXPECT_EQ(trimmed_row(22), std::string(75, '-'));
  EXPECT_EQ(access("SCRN:", F_OK), -1);
}

// Only the last rows of a long report are drawn; what stays on screen must be
// what writing every line would leave, wrapped lines and colours included.
TEST_F(OutputScreenTest, ScreenReportLeavesWhatEveryLineWouldLeave) {
  std::string file;
  for (int i = 0; i < 40; ++i) {
    std::string title = "T" + std::to_string(i);
    // The label before a title takes 13 columns, so for i = 0 the line is 13 + 2 + 90 = 105
    // characters and needs two rows of 80.
    if (i % 3 == 0 && i < 30) title += std::string(90 + i, 'w');  // wraps onto a second row
    file += "0" + std::to_string(1 + i % 9) + "05 800pm215HBO" + title + "\r\n";
  }
  support::write_bytes("SCHEDULE.DAT", file);
  backend.type("S\r");
  const std::string date = kToday;
  run();

  MemoryBackend ref_backend;
  console::Console ref(ref_backend);
  widgets::Program rp(ref, p.system_date);
  rp.dates = p.dates;
  // Q leaves the drawn screen in place, so the reference starts from the same cells before the
  // notice and the report lines are written over it.
  ref_backend.type("Q");
  report::output_screen(rp);
  widgets::status_line(ref, widgets::Frame{.row = 0, .colour = 6},
                       "*** WORKING *** ... PLEASE STAND BY ...");
  ref.set_colour(6, 0);
  for (const auto& l : expected_report(date)) ref.write_line(l);
  ref.write_line("Press <RETURN> to Continue ...");
  // ASSERT stops at the first differing cell instead of reporting up to 2000 of them.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(con.screen().cell(r, c), ref.screen().cell(r, c)) << r << "," << c;
}

TEST_F(OutputScreenTest, ControlBytesInTitlesStayCells) {
  // As terminal output, ESC [2J would clear the screen and 07 would ring the bell; here each byte
  // must take up one cell.
  support::write_bytes("SCHEDULE.DAT", "0305 800pm215HBOA\x1b[2J\x07Z\r\n");
  backend.type("S\r");
  run();
  // Rows from the bottom: prompt 23, rule 22, showtime 21, channel 20,
  // length 19, title 18.
  EXPECT_EQ(row_text(18, 1, 19), std::string("Title -----> A\x1b[2J\x07Z", 19));
}

TEST_F(OutputScreenTest, MissingScheduleIsAnEmptySchedule) {
  backend.type("S\r");
  const std::string date = kToday;
  EXPECT_EQ(run(), widgets::ScreenId::OutputScreen);
  const auto lines = expected_report(date);  // the header alone
  ASSERT_EQ(lines.size(), 6u);
  // The first line starts after the notice on row 24 and wraps there.
  const std::string notice = "*** WORKING *** ... PLEASE STAND BY ...";
  // Last column of the notice. The 75-dash rule starts in the next one: if end were 59, 21 dashes
  // would fit on row 16 and 54 would go on to row 17.
  const int end =
      widgets::status_column(static_cast<int>(notice.size())) + static_cast<int>(notice.size()) - 1;
  EXPECT_EQ(trimmed_row(16), row_text(16, 1, end) + std::string(80 - end, '-'));
  EXPECT_EQ(trimmed_row(17), std::string(75 - (80 - end), '-'));
  for (int i = 1; i < 6; ++i) EXPECT_EQ(trimmed_row(17 + i), i == 3 || i == 4 ? "" : lines[i]);
  EXPECT_EQ(trimmed_row(23), "Press <RETURN> to Continue ...");

  backend.type("Fempty.txt\r");
  run();
  // Three lines of 75 characters, one of 66 and two of 1, each with its CRLF: 305 bytes.
  EXPECT_EQ(slurp("empty.txt").size(), 3u * (75 + 2) + (66 + 2) + 2 * (1 + 2));
  EXPECT_NE(access("SCHEDULE.DAT", F_OK), 0);
}

// Returns the message for a platform::Error, or "" when the report was written; other exceptions
// pass through.
std::string failure_of(widgets::Program& p, const std::string& destination) {
  try {
    report::write_schedule_report(p, destination);
  } catch (const platform::Error& e) {
    return messages::for_error(e);
  }
  return "";
}

TEST_F(OutputScreenTest, DestinationNamingTheScheduleFileIsRefused) {
  support::write_bytes("SCHEDULE.DAT", kExample);
  // A hard link and a symbolic link share no spelling with the schedule's name, so comparing names
  // as text would not catch them. The unchanged contents show that refusal comes before any
  // truncation.
  ASSERT_EQ(link("SCHEDULE.DAT", "HARD.DAT"), 0);
  ASSERT_EQ(symlink("SCHEDULE.DAT", "soft"), 0);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  for (const char* name :
       {"SCHEDULE.DAT", "./SCHEDULE.DAT", "sub/../SCHEDULE.DAT", "HARD.DAT", "soft"}) {
    EXPECT_EQ(failure_of(p, name), messages::kFileAlreadyOpen) << name;
    EXPECT_EQ(slurp("SCHEDULE.DAT"), kExample) << name;
  }
  EXPECT_EQ(failure_of(p, "schedule.dat"), "");  // another file on this system
}

TEST_F(OutputScreenTest, ScheduleFileNameRefusedWhenNoScheduleExists) {
  // With no schedule on disk there is no existing file to compare with, yet names leading to its
  // place must still be refused. Opening the dangling link for writing would otherwise create
  // SCHEDULE.DAT.
  ASSERT_EQ(symlink("SCHEDULE.DAT", "dangling"), 0);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  for (const char* name : {"SCHEDULE.DAT", "./SCHEDULE.DAT", "sub/../SCHEDULE.DAT", "dangling"}) {
    EXPECT_EQ(failure_of(p, name), messages::kFileAlreadyOpen) << name;
    EXPECT_NE(access("SCHEDULE.DAT", F_OK), 0) << name;
  }
  // The same last name in another directory is a different file and is accepted.
  EXPECT_EQ(failure_of(p, "sub/SCHEDULE.DAT"), "");
}

TEST_F(OutputScreenTest, BadDestinationsEndWithTheirMessages) {
  support::write_bytes("SCHEDULE.DAT", kExample);
  ASSERT_EQ(mkdir("adir", 0755), 0);
  EXPECT_EQ(failure_of(p, "nodir/x.txt"), messages::kPathNotFound);
  EXPECT_EQ(failure_of(p, "adir"), messages::kPathFileAccess);
  // On Linux this device opens normally and fails on writing with "no space left", so the error
  // has to be caught after the open.
  EXPECT_EQ(failure_of(p, "/dev/full"), messages::kDiskFull);
  EXPECT_EQ(slurp("SCHEDULE.DAT"), kExample);
  EXPECT_EQ(std::system("test \"$(ls -A)\" = \"$(printf 'SCHEDULE.DAT\\nadir')\""), 0);
}

TEST_F(OutputScreenTest, UnwritableDestinationIsAnAccessError) {
  support::write_bytes("SCHEDULE.DAT", kExample);
  support::write_bytes("locked.txt", "keep");
  ASSERT_EQ(chmod("locked.txt", 0444), 0);
  // Other users can enter and read the directory but not write in it, as the unprivileged run
  // below needs.
  ASSERT_EQ(chmod(".", 0755), 0);
  // No write bit for anyone: refused to every user, the superuser too.
  EXPECT_EQ(failure_of(p, "locked.txt"), messages::kPathFileAccess);
  EXPECT_EQ(slurp("locked.txt"), "keep");
  EXPECT_TRUE(support::passes_unprivileged([&] {
    const std::string failure = failure_of(p, "locked.txt");
    EXPECT_EQ(failure, messages::kPathFileAccess);
    // The lambda also returns the outcome, since passes_unprivileged judges by that value.
    return failure == messages::kPathFileAccess && slurp("locked.txt") == "keep";
  }));
  EXPECT_EQ(slurp("locked.txt"), "keep");
}

TEST_F(OutputScreenTest, UnreadableScheduleFails) {
  // A directory under the schedule's name cannot be read as a file, whatever the user's
  // privileges.
  ASSERT_EQ(mkdir("SCHEDULE.DAT", 0755), 0);
  EXPECT_NE(failure_of(p, "out.txt"), "");
  EXPECT_NE(access("out.txt", F_OK), 0);  // the schedule file is opened first
}

}  // namespace

TEST(DestinationOf, DeviceNamesInAnyCaseAndBlankNames) {
  using report::Destination;
  // A device name must match whole, colon included, in any mix of case; one blank before or after
  // it makes it a file name.
  const struct {
    const char* name;
    Destination want;
  } cases[] = {
      {"LPT1:", Destination::Printer}, {"lpt1:", Destination::Printer},
      {"Lpt1:", Destination::Printer}, {"lPt1:", Destination::Printer},
      {"SCRN:", Destination::Screen},  {"scrn:", Destination::Screen},
      {"Scrn:", Destination::Screen},  {"sCrN:", Destination::Screen},
      {"LPT1", Destination::File},     {"SCRN", Destination::File},
      {" SCRN:", Destination::File},   {"SCRN: ", Destination::File},
      {"LPT2:", Destination::File},    {"report.txt", Destination::File},
      {" a ", Destination::File},
  };
  for (const auto& c : cases) EXPECT_EQ(report::destination_of(c.name), c.want) << c.name;
  for (const char* blanks : {" ", "  ", "            "}) {
    try {
      report::destination_of(blanks);
      // Reached only when nothing was thrown. The length is printed because the blanks themselves
      // would not show.
      ADD_FAILURE() << "no failure for " << std::strlen(blanks) << " blanks";
    } catch (const platform::Error& e) {
      EXPECT_EQ(messages::for_error(e), "Bad file name");
    }
  }
}
