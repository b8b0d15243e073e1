// The program's state: every value the screens share, handed to each screen by
// reference. Tests build it around an in-memory console.
#pragma once

#include <functional>
#include <string>

#include "console/ui.h"
#include "model/dates.h"

namespace model {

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

struct Program {
  explicit Program(console::Console& con) : ui(con) {}

  console::Ui ui;
  std::string schedule_file;  // "SCHEDULE.DAT"
  std::string old_file;       // "OLD.DAT"
  model::Dates dates;

  // Hands one command line to the command interpreter and waits for it, with
  // the terminal handed over around it. Start-up sets the real one.
  std::function<void(const std::string&)> run_command;
};

using ScreenFn = ScreenId (*)(Program&);

}  // namespace model
