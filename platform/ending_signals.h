// The signals that end a program (SIGTERM, SIGHUP, SIGINT, SIGQUIT): the one
// list of them, the handler set-up every handler of the tree shares, and a
// scope that holds them back.
#pragma once

#include <csignal>

namespace platform {

inline constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The set of kEndingSignals.
sigset_t ending_signal_set();

// Installs `handler` for `sig` with every signal blocked while it runs (a
// handler is never cut into by another), and no SA_RESTART unless `flags`
// says so; the previous action goes to *old when given.
void set_handler(int sig, void (*handler)(int), int flags = 0, struct sigaction* old = nullptr);

// Installs `handler` (as set_handler does) for each of kEndingSignals that
// is not ignored: a signal the caller chose to ignore (nohup) stays ignored.
void handle_ending_signals(void (*handler)(int));

// Holds the ending signals back in the calling thread while it lives, for a
// scope that records something their handlers read. Started inside it, a
// thread inherits the mask: the stages of a reelcmd pipe are started so,
// and the ending signals are handled on the main thread only.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked();
  ~EndingSignalsBlocked();
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

}  // namespace platform
