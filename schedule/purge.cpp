/*
 * Asks for a yes or no and, on yes, hands the schedule file to the store's purge with a test that
 * decides line by line what stays.
 */
#include "schedule/purge.h"

#include "model/purge_rule.h"
#include "store/purge_files.h"
#include "store/schedule_file.h"
#include "widgets/frames.h"
#include "widgets/keys.h"

namespace schedule {

void purge_files(const std::string& schedule_file, const std::string& old_file,
                 model::CivilDate today) {
  // The callback below holds this local rule by reference, so it must not be used after this
  // function returns.
  const model::PurgeRule rule(today);
  store::purge_files(schedule_file, old_file,
                     store::KeepRule([&rule](std::string_view line) { return rule.keeps(line); }));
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
  // The result is the key's place in "NY", not in the menu above: N gives 0 and leaves before any
  // file work, Y gives 1 and goes on.
  if (choose(con, "NY") == 0) return widgets::ScreenId::MainMenu;
  status_line(con, frame, "Working ... Please Wait ...");
  con.flush();  // seen before the file work starts
  purge_files(p.schedule_file, store::old_file_beside(p.schedule_file), p.dates.today());
  return widgets::ScreenId::MainMenu;
}

}  // namespace schedule
