#include "store/file_work.h"

#include <csignal>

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

}  // namespace store
