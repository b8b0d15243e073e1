// Purges a schedule file in the current directory as the purge screen does
// (rename to OLD.DAT, kept lines through a new file, sync, rename, delete).
#include <chrono>
#include <cstdio>

#include "platform/errors.h"
#include "schedule/purge.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MMDD (run where SCHEDULE.DAT is)\n", argv[0]);
    return 2;
  }
  auto started = std::chrono::steady_clock::now();
  try {
    schedule::purge_files("SCHEDULE.DAT", "OLD.DAT", argv[1]);
  } catch (const platform::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("purged as of %s in %.3f s\n", argv[1], seconds);
  return 0;
}
