// Reads a schedule file line by line and cuts every line into its fields, as
// the report does: the figure to hold against `wc -l` on the same file.
#include <chrono>
#include <cstdio>
#include <string>

#include "model/record.h"
#include "platform/errors.h"
#include "store/files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  auto started = std::chrono::steady_clock::now();
  long lines = 0;
  double sum = 0;
  try {
    store::LineReader reader(argv[1]);
    std::string line;
    while (reader.next(line)) {
      model::RecordFields f = model::cut(line);
      sum += model::numeric_value(f.month) + model::numeric_value(f.day) +
             model::numeric_value(f.start_hour) + model::numeric_value(f.length_minutes) +
             static_cast<double>(f.title.size());
      ++lines;
    }
    reader.close();
  } catch (const platform::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%ld lines read and cut in %.3f s (checksum %.0f)\n", lines, seconds, sum);
  return 0;
}
