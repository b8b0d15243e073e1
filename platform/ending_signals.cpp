/*
 * Installs handlers for the ending signals, or blocks them per thread, from one shared list.
 */
#include "platform/ending_signals.h"

namespace platform {

sigset_t ending_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  return set;
}

void set_handler(int sig, void (*handler)(int), int flags, struct sigaction* old) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, old);
}

void handle_ending_signals(void (*handler)(int)) {
  for (int sig : kEndingSignals) {
    // With a null new action, sigaction only reports the current one.
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler != SIG_IGN) set_handler(sig, handler);
  }
}

EndingSignalsBlocked::EndingSignalsBlocked() {
  const sigset_t set = ending_signal_set();
  ::pthread_sigmask(SIG_BLOCK, &set, &old_);
}

// Restoring the saved mask, not unblocking, lets scopes nest: an inner one's end leaves the
// signals blocked.
EndingSignalsBlocked::~EndingSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace platform
