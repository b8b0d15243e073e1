// Work on the schedule files that an ending signal must not cut in two: while
// a FileWork lives, SIGTERM and SIGHUP wait, and the program ends by them
// only once the work is done and the files are whole again.
#pragma once

namespace store {

class FileWork {
 public:
  FileWork();
  ~FileWork();
  FileWork(const FileWork&) = delete;
  FileWork& operator=(const FileWork&) = delete;
};

// For the signal handlers (async-signal-safe): whether file work is under
// way, and noting a signal to deliver again when it is done.
bool in_file_work();
void hold_signal(int sig);

// For a program with no handlers of its own (the command-line tools): the
// ending signals it does not ignore wait while file work is under way, and
// otherwise end it at once, by that signal, as they would have.
void defer_ending_signals();

}  // namespace store
