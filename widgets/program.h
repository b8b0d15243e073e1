// The program's state: every value the screens share, handed to each screen by
// reference. Tests build it around an in-memory console.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "console/console.h"
#include "model/dates.h"

namespace widgets {

// The screens; each screen function draws itself, waits for keys and returns
// the next one.
enum class ScreenId {
  MainMenu,
  QuitConfirmation,
  PurgeConfirmation,
  ModifyMenu,
  SortScreen,
  RawFileView,
  RawFileEdit,
  EntryForm,
  MovieMonth,
  OutputScreen,
  End,
};

// The system's date now, as ten characters "MM-DD-YYYY". The program reads the
// system clock; tests give a fixed date.
using DateSource = std::function<std::string()>;

struct Program {
  Program(console::Console& c, DateSource date) : con(c), system_date(std::move(date)) {}

  console::Console& con;
  std::string schedule_file;  // "SCHEDULE.DAT"
  model::Dates dates;
  // Start-up takes today's values from it once; each report reads it anew.
  DateSource system_date;

  // Hands one command line to the command interpreter and waits for it, with
  // the terminal handed over around it; returns the command's exit status.
  // The program's entry sets the real one.
  std::function<int(const std::string&)> run_command;
};

// The names of the program's files, in the current directory.
inline constexpr const char* kScheduleFileName = "SCHEDULE.DAT";

using ScreenFn = ScreenId (*)(Program&);

}  // namespace widgets
