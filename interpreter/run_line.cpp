#include "interpreter/run_line.h"

#include <string>
#include <unistd.h>

#include "interpreter/builtins.h"
#include "interpreter/command_line.h"
#include "interpreter/io.h"
#include "platform/syscalls.h"

namespace interpreter {

void report(const std::string& message) {
  bool terminal = ::isatty(2) == 1;
  std::string line = printable(message);
  line += terminal ? "\r\n" : "\n";
  (void)platform::write_all(2, line);
}

int run_line(std::string_view line) {
  CommandLine parsed = parse(line);
  if (!parsed.ok()) {
    report(parsed.error);
    return 1;
  }
  std::vector<Command> commands;
  for (const auto& stage : parsed.stages) {
    Command command = find_command(stage.name);
    if (command == nullptr) {
      report(kBadCommand);
      return 1;
    }
    commands.push_back(command);
  }

  std::string carried;  // what the previous stage wrote into the pipe
  for (size_t i = 0; i < parsed.stages.size(); ++i) {
    const Stage& stage = parsed.stages[i];
    bool last = i + 1 == parsed.stages.size();
    try {
      Input in = stage.input ? Input::from_file(*stage.input)
                 : i == 0    ? Input::from_stdin()
                             : Input::from_text(std::move(carried));
      carried.clear();
      std::string piped;
      Output out = stage.output ? Output::to_file(*stage.output, stage.append)
                   : last       ? Output::to_stdout()
                                : Output::to_text(&piped);
      if (!commands[i](stage.args, in, out)) return 1;
      out.finish();
      carried = std::move(piped);
    } catch (const CommandFailure& failure) {
      report(failure.message);
      return 1;
    } catch (const std::bad_alloc&) {
      report("Insufficient memory");
      return 1;
    }
  }
  return 0;
}

}  // namespace interpreter
