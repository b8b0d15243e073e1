// libFuzzer target for the command-line parser. fuzz/run.sh builds and runs
// it with the others; alone:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     fuzz/command_line_fuzz.cpp interpreter/command_line.cpp -o command_line_fuzz
//   ./command_line_fuzz -max_total_time=30 fuzz/corpus/command_line
// Besides not crashing: every stage has a name, no word holds a character
// that ends words, and a parsed line written back out parses to the same
// stages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "interpreter/command_line.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool has_any(const std::string& s, std::string_view chars) {
  return s.find_first_of(chars) != std::string::npos;
}

std::string write_back(const interpreter::CommandLine& parsed) {
  std::string line;
  for (size_t i = 0; i < parsed.stages.size(); ++i) {
    const auto& st = parsed.stages[i];
    if (i > 0) line += " | ";
    line += st.name;
    for (const auto& a : st.args) line += " " + a;
    if (st.input) line += " <" + *st.input;
    if (st.output) line += (st.append ? " >>" : " >") + *st.output;
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  interpreter::CommandLine parsed = interpreter::parse(line);
  if (!parsed.ok()) {
    check(parsed.stages.empty());
    return 0;
  }
  for (const auto& st : parsed.stages) {
    check(!st.name.empty());
    check(!has_any(st.name, " \t<>|"));
    check(st.name.find('/', 1) == std::string::npos);
    for (const auto& a : st.args) {
      check(!a.empty() && !has_any(a, " \t<>|"));
      if (a[0] == '/') check(a.find('/', 1) == std::string::npos);
    }
    for (const auto* r : {&st.input, &st.output}) {
      if (*r) check(!(*r)->empty() && !has_any(**r, " \t<>|/"));
    }
    if (!st.output) check(!st.append);
  }
  interpreter::CommandLine again = interpreter::parse(write_back(parsed));
  check(again.ok());
  check(again.stages == parsed.stages);
  return 0;
}
