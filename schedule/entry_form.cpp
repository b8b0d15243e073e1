/*
 * Fills in movie showings on a form and appends each confirmed one as a line to the schedule file.
 * One Entry carries the values through nested loops: title and length are asked once per movie,
 * the channel once per channel, and day, start and half of day for each showing. Values accepted
 * in one round serve as defaults in the next, so an empty field there keeps what was entered
 * before. Each helper edits its own fields, beeps and asks again on bad input, and returns only
 * when the entry holds a usable value.
 */
#include "schedule/entry_form.h"

#include <string>

#include "model/record.h"
#include "store/files.h"
#include "widgets/field_editor.h"
#include "widgets/frames.h"
#include "widgets/keys.h"

namespace schedule {

using namespace console;
using namespace widgets;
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
const char kHalfPrompt[] = "Select: A=am , N=Noon, P=pm, M=Midnight, X=Midnight-6am (Next Day)";

constexpr int kLabelColumn = 16;
constexpr int kFieldColumn = 28;
constexpr int kQuestionRow = 18;

// What the form holds from one entry to the next.
struct Entry {
  std::string title;
  int length_hours = 0;
  int length_minutes = 0;
  std::string channel;  // 3 characters once accepted
  // Zero means that no day has been accepted yet, so number_or_kept has nothing to fall back on;
  // start_hour works the same way.
  int day = 0;
  int start_hour = 0;
  int start_minutes = 0;
  std::string half;  // "am", "pm" or empty
};

// The form's colour: every prompt on the status line leaves it on black.
constexpr Frame kForm{.row = 2, .colour = colour::kLightGrey};

// A numeric field of the form on `row` from `column`, `width` places.
Field number_field(int row, int column, int width) {
  return Field{.row = row, .column = column, .width = width, .numeric_only = true};
}

int value_of(const FieldText& typed) { return static_cast<int>(typed.value); }

void write_at(Console& con, int row, int col, const std::string& text) {
  con.cursor_to(row, col);
  con.write(text);
}

// Draws the empty form. Each label with its arrow takes 12 columns from column 16, so values begin
// at column 28; the edit calls rely on this layout, as in "00:00am", with the hour at 28, the
// minutes at 31 and the half of day at 33.
void open_form(Console& con, const model::Dates& dates) {
  Frame frame = begin_screen(con, kForm.row, kForm.colour);
  title_box(con, frame, "ADD NEW MOVIE DATA");
  write_at(con, 8, kLabelColumn, "MONTH ----> " + dates.month_name(dates.movie_month));
  write_at(con, 10, kLabelColumn, "TITLE ----> " + std::string(32, glyph::kMiddleDot));
  write_at(con, 12, kLabelColumn, "LENGTH ---> 0:00");
  write_at(con, 14, kLabelColumn, "CHANNEL --> " + std::string(3, glyph::kMiddleDot));
  write_at(con, 15, kLabelColumn, "DAY ------> 00");
  write_at(con, 16, kLabelColumn, "START ----> 00:00am");
}

void playing_time(Console& con, Entry& e) {
  status_line(con, kForm, kLengthPrompt);
  for (;;) {
    const int hours = value_of(edit_field(con, number_field(12, 28, 1)));
    const int minutes = value_of(edit_field(con, number_field(12, 30, 2)));
    // A bad pair asks for both fields again, so 1 and 75 means typing the hour once more. The hour
    // needs no upper check, as its field is one place wide.
    if ((hours == 0 && minutes == 0) || minutes > 59) {
      con.beep();
      continue;
    }
    e.length_hours = hours;
    e.length_minutes = minutes;
    return;
  }
}

void channel(Console& con, Entry& e) {
  status_line(con, kForm, kChannelPrompt);
  for (;;) {
    const std::string text =
        edit_field(con, {.row = 14, .column = kFieldColumn, .width = 3, .upper_case = true}).text;
    if (text.empty()) {
      // An empty field is accepted only from the second channel of a movie on, when there is an
      // earlier one to keep and show again.
      if (e.channel.empty()) {
        con.beep();
        continue;
      }
      write_at(con, 14, kFieldColumn, e.channel);
    } else {
      e.channel = text;
    }
    // Pads short names with blanks to the fixed width, so "4" becomes "4" and two spaces.
    e.channel.resize(3, ' ');
    return;
  }
}

// A two-place number on `row` from 1 to `highest`; an empty field (or 0)
// keeps `kept`, when there is one. Every other number beeps and is asked again.
int number_or_kept(Console& con, int row, int highest, int kept) {
  for (;;) {
    const int typed = value_of(edit_field(con, number_field(row, kFieldColumn, 2)));
    // For a day, with 31 as the highest: 0 with nothing kept beeps, 0 with 12 kept gives 12, and
    // 32 beeps either way.
    if ((typed == 0 && kept == 0) || typed > highest) {
      con.beep();
      continue;
    }
    return typed != 0 ? typed : kept;
  }
}

void day(Console& con, Entry& e) {
  status_line(con, kForm, kDayPrompt);
  e.day = number_or_kept(con, 15, 31, e.day);
  write_at(con, 15, kFieldColumn, two_digits(e.day));
}

void start_time(Console& con, Entry& e) {
  status_line(con, kForm, kStartPrompt);
  e.start_hour = number_or_kept(con, 16, 12, e.start_hour);
  write_at(con, 16, kFieldColumn, hour_text(e.start_hour));
  for (;;) {
    // A single digit is tens of minutes; an empty field is 00.
    std::string text = edit_field(con, number_field(16, 31, 2)).text;
    if (text.size() < 2) text += "0";
    // The text comparison orders two digits as numbers would. A typed "5" has become "50" and
    // passes; a typed "7" has become "70" and is refused.
    if (text > "59") {
      con.beep();
      continue;
    }
    e.start_minutes = static_cast<int>(numeric_value(text));
    write_at(con, 16, 31, text);
    return;
  }
}

void half_of_day(Console& con, Entry& e) {
  status_line(con, kForm, kHalfPrompt);
  for (;;) {
    const FieldText typed =
        edit_field(con, {.row = 16, .column = 33, .width = 1, .upper_case = true});
    const std::string& choice = typed.text;
    if (choice.empty() && !e.half.empty()) break;
    if (choice == "A") {
      e.half = "am";
      break;
    }
    if (choice == "P") {
      e.half = "pm";
      break;
    }
    // Noon and midnight fix the whole time, replacing the hour and minutes just typed: N gives
    // 12:00pm and M gives 12:00am.
    if (choice == "N" || choice == "M") {
      e.start_hour = 12;
      e.start_minutes = 0;
      e.half = choice == "N" ? "pm" : "am";
      write_at(con, 16, kFieldColumn, "12:00");
      break;
    }
    if (choice == "X" && e.day < 31 && e.start_hour <= 5) {
      // After midnight: the showing is on the next day.
      ++e.day;
      e.half = "am";
      write_at(con, 15, kFieldColumn - 1, " " + std::to_string(e.day) + " ");
      break;
    }
    con.beep();
  }
  write_at(con, 16, 33, e.half);
  // Clears the last round's question. Within a round no clearing is needed, since each question is
  // longer than the one it overwrites (23, 28, then 37 characters).
  write_at(con, kQuestionRow, kLabelColumn, std::string(40, ' '));
}

// Asks a question on the question line with the hardware cursor shown; true on Y.
bool question(Console& con, const char* text) {
  con.cursor_to(kQuestionRow, kLabelColumn, CursorVisibility::Show);
  con.write(text);
  return yes_no(con);
}

}  // namespace

widgets::ScreenId entry_form(widgets::Program& p) {
  Console& con = p.con;
  for (;;) {
    open_form(con, p.dates);
    // A fresh entry for each title, so no channel, day or time carries over from the movie before.
    Entry e;
    status_line(con, kForm, kTitlePrompt);
    e.title = edit_field(con, {.row = 10, .column = kFieldColumn, .width = 32}).text;
    // An empty title is the form's only way out.
    if (e.title.empty()) return widgets::ScreenId::ModifyMenu;
    playing_time(con, e);
    bool same_movie = true;
    while (same_movie) {
      channel(con, e);
      bool more = true;
      while (more) {
        day(con, e);
        start_time(con, e);
        half_of_day(con, e);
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
        // N skips just the append; the values stay in the entry, so a mistake can be corrected by
        // answering Y to the next question and retyping only what was wrong.
        if (question(con, "Data OK to Send? (Y/N) "))
          store::append_line(p.schedule_file, compose(r));
        more = question(con, "More on this Channel? (Y/N) ");
      }
      same_movie = question(con, "Same movie on another Channel? (Y/N) ");
    }
  }
}

}  // namespace schedule
