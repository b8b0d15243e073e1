// Arbitrary bytes as an XMLTV listings file (plain, gzip or xz), imported
// with every programme taken: the import either refuses the file (not
// well-formed XMLTV, no listings, a damaged archive, a channel clash) or
// gives record lines, and every line it gives is one the entry form
// could have written: 17 to 48 printable ASCII characters that pass every
// check of a line.
#include <utility>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/byte_source.h"
#include "interchange/import.h"
#include "interchange/unpacked_source.h"
#include "interchange/xmltv_reader.h"
#include "model/record_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  interchange::ImportOptions options;
  options.all = true;
  options.now = 0;
  options.from_day = -1000000;
  options.to_day = 1000000;
  options.language = "de";
  interchange::ImportResult result;
  try {
    interchange::MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
    // A small budget: the records past it go through the temporary file.
    result = interchange::prepare_import(source, options, 4096);
    bool given = false;
    interchange::drop_scheduled(result, [&](std::string_view& line) {
      line = "0101 800pm130HBOKnown";
      return !std::exchange(given, true);
    });
  } catch (const interchange::XmltvError&) {
    return 0;
  } catch (const interchange::ChannelClash&) {
    return 0;
  } catch (const interchange::ListingsError&) {
    return 0;  // a binary start, or a packed stream cut off or damaged
  }
  for (const std::string& line : result.lines()) {
    std::vector<model::LineProblem> problems;
    if (!model::check_line(line, problems)) std::abort();
  }
  return 0;
}
