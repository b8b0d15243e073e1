#include "store/file_work.h"

#include <csignal>

#include "platform/ending_signals.h"

namespace store {
namespace {

volatile sig_atomic_t g_depth = 0;
volatile sig_atomic_t g_held = 0;

}  // namespace

FileWork::FileWork() { g_depth = g_depth + 1; }

FileWork::~FileWork() {
  g_depth = g_depth - 1;
  if (g_depth == 0 && g_held != 0) {
    const int sig = g_held;
    g_held = 0;
    // The handler now finds no work under way and ends the program.
    ::raise(sig);
  }
}

bool in_file_work() { return g_depth > 0; }

void hold_signal(int sig) { g_held = sig; }

namespace {

void on_ending_signal(int sig) {
  if (in_file_work()) {
    hold_signal(sig);
    return;
  }
  ::signal(sig, SIG_DFL);
  // Delivered once this handler returns (the signal is blocked until then).
  ::raise(sig);
}

}  // namespace

void defer_ending_signals() { platform::handle_ending_signals(on_ending_signal); }

}  // namespace store
