// Reel Register: keeps a schedule of movies shown on TV channels.
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/fatal_report.h"
#include "app/main_menu.h"
#include "charset/terminal_text.h"
#include "cli/cli.h"
#include "console/signals.h"
#include "console/terminal.h"
#include "messages/old_runtime.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/run_command.h"
#include "store/file_work.h"
#include "store/instance_lock.h"
#include "store/schedule_lock.h"

int main(int argc, char** argv) {
  // With arguments, a command-line tool that never touches the terminal. The
  // readers take no lock; import, which adds to the schedule, takes this
  // program's lock itself.
  if (argc > 1) return cli::run(argc, argv);
  // One program per schedule, settled before any file or the terminal is
  // touched: a second one would lose the first one's entries. Holding the
  // lock, a lone OLD.DAT (a purge cut off) gets its name back and leftover
  // temporary files go, before any screen reads or adds to the schedule. The
  // lock lasts until the process ends, and while a command it started runs.
  store::InstanceLock::Refusal refusal;
  std::optional<store::InstanceLock> lock;
  try {
    lock = store::take_schedule(widgets::kScheduleFileName, &refusal, "Reel Register");
  } catch (const platform::Error& e) {
    return app::fatal_report(messages::for_error(e), STDIN_FILENO, STDOUT_FILENO);
  }
  if (!lock) {
    // Who holds the lock is another process's word (its name, what it wrote
    // into the lock file): it reaches the terminal only as text.
    std::string text;
    if (store::is_reel_register(refusal.holder)) {
      text = std::string("Reel Register is already running on ") + widgets::kScheduleFileName +
             " (process " + std::to_string(refusal.holder.pid) + ")\n";
    } else {
      text = std::string("Reel Register cannot run on ") + widgets::kScheduleFileName + ": " +
             store::refusal_text(refusal) + "\n";
    }
    std::fputs(charset::for_terminal(text).c_str(), stderr);
    return 1;
  }
  lock->hand_to_commands();
  // An ending signal waits while the schedule files are being rewritten, and
  // a running command gets it first.
  console::signals::set_hooks({
      .defer_ending =
          [](int sig) {
            if (!store::in_file_work()) return false;
            store::hold_signal(sig);
            return true;
          },
      .running_command = [] { return platform::running_child(); },
  });
  console::TerminalBackend terminal(STDIN_FILENO, STDOUT_FILENO);
  if (!terminal.start()) return 1;
  console::Console con(terminal);
  widgets::Program program(con, platform::system_date);
  // Every command line runs on the program's own console.
  program.run_command = [&con](const std::string& line) {
    return con.host([&line](const platform::CommandConsole& console) {
      return platform::start_command(line, console);
    });
  };
  try {
    app::start_up(program);
    app::run_screens(program, widgets::ScreenId::MainMenu);
  } catch (const platform::Error& e) {
    terminal.restore();
    return app::fatal_report(messages::for_error(e), STDIN_FILENO, STDOUT_FILENO);
  } catch (const console::InputEnded&) {
    terminal.restore();
    return app::kHangUpStatus;
  } catch (const std::bad_alloc&) {
    terminal.restore();
    return app::fatal_report(messages::kOutOfMemory, STDIN_FILENO, STDOUT_FILENO);
  }
  terminal.restore();
  return 0;
}
