// Purges a schedule file in the current directory as the purge screen does
// (rename to OLD.DAT, kept lines through a new file, sync, rename, delete),
// as of MMDD of 2026 (or of YEAR).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "schedule/purge.h"

int main(int argc, char** argv) {
  if ((argc != 2 && argc != 3) || std::strlen(argv[1]) != 4) {
    std::fprintf(stderr, "usage: %s MMDD [YEAR] (run where SCHEDULE.DAT is)\n", argv[0]);
    return 2;
  }
  const int key = std::atoi(argv[1]);
  const model::CivilDate today{argc == 3 ? std::atoi(argv[2]) : 2026, key / 100, key % 100};
  auto started = std::chrono::steady_clock::now();
  try {
    schedule::purge_files("SCHEDULE.DAT", "OLD.DAT", today);
  } catch (const platform::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("purged as of %s in %.3f s\n", argv[1], seconds);
  return 0;
}
