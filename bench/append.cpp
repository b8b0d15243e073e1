// Appends records one at a time to a schedule file, as the entry form does
// with each confirmed entry (store::append_line: on disk before it returns),
// and times each append: the first of the session, which reads the file to
// find where its content ends, and the ones after it, which start where the
// previous one left the file.
//
//   append FILE COUNT [unlocked]
//                       prints the first append's wall and CPU time and the
//                       median and range of the others'. The schedule's lock
//                       is held as the program holds it (each append then
//                       keeps its roll-back record in the lock file), unless
//                       "unlocked" is given.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "store/append.h"
#include "store/instance_lock.h"

namespace {

double cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s FILE COUNT [unlocked]\n", argv[0]);
    return 2;
  }
  const std::string file = argv[1];
  const int count = std::atoi(argv[2]);
  std::optional<store::InstanceLock> lock;
  if (argc == 3) lock = store::InstanceLock::take(file, nullptr, "bench/append");
  std::vector<double> walls, cpus;
  try {
    for (int i = 0; i < count; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const double cpu = cpu_seconds();
      store::append_line(file, "0605 830pm159HBOAppended " + std::to_string(i));
      cpus.push_back(cpu_seconds() - cpu);
      walls.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  } catch (const platform::Error& e) {
    std::fprintf(stderr, "append: %s\n", e.what());
    return 1;
  }
  if (walls.size() < 2) return 0;
  std::vector<double> later(walls.begin() + 1, walls.end());
  std::vector<double> later_cpu(cpus.begin() + 1, cpus.end());
  std::sort(later.begin(), later.end());
  std::sort(later_cpu.begin(), later_cpu.end());
  std::printf("first %.2f ms (CPU %.2f ms); after it, median %.2f ms (%.2f-%.2f), CPU %.3f ms\n",
              walls[0] * 1e3, cpus[0] * 1e3, later[later.size() / 2] * 1e3, later.front() * 1e3,
              later.back() * 1e3, later_cpu[later_cpu.size() / 2] * 1e3);
  return 0;
}
