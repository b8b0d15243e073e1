// Where output goes: the one interface of every writer of the tree (a file
// written from the start, a crash-safe rewrite, the printer) and of every
// place the report and the exporters write to (the screen, standard output).
#pragma once

#include <string_view>

namespace platform {

class Sink {
 public:
  virtual ~Sink() = default;
  // Bytes as they are, no line end added: whole lines with their CR LF, or
  // any block of a file.
  virtual void write(std::string_view bytes) = 0;
  // One line; the sink ends it with CR LF.
  virtual void write_line(std::string_view line) = 0;
  // Completes the output: what is buffered goes out, a file is synced and
  // closed (a rewrite put in place), the printer's job handed over. Each
  // sink says what becomes of output it was destroyed with, unfinished.
  virtual void finish() = 0;
};

// A sink that takes its output a line at a time (the screen, a terminal,
// tests): blocks of lines ended by CR LF are split at their line ends, and a
// last piece without one is a line all the same.
class LineSink : public Sink {
 public:
  void write(std::string_view bytes) final;
  void finish() override {}
};

}  // namespace platform
