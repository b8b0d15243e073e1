#include "report/output_screen.h"

#include <array>
#include <cerrno>
#include <optional>
#include <utility>

#include "charset/ascii.h"
#include "widgets/field_editor.h"
#include "widgets/frames.h"
#include "widgets/keys.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "report_writer/schedule_report.h"
#include "store/files.h"
#include "store/schedule_file.h"

namespace report {

using namespace console;
using namespace widgets;

namespace {

// The output screen's colour.
constexpr int kColour = colour::kBrown;
constexpr const char* kContinuePrompt = "Press <RETURN> to Continue ...";

class ReaderSource : public LineSource {
 public:
  explicit ReaderSource(store::LineReader& reader) : reader_(reader) {}
  bool next(std::string_view& line) override { return reader_.next_view(line); }

 private:
  store::LineReader& reader_;
};

// Report lines as console text in brown on black, scrolling rows 1-24. Only
// the last rows of a long report stay visible, and nothing is shown before the
// continue prompt, so only the last 24 lines are drawn: each takes at least
// one row, so the rows they leave on screen are exactly those the whole
// report would leave.
class ScreenSink : public platform::LineSink {
 public:
  explicit ScreenSink(Console& con) : con_(con) {}
  void write_line(std::string_view line) override {
    lines_[count_ % kKept].assign(line);
    ++count_;
  }
  void finish() override {
    con_.set_colour(kColour, colour::kBlack);
    const size_t first = count_ > kKept ? count_ - kKept : 0;
    for (size_t i = first; i < count_; ++i) con_.write_line(lines_[i % kKept]);
    count_ = 0;
  }

 private:
  static constexpr size_t kKept = kScrollRows;
  Console& con_;
  std::array<std::string, kKept> lines_;
  size_t count_ = 0;
};

// The file-name entry below the menu: the typed name, empty when the user
// cancelled.
std::string file_name_entry(Console& con, Frame& frame) {
  status_line(con, frame, "Enter Filename or Press RETURN to Cancel");
  title_box(con, frame, "Filename:             ");
  con.set_colour(colour::kWhite, kColour);
  std::string name = edit_field(con, {.row = 20, .column = 39, .width = 12}).text;
  con.set_colour(kColour, colour::kBlack);
  return name;
}

void continue_prompt(Console& con) {
  con.write_line(kContinuePrompt);
  while (get_key(con).code != kEnter) con.write_line(kContinuePrompt);
}

}  // namespace

Destination destination_of(std::string_view name) {
  if (ascii::equal_any_case(name, kPrinter)) return Destination::Printer;
  if (ascii::equal_any_case(name, kScreen)) return Destination::Screen;
  if (!name.empty() && name.find_first_not_of(' ') == std::string_view::npos) {
    platform::raise_errno(EINVAL, std::string(name));
  }
  return Destination::File;
}

bool names_schedule_file(const std::string& destination, const std::string& schedule_file) {
  return platform::names_same_file(destination, schedule_file);
}

void write_schedule_report(widgets::Program& p, const std::string& destination) {
  Console& con = p.con;
  status_line(con, Frame{.row = 0, .colour = kColour}, "*** WORKING *** ... PLEASE STAND BY ...");
  con.flush();
  const std::string date = p.system_date();

  // The schedule file is opened first and closed last. Before the first entry
  // there is none: that is an empty schedule, and nothing is created.
  // A lone OLD.DAT holds the whole schedule (a purge cut off, whose old file
  // could not get its name back at start-up: a read-only file system): it is
  // read as every reader reads it, never taken for an empty schedule.
  const bool schedule_existed = !platform::file_missing(p.schedule_file);
  std::optional<store::ScheduleFile> file;
  if (schedule_existed || !platform::file_missing(store::old_file_beside(p.schedule_file)))
    file.emplace(p.schedule_file);
  std::optional<store::LineReader> reader;
  if (file) reader.emplace(*file);
  EmptySource empty;
  std::optional<ReaderSource> from_file;
  if (reader) from_file.emplace(*reader);
  LineSource& source = from_file ? static_cast<LineSource&>(*from_file) : empty;

  const Destination where = destination_of(destination);
  if (where == Destination::Screen) {
    ScreenSink sink(con);
    write_report(source, sink, p.dates, date);
    sink.finish();
    // The report is on the screen even when no prompt holds it there.
    con.flush();
    if (destination == kScreen) continue_prompt(con);
  } else if (where == Destination::Printer) {
    platform::Printer sink;
    write_report(source, sink, p.dates, date);
    sink.finish();
  } else {
    // Checked before the destination is opened, which would empty it.
    if (names_schedule_file(destination, p.schedule_file)) {
      platform::raise(platform::Failure::kFileAlreadyOpen, destination);
    }
    std::optional<platform::LineWriter> sink;
    sink.emplace(destination);
    // A name that only led to the schedule file once opened (a dangling link)
    // has just created it: take it away again.
    if (!schedule_existed && platform::same_file(destination, p.schedule_file)) {
      sink.reset();
      platform::remove_if_there(p.schedule_file);
      platform::raise(platform::Failure::kFileAlreadyOpen, destination);
    }
    write_report(source, *sink, p.dates, date);
    sink->finish();
  }
  if (reader) reader->close();
}

widgets::ScreenId output_screen(widgets::Program& p) {
  Console& con = p.con;
  Frame frame = begin_screen(con, 1, kColour);
  title_box(con, frame, "OUTPUT SCHEDULE");
  title_box(con, frame, "Please select output device");
  menu_box(con, frame, 1, {"Printer", "Screen ", "File   ", "Quit   "});
  status_line(con, frame, "Select Output Device or Quit for Main Menu");
  switch (choose(con, "PSQF")) {
    case 0: write_schedule_report(p, kPrinter); return widgets::ScreenId::OutputScreen;
    case 1: write_schedule_report(p, kScreen); return widgets::ScreenId::OutputScreen;
    case 2: return widgets::ScreenId::MainMenu;
    default: {
      const std::string name = file_name_entry(con, frame);
      if (!name.empty()) write_schedule_report(p, name);
      return widgets::ScreenId::OutputScreen;
    }
  }
}

}  // namespace report
