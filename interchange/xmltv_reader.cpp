#include "interchange/xmltv_reader.h"

#include <expat.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <span>

namespace interchange {

namespace {

constexpr int kBlock = 1 << 16;
// What hostile listings may cost is bounded: no text the import uses is kept
// beyond a few KiB (a title is cut to 32 characters anyway); a programme
// keeps at most so many titles and categories (the rest are passed over); no
// listings nest deeper than a few elements; and the parser must get on: a
// token still unfinished over this many bytes (expat scans it again at each
// block) stops the reading.
constexpr size_t kKeptText = 4096;
constexpr size_t kKeptRepeats = 64;
constexpr int kDeepest = 256;
constexpr long long kLongestToken = 1 << 20;

// Where character data goes while an element of interest is open.
enum class Capture { none, display_name, title, category, length };

struct Reader {
  XML_Parser parser = nullptr;
  XmltvHandler* handler = nullptr;
  int depth = 0;          // open elements
  int capture_depth = 0;  // depth of the element being captured
  Capture capture = Capture::none;
  bool in_channel = false;
  bool in_programme = false;
  std::string* target = nullptr;
  XmltvChannel channel;
  XmltvProgramme programme;
  // The encoding the declaration names when expat does not know it itself.
  std::string unknown_encoding;
  // Set by a handler to stop with an XMLTV error, with its position.
  std::string error;
  // What the XmltvHandler raised: no exception crosses expat's C frames; the
  // parser stops, and read_xmltv raises it again.
  std::exception_ptr failure;
  unsigned long error_line = 0, error_column = 0;
};

// Whether a name is `word`: compared byte by byte, its end included, in
// line (the handlers compare a few names for every element of the file).
template <size_t N>
bool is(const XML_Char* name, const char (&word)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (name[i] != word[i]) return false;
  return true;
}

template <size_t N>
const char* attribute(const XML_Char** atts, const char (&name)[N]) {
  for (; *atts != nullptr; atts += 2)
    if (is(atts[0], name)) return atts[1];
  return nullptr;
}

// An attribute's value, at most kKeptText bytes of it.
void assign(std::string& to, const char* value) {
  if (value != nullptr)
    to.assign(value, strnlen(value, kKeptText));
  else
    to.clear();
}

void XMLCALL on_text(void* data, const XML_Char* text, int length) {
  Reader& r = *static_cast<Reader*>(data);
  const size_t room = kKeptText - std::min(kKeptText, r.target->size());
  r.target->append(text, std::min(room, static_cast<size_t>(length)));
}

// Calls the XmltvHandler; what it raises stops the parser.
template <typename Call>
void hand_over(Reader& r, Call&& call) {
  try {
    call(*r.handler);
  } catch (...) {
    r.failure = std::current_exception();
    XML_StopParser(r.parser, XML_FALSE);
  }
}

// Stops the parser with an XMLTV error at the place it has reached.
void stop(Reader& r, std::string message) {
  r.error = std::move(message);
  r.error_line = XML_GetCurrentLineNumber(r.parser);
  r.error_column = XML_GetCurrentColumnNumber(r.parser) + 1;
  XML_StopParser(r.parser, XML_FALSE);
}

// Text is taken only inside the elements the import reads: the parser is
// given a text handler just while one is open, so it does no work for the
// descriptions and the blanks between elements.
void begin_capture(Reader& r, Capture what, std::string* target) {
  r.capture = what;
  r.capture_depth = r.depth;
  r.target = target;
  target->clear();
  XML_SetCharacterDataHandler(r.parser, on_text);
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** atts) {
  Reader& r = *static_cast<Reader*>(data);
  ++r.depth;
  if (r.depth == 1) {
    if (!is(name, "tv"))
      stop(r, std::string("not an XMLTV file: the root element is <") + name + ">, not <tv>");
    return;
  }
  if (r.depth > kDeepest) {
    stop(r, "elements nested deeper than " + std::to_string(kDeepest) + ": not XMLTV listings");
    return;
  }
  if (r.depth == 2) {
    if (is(name, "programme")) {
      XmltvProgramme& p = r.programme;
      r.in_programme = true;
      p.start.clear();
      p.stop.clear();
      p.channel.clear();
      p.has_stop = false;
      // One pass over the attributes: this runs for every programme.
      for (; *atts != nullptr; atts += 2) {
        const char* key = atts[0];
        if (is(key, "start")) {
          assign(p.start, atts[1]);
        } else if (is(key, "stop")) {
          assign(p.stop, atts[1]);
          p.has_stop = true;
        } else if (is(key, "channel")) {
          assign(p.channel, atts[1]);
        }
      }
      p.title_count = 0;
      p.category_count = 0;
      p.has_length = false;
    } else if (is(name, "channel")) {
      r.in_channel = true;
      assign(r.channel.id, attribute(atts, "id"));
      r.channel.display_name.clear();
      r.channel.has_display_name = false;
    }
    return;
  }
  if (r.depth != 3) return;
  if (r.in_programme) {
    XmltvProgramme& p = r.programme;
    if (is(name, "title") && p.title_count < kKeptRepeats) {
      if (p.title_count == p.titles.size()) p.titles.emplace_back();
      XmltvTitle& t = p.titles[p.title_count++];
      assign(t.lang, attribute(atts, "lang"));
      begin_capture(r, Capture::title, &t.text);
    } else if (is(name, "category") && p.category_count < kKeptRepeats) {
      if (p.category_count == p.categories.size()) p.categories.emplace_back();
      begin_capture(r, Capture::category, &p.categories[p.category_count++]);
    } else if (is(name, "length") && !p.has_length) {
      p.has_length = true;
      assign(p.length_units, attribute(atts, "units"));
      begin_capture(r, Capture::length, &p.length);
    }
  } else if (r.in_channel && !r.channel.has_display_name && is(name, "display-name")) {
    r.channel.has_display_name = true;
    begin_capture(r, Capture::display_name, &r.channel.display_name);
  }
}

void XMLCALL on_end(void* data, const XML_Char*) {
  Reader& r = *static_cast<Reader*>(data);
  if (r.capture != Capture::none && r.depth == r.capture_depth) {
    r.capture = Capture::none;
    r.target = nullptr;
    XML_SetCharacterDataHandler(r.parser, nullptr);
  } else if (r.depth == 2) {
    if (r.in_programme) {
      r.in_programme = false;
      hand_over(r, [&](XmltvHandler& h) { h.programme(r.programme); });
    } else if (r.in_channel) {
      r.in_channel = false;
      hand_over(r, [&](XmltvHandler& h) { h.channel(r.channel); });
    }
  }
  --r.depth;
}

// The code points of the 256 bytes of a single-byte encoding, by the C
// library's iconv (-1 for a byte the encoding leaves undefined); false for an
// encoding iconv does not know, one with characters of more than one byte,
// or one that expat cannot read (the ASCII characters of XML markup must be
// their own bytes, every character within U+FFFF).
bool single_byte_map(const char* name, int (&map)[256]) {
  const iconv_t cd = iconv_open("UTF-32LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  bool readable = true;
  for (int b = 0; b < 256 && readable; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[8];
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    size_t in_left = 1, out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t done = iconv(cd, &in_at, &in_left, &out_at, &out_left);
    const size_t produced = sizeof out - out_left;
    if (done == static_cast<size_t>(-1) && errno == EILSEQ) {
      map[b] = -1;
    } else if (done != static_cast<size_t>(-1) && produced == 4) {
      const long cp = out[0] | out[1] << 8 | out[2] << 16 | static_cast<long>(out[3]) << 24;
      map[b] = cp <= 0xFFFF ? static_cast<int>(cp) : -1;
      readable = cp <= 0xFFFF;
    } else {
      readable = false;  // the start of a longer character, or more than one
    }
  }
  iconv_close(cd);
  if (!readable) return false;
  // What expat asks of an encoding it is given.
  for (int b = 0; b < 128; ++b) {
    if (std::string_view("$@\\^`{}~").find(static_cast<char>(b)) != std::string_view::npos)
      continue;
    if (map[b] != b) return false;
  }
  return true;
}

// Encodings that expat does not know itself (it knows UTF-8, UTF-16,
// ISO-8859-1 and US-ASCII): every single-byte one of iconv.
int XMLCALL on_unknown_encoding(void* data, const XML_Char* name, XML_Encoding* info) {
  Reader& r = *static_cast<Reader*>(data);
  r.unknown_encoding = name;
  if (!single_byte_map(name, info->map)) return XML_STATUS_ERROR;
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

// An entity the parser passes over: one the document uses without declaring
// it (&eacute; under a DOCTYPE whose DTD it does not read), or an external
// one, which is never opened.
void XMLCALL on_skipped_entity(void* data, const XML_Char* name, int parameter) {
  if (parameter != 0) return;
  Reader& r = *static_cast<Reader*>(data);
  hand_over(r, [&](XmltvHandler& h) { h.skipped_entity(std::string("&") + name + ";"); });
}

int XMLCALL on_external_entity(XML_Parser parser, const XML_Char* context, const XML_Char*,
                               const XML_Char*, const XML_Char*) {
  Reader& r = *static_cast<Reader*>(XML_GetUserData(parser));
  // The context ends with the name of the entity (open entities are parted
  // by form feeds).
  std::string_view name = context != nullptr ? context : "";
  if (const size_t cut = name.rfind('\f'); cut != std::string_view::npos)
    name.remove_prefix(cut + 1);
  hand_over(r, [&](XmltvHandler& h) {
    h.skipped_entity("&" + std::string(name) + "; (external, not opened)");
  });
  return XML_STATUS_OK;
}

class Parser {
 public:
  Parser() : parser_(XML_ParserCreate(nullptr)) {  // the declared encoding, else UTF-8
    if (parser_ == nullptr) throw std::bad_alloc();
  }
  ~Parser() { XML_ParserFree(parser_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  XML_Parser get() const { return parser_; }

 private:
  XML_Parser parser_;
};

}  // namespace

void read_xmltv(ByteSource& source, XmltvHandler& handler) {
  Parser parser;
  Reader reader;
  reader.parser = parser.get();
  reader.handler = &handler;
  XML_SetUserData(parser.get(), &reader);
  XML_SetElementHandler(parser.get(), on_start, on_end);
  XML_SetUnknownEncodingHandler(parser.get(), on_unknown_encoding, &reader);
  XML_SetSkippedEntityHandler(parser.get(), on_skipped_entity);
  XML_SetExternalEntityRefHandler(parser.get(), on_external_entity);

  auto position_error = [&](const std::string& message) {
    return XmltvError(message, XML_GetCurrentLineNumber(parser.get()),
                      XML_GetCurrentColumnNumber(parser.get()) + 1);
  };
  long long fed = 0;
  for (;;) {
    void* buffer = XML_GetBuffer(parser.get(), kBlock);
    if (buffer == nullptr) throw std::bad_alloc();
    const size_t got = source.read(std::span<char>(static_cast<char*>(buffer), kBlock));
    fed += static_cast<long long>(got);
    if (XML_ParseBuffer(parser.get(), static_cast<int>(got), got == 0) != XML_STATUS_OK) {
      if (reader.failure) std::rethrow_exception(reader.failure);
      if (!reader.error.empty())
        throw XmltvError(reader.error, reader.error_line, reader.error_column);
      if (XML_GetErrorCode(parser.get()) == XML_ERROR_UNKNOWN_ENCODING)
        throw position_error("unsupported encoding " + reader.unknown_encoding);
      throw position_error(std::string("not well-formed XML: ") +
                           XML_ErrorString(XML_GetErrorCode(parser.get())));
    }
    if (got == 0) break;
    // After a block the parser stands at the start of the token it has not
    // finished: so far behind what it was given, the token is too long.
    if (fed - XML_GetCurrentByteIndex(parser.get()) > kLongestToken)
      throw position_error("a token longer than 1 MiB: not XMLTV listings");
  }
  if (reader.depth != 0) throw position_error("not well-formed XML: the document is not complete");
}

}  // namespace interchange
