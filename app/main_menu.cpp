#include "app/main_menu.h"

#include "console/frames.h"
#include "console/keys.h"
#include "platform/temporary_files.h"
#include "report/output_screen.h"
#include "schedule/entry_form.h"
#include "schedule/modify_menu.h"
#include "schedule/movie_month.h"
#include "schedule/purge.h"

namespace app {

using namespace console;
using model::ScreenFn;

void start_up(Program& p) {
  Ui& ui = p.ui;
  ui.con.set_colour(7, 0);
  ui.con.clear();
  p.schedule_file = model::kScheduleFileName;
  p.old_file = model::kOldFileName;
  // A purge cut off after its rename (a crash, a power cut) left the whole
  // schedule under the old name: it gets its name back before any screen
  // reads or adds to the schedule, so no entry is stranded there.
  schedule::recover_schedule(p.schedule_file, p.old_file);
  // No other program runs on this schedule (the one-instance lock): a
  // temporary file of a rewrite beside it is a leftover of one cut off.
  platform::remove_stray_temporaries(p.schedule_file);
  model::fill_month_names(p.dates);
  model::set_today(p.dates, p.system_date());
  ui.con.set_colour(7, 0);
  ui.con.clear();
  if (p.run_command) p.run_command("TYPE REELREGS.SCR");
  status_line(ui, "Press <ANY KEY> to continue...");
  get_key(ui);
}

ScreenId main_menu(Program& p) {
  Ui& ui = p.ui;
  begin_screen(ui, 2, 1);
  title_box(ui, "Reel Register v1.01");
  ui.layout.highlight_length = 9;
  menu_box_top(ui, "MAIN MENU");
  menu_box_bottom(ui);
  ui.layout.highlight_length = 1;
  menu_box(ui, {"Purge Schedule ", "Modify Schedule", "Output Schedule", "Quit to MS-DOS "});
  status_line(ui, "Press the Key of your Selection");
  static constexpr ScreenId kNext[] = {ScreenId::PurgeConfirmation, ScreenId::ModifyMenu,
                                       ScreenId::OutputScreen, ScreenId::QuitConfirmation};
  return kNext[choose(ui, "PMOQ")];
}

ScreenId quit_confirmation(Program& p) {
  Ui& ui = p.ui;
  begin_screen(ui, 2, 4);
  title_box(ui, "QUIT TO MS-DOS");
  title_box(ui, "Are you sure?");
  // The highlight length is the 1 that the main menu left.
  menu_box(ui, {"Yes", "No "});
  if (choose(ui, "NY") == 0) return ScreenId::MainMenu;
  ui.con.clear();
  ui.con.flush();
  return ScreenId::End;
}

namespace {

ScreenFn screen_fn(ScreenId id) {
  switch (id) {
    case ScreenId::MainMenu: return main_menu;
    case ScreenId::QuitConfirmation: return quit_confirmation;
    case ScreenId::PurgeConfirmation: return schedule::purge_confirmation;
    case ScreenId::ModifyMenu: return schedule::modify_menu;
    case ScreenId::SortScreen: return schedule::sort_screen;
    case ScreenId::RawFileView: return schedule::raw_file_view;
    case ScreenId::RawFileEdit: return schedule::raw_file_edit;
    case ScreenId::EntryForm: return schedule::entry_form;
    case ScreenId::MovieMonth: return schedule::change_movie_month;
    case ScreenId::OutputScreen: return report::output_screen;
    case ScreenId::End: break;
  }
  return nullptr;
}

}  // namespace

void run_screens(Program& p, ScreenId first) {
  for (ScreenId id = first; id != ScreenId::End;) id = screen_fn(id)(p);
}

}  // namespace app
