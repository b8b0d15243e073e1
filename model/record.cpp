#include "model/record.h"

namespace model {

double numeric_value(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double value = 0;
  bool any = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    any = true;
    ++i;
  }
  return any ? value : 0;
}

std::string two_digits(int n) {
  std::string s = std::to_string(n < 0 ? -n : n);
  return s.size() < 2 ? "0" + s : s;
}

std::string hour_text(int n) {
  std::string s = std::to_string(n < 0 ? -n : n);
  return s.size() < 2 ? " " + s : s;
}

std::string compose(const RecordValues& v) {
  std::string line;
  line.reserve(48);
  line += two_digits(v.month);
  line += two_digits(v.day);
  line += hour_text(v.start_hour);
  line += two_digits(v.start_minutes);
  line += v.half;
  line += std::to_string(v.length_hours);
  line += two_digits(v.length_minutes);
  std::string channel = v.channel.substr(0, 3);
  channel.resize(3, ' ');
  line += channel;
  line += v.title;
  return line;
}

std::string_view date_key(std::string_view line) { return line.substr(0, 4); }

}  // namespace model
