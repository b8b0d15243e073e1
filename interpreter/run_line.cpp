#include "interpreter/run_line.h"

#include <fcntl.h>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "charset/terminal_text.h"
#include "interpreter/builtins.h"
#include "interpreter/command_line.h"
#include "interpreter/io.h"
#include "messages/old_runtime.h"
#include "platform/ending_signals.h"
#include "platform/fd.h"
#include "platform/syscalls.h"

namespace interpreter {

namespace {

constexpr const char* kInsufficientMemory = "Insufficient memory";

// One stage of a line and what connects it to its neighbours.
struct StageRun {
  const Stage* stage = nullptr;
  Command command = nullptr;
  bool first = false;
  bool last = false;
  platform::Fd from_before;  // read end of the pipe from the stage before
  platform::Fd to_next;      // write end of the pipe to the next stage
  // Whether the stages before this one all worked; empty for the first.
  std::shared_future<bool> before_worked;
};

// Runs one stage and returns whether it and every stage before it worked.
// Its output is completed (a ">" file put in place) only when all of them
// did; otherwise it is discarded and any file it names stays as it was. The
// stage before is waited for only once this stage has stopped reading, and
// after the pipe from it is closed, so a stage that stops early never keeps
// the one before it writing into a full pipe.
bool run_stage(StageRun& run) {
  const Stage& stage = *run.stage;
  bool worked = false;
  bool next_stopped = false;
  std::optional<StageOutput> out;
  {
    std::optional<Input> in;
    try {
      if (stage.input) {
        in.emplace(Input::from_file(*stage.input));
      } else if (run.first) {
        in.emplace(Input::from_stdin());
      } else {
        in.emplace(Input::from_pipe(std::move(run.from_before)));
      }
      run.from_before.reset();
      if (stage.output) {
        out.emplace(StageOutput::to_file(*stage.output, stage.append));
      } else if (run.last) {
        out.emplace(StageOutput::to_stdout());
      } else {
        out.emplace(StageOutput::to_pipe(std::move(run.to_next)));
      }
      // A stage whose output goes to a file sends nothing on: the next
      // stage sees the end of its input at once.
      run.to_next.reset();
      worked = run.command(stage.args, *in, *out);
    } catch (const CommandFailure& failure) {
      report(failure.message);
    } catch (const PipeClosed&) {
      // The next stage stopped reading (MORE ended by Q or Ctrl-C, SORT
      // refusing its switch); it speaks for the line.
      next_stopped = true;
    } catch (const std::bad_alloc&) {
      report(kInsufficientMemory);
    }
  }
  run.from_before.reset();
  run.to_next.reset();
  const bool before = run.before_worked.valid() ? run.before_worked.get() : true;
  if (next_stopped) return before;
  if (worked && before && out) {
    try {
      out->finish();
    } catch (const CommandFailure& failure) {
      report(failure.message);
      worked = false;
    } catch (const PipeClosed&) {
      worked = false;
    }
  }
  // An output not finished is discarded here; a pipe's write end closes,
  // and the next stage sees the end of its input.
  out.reset();
  return worked && before;
}

}  // namespace

void report(const std::string& message) {
  bool terminal = ::isatty(2) == 1;
  std::string line = charset::for_terminal(message);
  line += terminal ? "\r\n" : "\n";
  (void)platform::write_all(2, line);
}

int run_line(std::string_view line) {
  CommandLine parsed = parse(line);
  if (!parsed.ok()) {
    report(parsed.error);
    return 1;
  }
  const size_t count = parsed.stages.size();
  std::vector<StageRun> runs(count);
  for (size_t i = 0; i < count; ++i) {
    runs[i].stage = &parsed.stages[i];
    runs[i].command = find_command(parsed.stages[i].name);
    if (runs[i].command == nullptr) {
      report(kBadCommand);
      return 1;
    }
    runs[i].first = i == 0;
    runs[i].last = i + 1 == count;
  }
  // The stages of a pipe run side by side, each stage's output flowing into
  // the next one's input through a pipe as it is written: the next stage
  // starts on the first bytes, and no stage's whole output is held anywhere.
  for (size_t i = 0; i + 1 < count; ++i) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      report(messages::for_errno(errno));
      return 1;
    }
    runs[i].to_next.reset(ends[1]);
    runs[i + 1].from_before.reset(ends[0]);
  }
  std::vector<std::promise<bool>> results(count);
  for (size_t i = 1; i < count; ++i) runs[i].before_worked = results[i - 1].get_future().share();

  // Every stage but the last in a thread of its own; the last (the pager,
  // as a rule) in this one.
  std::vector<std::thread> threads;
  threads.reserve(count);
  size_t started = 0;
  try {
    // The stage threads start with the ending signals blocked, and keep
    // them so: those are handled on this thread only, where a rewrite's
    // holding them back while it notes its new file holds for the handler.
    const platform::EndingSignalsBlocked blocked;
    for (; started + 1 < count; ++started) {
      threads.emplace_back(
          [&runs, &results, started] { results[started].set_value(run_stage(runs[started])); });
    }
  } catch (const std::system_error&) {
    // No thread for stage `started`: it and the stages after it never run.
    // Closing their pipes ends the stages already running.
    for (size_t i = started; i < count; ++i) {
      runs[i].from_before.reset();
      runs[i].to_next.reset();
    }
    for (auto& t : threads) t.join();
    report(kInsufficientMemory);
    return 1;
  }
  const bool worked = run_stage(runs[count - 1]);
  for (auto& t : threads) t.join();
  return worked ? 0 : 1;
}

}  // namespace interpreter
