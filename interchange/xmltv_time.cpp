#include "interchange/xmltv_time.h"

#include "charset/ascii.h"
#include "model/calendar.h"

namespace interchange {

namespace {

using ascii::is_digit;

int number(std::string_view s, size_t from, size_t width) {
  int n = 0;
  for (size_t i = from; i < from + width; ++i) n = n * 10 + (s[i] - '0');
  return n;
}

}  // namespace

std::optional<time_t> parse_xmltv_time(std::string_view text) {
  size_t digits = 0;
  while (digits < text.size() && is_digit(text[digits])) ++digits;
  if (digits < 8 || digits > 14 || digits % 2 != 0) return std::nullopt;
  const int year = number(text, 0, 4);
  const int month = number(text, 4, 2);
  const int day = number(text, 6, 2);
  const int hour = digits >= 10 ? number(text, 8, 2) : 0;
  const int minute = digits >= 12 ? number(text, 10, 2) : 0;
  const int second = digits >= 14 ? number(text, 12, 2) : 0;
  if (!model::is_valid_date({year, month, day}) || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;

  std::string_view zone = text.substr(digits);
  while (!zone.empty() && zone.front() == ' ') zone.remove_prefix(1);
  while (!zone.empty() && zone.back() == ' ') zone.remove_suffix(1);
  long offset = 0;  // seconds east of UTC
  if (zone.empty() || zone == "UTC" || zone == "GMT" || zone == "Z") {
    offset = 0;
  } else if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-') && is_digit(zone[1]) &&
             is_digit(zone[2]) && is_digit(zone[3]) && is_digit(zone[4])) {
    const int hh = number(zone, 1, 2);
    const int mm = number(zone, 3, 2);
    if (hh > 23 || mm > 59) return std::nullopt;
    offset = (hh * 60L + mm) * 60L * (zone[0] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  const long days = model::days_from_civil(model::CivilDate{year, month, day});
  return static_cast<time_t>(days * 86400L + hour * 3600L + minute * 60L + second - offset);
}

namespace {
// Writes n as `width` digits at out, leading zeros included.
char* put_digits(char* out, long n, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  return out + width;
}
}  // namespace

std::string format_xmltv_time(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  long offset = local.tm_gmtoff / 60;
  const char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char text[20];
  char* p = put_digits(text, local.tm_year + 1900L, 4);
  p = put_digits(p, local.tm_mon + 1, 2);
  p = put_digits(p, local.tm_mday, 2);
  p = put_digits(p, local.tm_hour, 2);
  p = put_digits(p, local.tm_min, 2);
  p = put_digits(p, local.tm_sec, 2);
  *p++ = ' ';
  *p++ = sign;
  p = put_digits(p, offset / 60 % 100, 2);
  p = put_digits(p, offset % 60, 2);
  return std::string(text, static_cast<size_t>(p - text));
}

}  // namespace interchange
