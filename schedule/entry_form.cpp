#include "schedule/entry_form.h"

#include <string>

#include "console/field_editor.h"
#include "console/frames.h"
#include "console/keys.h"
#include "platform/files.h"
#include "model/record.h"

namespace schedule {

using namespace console;
using model::compose;
using model::hour_text;
using model::numeric_value;
using model::RecordValues;
using model::two_digits;

namespace {

const char kTitlePrompt[] = "Enter the Movie Title or Press <RETURN> to Exit";
const char kLengthPrompt[] = "Enter the Playing Time of this movie. (Max=9hr 59min)";
const char kChannelPrompt[] = "Enter Channel. Examples: 4, 5, 7, 25, 56, HBO, MAX, SHO, TMC";
const char kDayPrompt[] = "What Day will this entry be shown";
const char kStartPrompt[] = "Enter the Time the movie begins. (1:00-12:59)";
const char kHalfPrompt[] =
    "Select: A=am , N=Noon, P=pm, M=Midnight, X=Midnight-6am (Next Day)";

constexpr int kLabelColumn = 16;
constexpr int kFieldColumn = 28;
constexpr int kQuestionRow = 18;

// What the form holds from one entry to the next.
struct Entry {
  std::string title;
  int length_hours = 0;
  int length_minutes = 0;
  std::string channel;  // 3 characters once accepted
  int day = 0;
  int start_hour = 0;
  int start_minutes = 0;
  std::string half;  // "am", "pm" or empty
};

// One field at row/column, width places; returns the text typed.
std::string ask(Ui& ui, int row, int col, int width, bool numeric, bool upper) {
  ui.layout.frame_row = row;
  ui.layout.frame_column = col;
  ui.layout.highlight_length = width;
  ui.field.numeric_only = numeric;
  ui.field.upper_case = upper;
  edit_field(ui);
  return ui.layout.frame_text;
}

int value(const Ui& ui) { return static_cast<int>(ui.field.value); }

void write_at(Ui& ui, int row, int col, const std::string& text) {
  ui.con.cursor_to(row, col);
  ui.con.write(text);
}

void open_form(model::Program& p) {
  Ui& ui = p.ui;
  console::begin_screen(ui, 2, 7);
  title_box(ui, "ADD NEW MOVIE DATA");
  write_at(ui, 8, kLabelColumn, "MONTH ----> " + p.dates.month_name(p.dates.movie_month));
  write_at(ui, 10, kLabelColumn, "TITLE ----> " + std::string(32, glyph::kMiddleDot));
  write_at(ui, 12, kLabelColumn, "LENGTH ---> 0:00");
  write_at(ui, 14, kLabelColumn, "CHANNEL --> " + std::string(3, glyph::kMiddleDot));
  write_at(ui, 15, kLabelColumn, "DAY ------> 00");
  write_at(ui, 16, kLabelColumn, "START ----> 00:00am");
}

void playing_time(Ui& ui, Entry& e) {
  status_line(ui, kLengthPrompt);
  for (;;) {
    ask(ui, 12, 28, 1, true, false);
    const int hours = value(ui);
    ask(ui, 12, 30, 2, true, false);
    const int minutes = value(ui);
    if ((hours == 0 && minutes == 0) || minutes > 59) {
      ui.con.beep();
      continue;
    }
    e.length_hours = hours;
    e.length_minutes = minutes;
    return;
  }
}

void channel(Ui& ui, Entry& e) {
  status_line(ui, kChannelPrompt);
  for (;;) {
    const std::string text = ask(ui, 14, kFieldColumn, 3, false, true);
    if (text.empty()) {
      if (e.channel.empty()) {
        ui.con.beep();
        continue;
      }
      write_at(ui, 14, kFieldColumn, e.channel);
    } else {
      e.channel = text;
    }
    e.channel.resize(3, ' ');
    return;
  }
}

void day(Ui& ui, Entry& e) {
  status_line(ui, kDayPrompt);
  for (;;) {
    ask(ui, 15, kFieldColumn, 2, true, false);
    const int typed = value(ui);
    if ((typed == 0 && e.day == 0) || typed > 31) {
      ui.con.beep();
      continue;
    }
    if (typed != 0) e.day = typed;
    write_at(ui, 15, kFieldColumn, two_digits(e.day));
    return;
  }
}

void start_time(Ui& ui, Entry& e) {
  status_line(ui, kStartPrompt);
  for (;;) {
    ask(ui, 16, kFieldColumn, 2, true, false);
    const int typed = value(ui);
    if ((typed == 0 && e.start_hour == 0) || typed > 12) {
      ui.con.beep();
      continue;
    }
    if (typed != 0) e.start_hour = typed;
    write_at(ui, 16, kFieldColumn, hour_text(e.start_hour));
    break;
  }
  for (;;) {
    // A single digit is tens of minutes; an empty field is 00.
    std::string text = ask(ui, 16, 31, 2, true, false);
    if (text.size() < 2) text += "0";
    if (text > "59") {
      ui.con.beep();
      continue;
    }
    e.start_minutes = static_cast<int>(numeric_value(text));
    write_at(ui, 16, 31, text);
    return;
  }
}

void half_of_day(Ui& ui, Entry& e) {
  status_line(ui, kHalfPrompt);
  for (;;) {
    const std::string choice = ask(ui, 16, 33, 1, false, true);
    if (choice.empty() && !e.half.empty()) break;
    if (choice == "A") {
      e.half = "am";
      break;
    }
    if (choice == "P") {
      e.half = "pm";
      break;
    }
    if (choice == "N" || choice == "M") {
      e.start_hour = 12;
      e.start_minutes = 0;
      e.half = choice == "N" ? "pm" : "am";
      write_at(ui, 16, kFieldColumn, "12:00");
      break;
    }
    if (choice == "X" && e.day < 31 && e.start_hour <= 5) {
      // After midnight: the showing is on the next day.
      ++e.day;
      e.half = "am";
      write_at(ui, 15, kFieldColumn - 1, " " + std::to_string(e.day) + " ");
      break;
    }
    ui.con.beep();
  }
  write_at(ui, 16, 33, e.half);
  write_at(ui, kQuestionRow, kLabelColumn, std::string(40, ' '));
}

// Asks a question on the question line with the hardware cursor shown; true on Y.
bool question(Ui& ui, const char* text) {
  ui.con.cursor_to(kQuestionRow, kLabelColumn, CursorVisibility::Show);
  ui.con.write(text);
  yes_no(ui);
  return ui.last.key == "Y";
}

}  // namespace

model::ScreenId entry_form(model::Program& p) {
  Ui& ui = p.ui;
  for (;;) {
    open_form(p);
    Entry e;
    status_line(ui, kTitlePrompt);
    e.title = ask(ui, 10, kFieldColumn, 32, false, false);
    if (e.title.empty()) return model::ScreenId::ModifyMenu;
    playing_time(ui, e);
    bool same_movie = true;
    while (same_movie) {
      channel(ui, e);
      bool more = true;
      while (more) {
        day(ui, e);
        start_time(ui, e);
        half_of_day(ui, e);
        // The record is made anew from the values as they now stand.
        RecordValues r;
        r.month = p.dates.movie_month;
        r.day = e.day;
        r.start_hour = e.start_hour;
        r.start_minutes = e.start_minutes;
        r.half = e.half;
        r.length_hours = e.length_hours;
        r.length_minutes = e.length_minutes;
        r.channel = e.channel;
        r.title = e.title;
        if (question(ui, "Data OK to Send? (Y/N) ")) platform::append_line(p.schedule_file, compose(r));
        more = question(ui, "More on this Channel? (Y/N) ");
      }
      same_movie = question(ui, "Same movie on another Channel? (Y/N) ");
    }
  }
}

}  // namespace schedule
