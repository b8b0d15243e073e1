// The screen of a command hosted on the console, kept by libvterm (the
// terminal emulator vim and neovim build their terminals on): what the
// command writes on its pseudo-terminal becomes cells, which are copied into
// the program's own screen as they change, so that the presenter shows them
// and draws them again at will.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/input_modes.h"
#include "console/screen.h"

namespace console {

class VtermScreen {
 public:
  // An emulated terminal of rows x cols (at most the screen's size).
  VtermScreen(int rows, int cols);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // The command starts on what the screen shows, in its current colours,
  // with the cursor at row, col. With a scroll region (first_row and
  // last_row, 0 for none) its line ends scroll those rows alone.
  void start_from(const Screen& screen, int row, int col, int first_row, int last_row);

  // The emulated terminal takes a new number of rows (1 to the screen's), as
  // a terminal window does: when it shrinks, the rows above go so that the
  // cursor's row stays in it. The next copy_changes copies every cell, and
  // blanks the screen's rows below the new size.
  void resize(int rows);
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // What the command wrote, as UTF-8.
  void write(std::string_view bytes);
  // What the emulator answers the command (to a query of the cursor's place,
  // of the terminal's kind), to be written to its terminal; emptied.
  std::string take_answers();

  // Copies the cells changed since the last call, and the cursor, into the
  // screen; returns the number of bells the command rang meanwhile.
  int copy_changes(Screen& screen);
  // The key modes the command has asked for.
  InputModes input_modes();

 private:
  struct State;
  std::unique_ptr<State> state_;
  int rows_;
  int cols_;
  bool blank_below_ = false;  // rows below rows_ to be blanked in the screen
};

}  // namespace console
