/*
 * Writes small XMLTV listings as text and runs them through interchange::prepare_import in memory.
 * A test calls at first, since import uses the options set there, then builds its listings from
 * the string helpers, imports them and compares the outcome string.
 */
#include "support/listings_fixture.h"

#include "interchange/byte_source.h"
#include "interchange/programme_mapping.h"
#include "interchange/xmltv_time.h"

namespace support {

void ListingsFixture::at(const char* now, long days) {
  options_.now = *interchange::parse_xmltv_time(now);
  options_.today = {};
  // Counted from the local day of now, so now must be set first.
  options_.from_day = interchange::local_day(options_.now);
  options_.to_day = options_.from_day + days;
}

interchange::ImportResult ListingsFixture::import(const std::string& listings) {
  interchange::MemorySource source(listings);
  return interchange::prepare_import(source, options_);
}

// Texts go in unescaped, so a caller writes any XML entity itself. An empty stop leaves the
// attribute out rather than empty.
std::string ListingsFixture::programme(const std::string& start, const std::string& stop,
                                       const std::string& title, const std::string& category,
                                       const std::string& channel) {
  std::string p = "<programme start=\"" + start + "\"";
  if (!stop.empty()) p += " stop=\"" + stop + "\"";
  return p + " channel=\"" + channel + "\"><title>" + title + "</title><category>" + category +
         "</category></programme>\n";
}

std::string ListingsFixture::channel(const std::string& id, const std::string& display) {
  return "<channel id=\"" + id + "\"><display-name>" + display + "</display-name></channel>\n";
}

std::string ListingsFixture::outcome(const interchange::ImportResult& r) {
  std::string out;
  for (const std::string& line : r.lines()) out += line + "|";
  for (const auto& [reason, count] : r.skipped) out += reason + "=" + std::to_string(count) + ";";
  return out;
}

}  // namespace support
