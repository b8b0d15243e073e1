/*
 * Streams listings to a sink line by line, building the variable lines in text_, which is
 * overwritten each time. The constructor opens the root element, so channels, programmes and
 * finish() must follow in that order.
 */
#include "interchange/xmltv_writer.h"

#include "charset/cp437.h"
#include "interchange/text.h"
#include "interchange/xmltv_time.h"

namespace interchange {

XmltvWriter::XmltvWriter(platform::Sink& out) : out_(out) {
  out_.write_line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  out_.write_line("<!DOCTYPE tv SYSTEM \"xmltv.dtd\">");
  out_.write_line("<tv generator-info-name=\"reelregs\">");
}

void XmltvWriter::channel(std::string_view record_channel) {
  text_ = "  <channel id=\"";
  text_ += channel_id(record_channel);
  text_ += "\">";
  out_.write_line(text_);
  text_ = "    <display-name>";
  append_xml_escaped(text_, cp437::text_to_utf8(trim_blanks(record_channel)));
  text_ += "</display-name>";
  out_.write_line(text_);
  out_.write_line("  </channel>");
}

void XmltvWriter::programme(std::string_view record_channel, std::string_view title, time_t start,
                            time_t end, int minutes) {
  // Each time carries its own offset, so a showing across a clock change keeps its length:
  // 20260329013000 +0100 to 20260329043000 +0200 is two hours.
  text_ = "  <programme start=\"";
  text_ += format_xmltv_time(start);
  text_ += "\" stop=\"";
  text_ += format_xmltv_time(end);
  text_ += "\" channel=\"";
  // The same channel_id() call as in channel(), so the reference matches the declared id.
  text_ += channel_id(record_channel);
  text_ += "\">";
  out_.write_line(text_);
  text_ = "    <title>";
  append_xml_escaped(text_, cp437::text_to_utf8(title));
  text_ += "</title>";
  out_.write_line(text_);
  out_.write_line("    <category>Movie</category>");
  text_ = "    <length units=\"minutes\">";
  text_ += std::to_string(minutes);
  text_ += "</length>";
  out_.write_line(text_);
  out_.write_line("  </programme>");
}

// No destructor writes this tag; without the call the XML stays incomplete.
void XmltvWriter::finish() { out_.write_line("</tv>"); }

}  // namespace interchange
