#include "report/schedule_report.h"

#include <charconv>

#include "schedule/record.h"

namespace report {

namespace {

constexpr std::string_view kRule =
    "---------------------------------------------------------------------------";
static_assert(kRule.size() == 75);

constexpr std::string_view kHeaderStart = "       * * * * *  REEL Register SCHEDULE FOR ";
constexpr std::string_view kHeaderEnd = "  * * * * *";
constexpr std::string_view kHeading = "* * *  ";
constexpr std::string_view kTitle = "Title -----> ";
constexpr std::string_view kLength = "Length ----> ";
constexpr std::string_view kChannel = "Channel ---> ";
constexpr std::string_view kShowtime = "Showtime --> ";

// Field values: hand-edited fields hold at most two digits, so they fit an int.
int number(std::string_view text) { return static_cast<int>(schedule::numeric_value(text)); }

void append_number(std::string& out, int n) {
  char digits[16];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  (void)ec;
  out.append(digits, end);
}

}  // namespace

EndTime end_time(int hour, int minutes, std::string_view half, int length_hours,
                 int length_minutes) {
  EndTime end;
  end.hour = hour;
  end.minutes = minutes + length_minutes;
  if (end.minutes >= 60) {
    end.minutes -= 60;
    end.hour += 1;
  }
  end.hour += length_hours;
  // A showing that runs past 12 o'clock ends in the other half of the day; a
  // start in hour 12 lies at the beginning of its half and never does.
  if (hour == 12 || end.hour < 12) {
    end.half = half;
  } else {
    end.half = half == "am" ? "pm" : "am";
  }
  if (end.hour > 12) end.hour -= 12;
  return end;
}

std::string_view rule_line() { return kRule; }

void write_report(LineSource& source, LineSink& sink, const schedule::Dates& dates,
                  std::string_view date_text) {
  std::string out;
  out.reserve(128);

  sink.write_line(kRule);
  out.assign(kHeaderStart).append(date_text).append(kHeaderEnd);
  sink.write_line(out);
  sink.write_line(kRule);
  sink.write_line(" ");
  sink.write_line(" ");
  sink.write_line(kRule);

  bool any = false;
  int last_month = 0;
  int last_day = 0;
  std::string line;
  while (source.next(line)) {
    const schedule::RecordFields f = schedule::cut(line);
    const int month = number(f.month);
    const int day = number(f.day);
    const EndTime end = end_time(number(f.start_hour), number(f.start_minutes), f.half,
                                 number(f.length_hours), number(f.length_minutes));

    if (!any || month != last_month || day != last_day) {
      out.assign(kHeading).append(dates.month_name(month)).append(" ").append(f.day);
      sink.write_line(out);
      sink.write_line(kRule);
      any = true;
      last_month = month;
      last_day = day;
    }

    out.assign(kTitle).append(f.title);
    sink.write_line(out);
    out.assign(kLength).append(f.length_hours).append(":").append(f.length_minutes);
    sink.write_line(out);
    out.assign(kChannel).append(f.channel);
    sink.write_line(out);
    out.assign(kShowtime)
        .append(f.start_hour)
        .append(":")
        .append(f.start_minutes)
        .append(f.half)
        .append(" to ");
    append_number(out, end.hour);
    out += ':';
    if (end.minutes >= 0 && end.minutes < 10) out += '0';
    append_number(out, end.minutes);
    out.append(end.half);
    sink.write_line(out);
    sink.write_line(kRule);
  }
}

}  // namespace report
