// Arbitrary schedule file bytes purged as of a day taken from the input:
// the new schedule file holds exactly the lines the purge's rule keeps (as the
// reader gives them: LF ends a line, a CR right before it or at the end of the
// content is not part of it, a byte 26 ends the content), each ended by CR LF, in their order, and
// then everything from the first byte 26 on, unchanged; OLD.DAT is gone.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz/scratch_dir.h"
#include "model/calendar.h"
#include "model/purge_rule.h"
#include "schedule/purge.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::string expected_purge(std::string_view bytes, const model::PurgeRule& rule) {
  std::string tail;
  if (const size_t mark = bytes.find('\x1a'); mark != std::string_view::npos) {
    tail = bytes.substr(mark);
    bytes = bytes.substr(0, mark);
  }
  std::string out;
  while (!bytes.empty()) {
    const size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    // A CR before the LF, or one that ends the content, is no part of it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (rule.keeps(line)) {
      out += line;
      out += "\r\n";
    }
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
  }
  return out + tail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes are today, a day of 2026 to 2029 (leap days and
  // year ends among them); the rest is the file.
  const long day = (data[0] << 8 | data[1]) % (4 * 366);
  const model::CivilDate today = model::civil_from_days(model::days_from_civil({2026, 1, 1}) + day);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  static const bool entered = fuzz::enter_scratch_dir("reel-purge-fuzz-");
  check(entered);
  {
    std::ofstream f("SCHEDULE.DAT", std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  schedule::purge_files("SCHEDULE.DAT", "OLD.DAT", today);
  std::ifstream f("SCHEDULE.DAT", std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  check(got == expected_purge(bytes, model::PurgeRule(today)));
  check(!std::filesystem::exists("OLD.DAT"));
  return 0;
}
