// An XMLTV listings file of the schedule: <tv>, one <channel> per channel,
// one <programme> per showing, UTF-8.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "platform/sink.h"

namespace interchange {

class XmltvWriter {
 public:
  // Writes the XML declaration, the document type and the opening <tv>.
  explicit XmltvWriter(platform::Sink& out);

  // A channel as the record holds it (three characters, blank-padded). Every
  // channel a programme names is written once, before the programmes.
  void channel(std::string_view record_channel);
  // A showing: the record's channel and title (CP437 bytes), its start and
  // end, its playing time in minutes.
  void programme(std::string_view record_channel, std::string_view title, time_t start, time_t end,
                 int minutes);
  // The closing </tv>.
  void finish();

 private:
  platform::Sink& out_;
  std::string text_;
};

}  // namespace interchange
