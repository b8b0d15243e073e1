// Where the exporters put their output: one text line at a time, the sink
// adding the line end (CR LF).
#pragma once

#include <string_view>

namespace interchange {

class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void line(std::string_view text) = 0;
};

}  // namespace interchange
