// The program-wide values of the console kit: the layout state that the frame
// routines and the field editor read and write, the last key, and the field
// editor's flags and value. One instance lives in the program's state.
#pragma once

#include <string>

#include "console/console.h"

namespace console {

struct Layout {
  std::string frame_text;
  int frame_colour = 0;
  int frame_row = 0;
  int frame_column = 0;
  int frame_text_length = 0;
  int highlight_length = 0;
};

struct LastKey {
  std::string key;  // 1 character, or 2 for an extended key ("\0" + scan code)
  int code = 0;     // code of the first character; 0 for an extended key
};

struct FieldFlags {
  bool numeric_only = false;
  bool upper_case = false;
  double value = 0;  // the field value of the last edit
};

struct Ui {
  explicit Ui(Console& c) : con(c) {}
  Console& con;
  Layout layout;
  LastKey last;
  FieldFlags field;
};

}  // namespace console
