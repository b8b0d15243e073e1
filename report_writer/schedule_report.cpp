#include "report_writer/schedule_report.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <string>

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

// The most characters an int takes as text.
constexpr size_t kNumberRoom = 11;

// The numeric value of a cut field by the record's rule, counted in an int:
// the fields the end time takes hold at most three characters.
int number(std::string_view text) { return model::leading_number<int>(text); }

constexpr std::string_view kLineEnd = "\r\n";

// The report's bytes, gathered into one large block that goes to the sink
// when the next record's lines might not fit. Each record is checked for
// room once; its lines are then copied in without further checks.
class Block {
 public:
  static constexpr size_t kSize = 1 << 18;

  explicit Block(platform::Sink& sink) : sink_(sink), data_(new char[kSize]) {}

  // Room for `need` more bytes: the start of it. A record larger than the
  // whole block (a hand-made line of a quarter megabyte) gets a buffer of
  // its own, written by done().
  char* room(size_t need) {
    if (used_ + need > kSize) send();
    if (need <= kSize) return data_.get() + used_;
    large_.resize(need);
    return large_.data();
  }
  // The bytes up to `end` are filled in.
  void done(char* end) {
    if (!large_.empty()) {
      sink_.write(std::string_view(large_.data(), static_cast<size_t>(end - large_.data())));
      large_.clear();
      return;
    }
    used_ = static_cast<size_t>(end - data_.get());
  }
  void send() {
    if (used_ != 0) sink_.write(std::string_view(data_.get(), used_));
    used_ = 0;
  }

 private:
  platform::Sink& sink_;
  std::unique_ptr<char[]> data_;
  size_t used_ = 0;
  std::string large_;
};

char* put(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// A cut field of at most three characters, copied without a call.
char* put_short(char* out, std::string_view text) {
  switch (text.size()) {
    case 3: out[2] = text[2]; [[fallthrough]];
    case 2: out[1] = text[1]; [[fallthrough]];
    case 1: out[0] = text[0]; break;
    default: break;
  }
  return out + text.size();
}

char* put_line(char* out, std::string_view text) { return put(put(out, text), kLineEnd); }

// A whole number as its digits; room for any int is reserved. The end
// times' hours and minutes are below 100 but for hand-made lines.
char* put_number(char* out, int n) {
  if (n >= 0 && n < 10) {
    *out = static_cast<char>('0' + n);
    return out + 1;
  }
  if (n >= 10 && n < 100) {
    out[0] = static_cast<char>('0' + n / 10);
    out[1] = static_cast<char>('0' + n % 10);
    return out + 2;
  }
  return std::to_chars(out, out + kNumberRoom, n).ptr;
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

void write_report(LineSource& source, platform::Sink& sink, const model::Dates& dates,
                  std::string_view date_text) {
  Block block(sink);
  {
    const size_t need = 4 * (kRule.size() + 2) + kHeaderStart.size() + date_text.size() +
                        kHeaderEnd.size() + 2 + 2 * 3;
    char* out = block.room(need);
    out = put_line(out, kRule);
    out = put_line(put(put(out, kHeaderStart), date_text), kHeaderEnd);
    out = put_line(out, kRule);
    out = put_line(out, " ");
    out = put_line(out, " ");
    out = put_line(out, kRule);
    block.done(out);
  }

  // The fixed part of one record's lines: the date heading and its rule,
  // the four labels, the rule after the block, the cut fields other than the
  // title (at most three characters each), two numbers and the line ends.
  constexpr size_t kRecordRoom = kHeading.size() + 1 + 2 + kRule.size() + kTitle.size() +
                                 kLength.size() + 1 + 1 + 2 + kChannel.size() + 3 +
                                 kShowtime.size() + 2 + 1 + 2 + 2 + 4 + 2 * kNumberRoom + 1 + 1 +
                                 2 + kRule.size() + 7 * 2;
  bool any = false;
  int last_month = 0;
  int last_day = 0;
  std::string_view line;
  while (source.next(line)) {
    const model::RecordFields f = model::cut(line);
    const int month = number(f.month);
    const int day = number(f.day);
    const EndTime end = end_time(number(f.start_hour), number(f.start_minutes), f.half,
                                 number(f.length_hours), number(f.length_minutes));
    const bool heading = !any || month != last_month || day != last_day;
    const std::string_view month_name = heading ? dates.month_name(month) : std::string_view();

    char* out = block.room(kRecordRoom + month_name.size() + f.title.size());
    if (heading) {
      out = put_line(put_short(put(put(put(out, kHeading), month_name), " "), f.day), "");
      out = put_line(out, kRule);
      any = true;
      last_month = month;
      last_day = day;
    }
    out = put_line(put(out, kTitle), f.title);
    out = put_line(
        put_short(put(put_short(put(out, kLength), f.length_hours), ":"), f.length_minutes), "");
    out = put_line(put_short(put(out, kChannel), f.channel), "");
    out = put(put_short(put_short(put(put_short(put(out, kShowtime), f.start_hour), ":"),
                                  f.start_minutes),
                        f.half),
              " to ");
    out = put(put_number(out, end.hour), ":");
    if (end.minutes >= 0 && end.minutes < 10) *out++ = '0';
    out = put_line(put_short(put_number(out, end.minutes), end.half), "");
    out = put_line(out, kRule);
    block.done(out);
  }
  block.send();
}

}  // namespace report
