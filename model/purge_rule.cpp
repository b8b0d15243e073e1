#include "model/purge_rule.h"

namespace model {

PurgeRule::PurgeRule(CivilDate today) {
  today_key_ = {static_cast<char>('0' + today.month / 10),
                static_cast<char>('0' + today.month % 10), static_cast<char>('0' + today.day / 10),
                static_cast<char>('0' + today.day % 10)};
  const int today_number = today.month * 100 + today.day;
  const long today_days = days_from_civil(today);
  for (int key = 0; key < static_cast<int>(digits_kept_.size()); ++key) {
    const int month = key / 100;
    const int day = key % 100;
    // Four digits compare as text as their number does.
    bool kept = key >= today_number;
    if (day >= 1 && day <= longest_month(month)) {
      if (const int year = nearest_year(month, day, today); year != 0)
        kept = days_from_civil({year, month, day}) >= today_days;
    }
    digits_kept_[static_cast<size_t>(key)] = kept ? 1 : 0;
  }
}

bool PurgeRule::keeps_as_text(std::string_view line) const {
  // string_view compares characters as unsigned codes; a beginning of
  // today's key is smaller than it.
  return line.substr(0, kKeyWidth).compare(today_key()) >= 0;
}

}  // namespace model
