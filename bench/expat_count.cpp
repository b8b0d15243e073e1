// The floor of the import: a bare expat parse of a listings file that only
// counts its <programme> elements, with the same block size as the import.
#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {
void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char**) {
  if (std::strcmp(name, "programme") == 0) ++*static_cast<long*>(data);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: expat_count LISTINGS.xml\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 2;
  }
  XML_Parser parser = XML_ParserCreate("UTF-8");
  long programmes = 0;
  XML_SetUserData(parser, &programmes);
  XML_SetStartElementHandler(parser, on_start);
  for (;;) {
    void* buffer = XML_GetBuffer(parser, 1 << 16);
    const ssize_t got = ::read(fd, buffer, 1 << 16);
    if (got < 0 || XML_ParseBuffer(parser, static_cast<int>(got), got == 0) != XML_STATUS_OK) {
      std::fprintf(stderr, "%s: line %lu: %s\n", argv[1], XML_GetCurrentLineNumber(parser),
                   XML_ErrorString(XML_GetErrorCode(parser)));
      return 2;
    }
    if (got == 0) break;
  }
  std::printf("%ld programmes\n", programmes);
  XML_ParserFree(parser);
  ::close(fd);
  return 0;
}
