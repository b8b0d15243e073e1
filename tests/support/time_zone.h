// A test's time zone: TZ set to a zone for the life of the object, the one
// before put back after (unset when it was unset).
#pragma once

#include <string>

namespace support {

class InZone {
 public:
  explicit InZone(const char* zone);
  ~InZone();
  InZone(const InZone&) = delete;
  InZone& operator=(const InZone&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};

}  // namespace support
