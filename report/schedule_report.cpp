#include "report/schedule_report.h"

#include <charconv>
#include <cstring>

#include "model/record.h"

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
int number(std::string_view text) { return static_cast<int>(model::numeric_value(text)); }

// A line of bounded length built in place: every part of it except the
// title is cut to at most three characters or is a fixed text.
class Text {
 public:
  void clear() { size_ = 0; }
  Text& add(std::string_view s) {
    const size_t n = s.size() < sizeof data_ - size_ ? s.size() : sizeof data_ - size_;
    if (n != 0) std::memcpy(data_ + size_, s.data(), n);
    size_ += n;
    return *this;
  }
  Text& add_number(int n) {
    auto [end, ec] = std::to_chars(data_ + size_, data_ + sizeof data_, n);
    if (ec == std::errc()) size_ = static_cast<size_t>(end - data_);
    return *this;
  }
  std::string_view view() const { return {data_, size_}; }

 private:
  char data_[128];
  size_t size_ = 0;
};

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

void write_report(LineSource& source, LineSink& sink, const model::Dates& dates,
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
  std::string_view line;
  Text text;
  while (source.next(line)) {
    const model::RecordFields f = model::cut(line);
    const int month = number(f.month);
    const int day = number(f.day);
    const EndTime end = end_time(number(f.start_hour), number(f.start_minutes), f.half,
                                 number(f.length_hours), number(f.length_minutes));

    if (!any || month != last_month || day != last_day) {
      text.clear();
      text.add(kHeading).add(dates.month_name(month)).add(" ").add(f.day);
      sink.write_line(text.view());
      sink.write_line(kRule);
      any = true;
      last_month = month;
      last_day = day;
    }

    // The title is the one field of any length.
    out.assign(kTitle).append(f.title);
    sink.write_line(out);
    text.clear();
    text.add(kLength).add(f.length_hours).add(":").add(f.length_minutes);
    sink.write_line(text.view());
    text.clear();
    text.add(kChannel).add(f.channel);
    sink.write_line(text.view());
    text.clear();
    text.add(kShowtime).add(f.start_hour).add(":").add(f.start_minutes).add(f.half).add(" to ");
    text.add_number(end.hour).add(":");
    if (end.minutes >= 0 && end.minutes < 10) text.add("0");
    text.add_number(end.minutes).add(end.half);
    sink.write_line(text.view());
    sink.write_line(kRule);
  }
}

}  // namespace report
