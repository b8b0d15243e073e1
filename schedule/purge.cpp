/*
 * Asks for confirmation, then has the store layer drop the older entries from the schedule. The
 * screen hands both file paths and today's date key to one function, which turns the key into the
 * keep rule for the file work; the test for a single line is offered separately and goes to the
 * same layer.
 */
#include "schedule/purge.h"

#include "model/record.h"
#include "store/purge_files.h"
#include "widgets/frames.h"
#include "widgets/keys.h"

namespace schedule {

// The purge's file work keeps the rule itself, in line; its key is the
// record's.
static_assert(model::date_key("0605 830pm").size() == store::kDateKeyWidth);

bool purge_keeps(std::string_view line, std::string_view today_key) {
  return store::purge_keeps(line, today_key);
}

void purge_files(const std::string& schedule_file, const std::string& old_file,
                 const std::string& today_key) {
  store::purge_files(schedule_file, old_file, store::KeepRule::dated_from(today_key));
}

widgets::ScreenId purge_confirmation(widgets::Program& p) {
  using namespace console;
  using namespace widgets;
  Console& con = p.con;
  Frame frame = begin_screen(con, 2, colour::kRed);
  title_box(con, frame, "PURGE SCHEDULE");
  title_box(con, frame,
            "Purge ALL entries prior to " + p.dates.month_name(p.dates.today_month) + " " +
                p.dates.today_day_text + " (Today)");
  title_box(con, frame, "Are you sure?");
  menu_box(con, frame, 1, {"Yes", "No "});
  // The result is the key's place in "NY": N gives 0 and leaves before any file work, Y gives 1
  // and goes on.
  if (choose(con, "NY") == 0) return widgets::ScreenId::MainMenu;
  status_line(con, frame, "Working ... Please Wait ...");
  con.flush();  // seen before the file work starts
  purge_files(p.schedule_file, p.old_file, p.dates.today_key());
  return widgets::ScreenId::MainMenu;
}

}  // namespace schedule
