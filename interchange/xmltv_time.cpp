#include "interchange/xmltv_time.h"

#include <algorithm>
#include <iterator>

#include "charset/ascii.h"
#include "model/calendar.h"

namespace interchange {

namespace {

using ascii::is_digit;

struct ZoneName {
  std::string_view name;
  int minutes;  // east of UTC
};

// The zone names that XMLTV's own tools read (tv_sort, tv_validate_file and
// the grabbers parse times with Perl's Date::Manip): its abbreviations of up
// to four letters that it takes on a date of 2026, and its military letters,
// each with the offset Date::Manip gives it (for a name used by more than one
// zone, the offset of the first zone Date::Manip lists it under: CST is
// Chicago's, PST Los Angeles'). In alphabetical order, for the search.
constexpr ZoneName kZoneNames[] = {
    {"A", -60},     {"ACDT", 630},  {"ACST", 570}, {"ADT", -180}, {"AEDT", 660}, {"AEST", 600},
    {"AKDT", -480}, {"AKST", -540}, {"AST", -240}, {"AWST", 480}, {"B", -120},   {"BST", 60},
    {"C", -180},    {"CAT", 120},   {"CDT", -300}, {"CEST", 120}, {"CET", 60},   {"CHST", 600},
    {"CST", -360},  {"D", -240},    {"E", -300},   {"EAT", 180},  {"EDT", -240}, {"EEST", 180},
    {"EET", 120},   {"EST", -300},  {"F", -360},   {"G", -420},   {"GMT", 0},    {"H", -480},
    {"HDT", -540},  {"HKT", 480},   {"HST", -600}, {"I", -540},   {"IDT", 180},  {"IST", 330},
    {"JST", 540},   {"K", -600},    {"KST", 540},  {"L", -660},   {"M", -720},   {"MDT", -360},
    {"MEST", 120},  {"MET", 60},    {"MSK", 180},  {"MST", -420}, {"N", 60},     {"NDT", -150},
    {"NST", -210},  {"NZDT", 780},  {"NZST", 720}, {"O", 120},    {"P", 180},    {"PDT", -420},
    {"PKT", 300},   {"PST", -480},  {"Q", 240},    {"R", 300},    {"S", 360},    {"SAST", 120},
    {"SST", -660},  {"T", 420},     {"U", 480},    {"UT", 0},     {"UTC", 0},    {"V", 540},
    {"W", 600},     {"WAT", 60},    {"WEST", 60},  {"WET", 0},    {"WIB", 420},  {"WIT", 540},
    {"WITA", 480},  {"X", 660},     {"Y", 720},    {"Z", 0}};

// The offset of a zone name in any case, or nothing.
std::optional<int> zone_minutes(std::string_view zone) {
  if (zone.size() > 4) return std::nullopt;
  char upper[4];
  for (size_t i = 0; i < zone.size(); ++i) {
    if (!ascii::is_alpha(zone[i])) return std::nullopt;
    upper[i] = ascii::to_upper(zone[i]);
  }
  const std::string_view key(upper, zone.size());
  const auto* it =
      std::lower_bound(std::begin(kZoneNames), std::end(kZoneNames), key,
                       [](const ZoneName& z, std::string_view k) { return z.name < k; });
  if (it == std::end(kZoneNames) || it->name != key) return std::nullopt;
  return it->minutes;
}

int number(std::string_view s, size_t from, size_t width) {
  int n = 0;
  for (size_t i = from; i < from + width; ++i) n = n * 10 + (s[i] - '0');
  return n;
}

}  // namespace

std::optional<time_t> parse_xmltv_time(std::string_view text, std::string* unknown_zone) {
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
  if (zone.empty()) {
    offset = 0;
  } else if (const std::optional<int> minutes = zone_minutes(zone)) {
    offset = *minutes * 60L;
  } else if (std::all_of(zone.begin(), zone.end(), [](char c) { return ascii::is_alpha(c); })) {
    if (unknown_zone != nullptr) unknown_zone->assign(zone);
    return std::nullopt;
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
