// A streaming reader of XMLTV listings on expat: the file is parsed in
// blocks, and each <channel> and <programme> is handed over as soon as it
// ends, so memory stays flat however large the file, and bounded whatever
// the file holds (xmltv_reader.cpp says how).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "interchange/byte_source.h"

namespace interchange {

struct XmltvChannel {
  std::string id;
  std::string display_name;  // the first one; empty when there is none
  bool has_display_name = false;
};

struct XmltvTitle {
  std::string lang;
  std::string text;
};

// The parts of a <programme> that the import reads. The vectors are reused
// from one programme to the next; only the first `*_count` entries count.
struct XmltvProgramme {
  std::string start, stop, channel;
  bool has_stop = false;
  std::vector<XmltvTitle> titles;
  size_t title_count = 0;
  std::vector<std::string> categories;
  size_t category_count = 0;
  std::string length, length_units;
  bool has_length = false;
};

class XmltvHandler {
 public:
  virtual ~XmltvHandler() = default;
  virtual void channel(const XmltvChannel& channel) = 0;
  virtual void programme(const XmltvProgramme& programme) = 0;
  // An entity the parser passed over, as "&name;" (an external one with
  // " (external, not opened)" after it): its text is missing.
  virtual void skipped_entity(const std::string& name) { static_cast<void>(name); }
};

// A file that is not well-formed XML, or not XMLTV (its root is not <tv>):
// the message with the line and column (from 1) where the parser stopped.
class XmltvError : public std::runtime_error {
 public:
  XmltvError(const std::string& message, unsigned long line, unsigned long column)
      : std::runtime_error(message), line_(line), column_(column) {}
  unsigned long line() const { return line_; }
  unsigned long column() const { return column_; }

 private:
  unsigned long line_, column_;
};

// Reads listings from `source` to their end. Raises XmltvError for a
// malformed file, and what the source raises when it cannot be read.
void read_xmltv(ByteSource& source, XmltvHandler& handler);

}  // namespace interchange
