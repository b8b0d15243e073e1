// What the unit tests of the import share: listings written in a few words,
// imported in memory into an empty schedule as of a fixed now in Berlin, and
// what came of them as one string.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "interchange/import.h"
#include "support/time_zone.h"

namespace support {

class ListingsFixture : public ::testing::Test {
 protected:
  // Now (an XMLTV time), and the dates taken from today on for `days`.
  void at(const char* now, long days);

  // The import of a whole listings file into an empty schedule.
  interchange::ImportResult import(const std::string& listings);

  // A programme (a stop only when one is given) on the channel `channel`.
  static std::string programme(const std::string& start, const std::string& stop,
                               const std::string& title, const std::string& category = "Movie",
                               const std::string& channel = "c.example");
  static std::string channel(const std::string& id, const std::string& display);

  // The lines, then the skipped programmes by reason:
  // "1224 800pm100HBOM|not a movie=1;".
  static std::string outcome(const interchange::ImportResult& r);

  InZone zone_{"Europe/Berlin"};
  interchange::ImportOptions options_;
};

}  // namespace support
