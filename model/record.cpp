#include "model/record.h"

namespace model {

namespace {

// The digits of n (its size, for a negative n), at least two of them with
// `pad` in front of a single one; returns the end.
char* put_padded(char* out, int n, char pad) {
  unsigned value = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  if (value < 10) {
    *out++ = pad;
    *out++ = static_cast<char>('0' + value);
    return out;
  }
  char digits[10];
  int count = 0;
  for (; value != 0; value /= 10) digits[count++] = static_cast<char>('0' + value % 10);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// The digits of n (its size, for a negative n), unpadded.
char* put_plain(char* out, int n) {
  unsigned value = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  if (value < 10) {
    *out++ = static_cast<char>('0' + value);
    return out;
  }
  return put_padded(out, n, '0');
}

}  // namespace

void compose_into(std::string& line, const RecordValues& v) {
  // Room for the fixed columns when every number has all the digits an int can.
  char head[kFixedWidth + 6 * 10];
  char* p = put_padded(head, v.month, '0');
  p = put_padded(p, v.day, '0');
  p = put_padded(p, v.start_hour, ' ');
  p = put_padded(p, v.start_minutes, '0');
  if (v.half.size() == 2) {
    *p++ = v.half[0];
    *p++ = v.half[1];
  } else {
    line.append(head, static_cast<size_t>(p - head));
    line.append(v.half);
    p = head;
  }
  p = put_plain(p, v.length_hours);
  p = put_padded(p, v.length_minutes, '0');
  const std::string_view channel = v.channel.substr(0, column::kChannel.width);
  for (size_t i = 0; i < column::kChannel.width; ++i) *p++ = i < channel.size() ? channel[i] : ' ';
  line.append(head, static_cast<size_t>(p - head));
  line.append(v.title);
}

std::string compose(const RecordValues& v) {
  std::string line;
  line.reserve(kFixedWidth + v.title.size());
  compose_into(line, v);
  return line;
}

std::string two_digits(int n) {
  char text[12];
  return std::string(text, static_cast<size_t>(put_padded(text, n, '0') - text));
}

std::string hour_text(int n) {
  char text[12];
  return std::string(text, static_cast<size_t>(put_padded(text, n, ' ') - text));
}

}  // namespace model
