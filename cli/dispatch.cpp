// The dispatcher: registers the options of a Program's tables with CLI11,
// parses, checks every value against its Option, answers --help, `help
// SUBCOMMAND` and --version, and runs the subcommand named. A usage error is
// one line in plain words and a hint to the help on stderr, status 2; a file
// error is "PROGRAM: FILE: message", status 2.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "charset/ascii.h"
#include "cli/cli.h"
#include "cli/command.h"
#include "cli/common_options.h"
#include "cli/date_argument.h"
#include "cli/help.h"
#include "cli/helper_program.h"
#include "cli/standard_input.h"
#include "cli/output.h"
#include "platform/clock.h"
#include "store/file_work.h"
#include "version.h"

namespace cli {

namespace {

// A usage error found while reading the command line: its text, and the
// subcommand whose help the hint names (none: the program's).
struct Refusal {
  std::string text;
  const CommandInfo* command = nullptr;
};

int print(const std::string& text) {
  Output out(STDOUT_FILENO);
  out.write(text);
  out.flush();
  return kDone;
}

// The option as a message names it: its long name, or an operand's name.
std::string shown(const Option& option) {
  return std::string(option.is_operand() ? option.value_name : option.long_name);
}

// The problem with a number's value, or "" when it is fine: a word that is
// no whole number is "not a number", one outside the range "out of range".
std::string number_problem(const Option& option, std::string_view value) {
  const bool negative = !value.empty() && value[0] == '-';
  const std::string_view digits = negative ? value.substr(1) : value;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return "not a number; it takes " + what_it_takes(option);
  }
  const std::string_view significant =
      digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  const bool huge = significant.size() > 18;
  const long magnitude = huge ? 0 : std::atol(std::string(significant).c_str());
  const long n = negative ? -magnitude : magnitude;
  if (huge || n < option.min || n > option.max)
    return "out of range; it takes " + what_it_takes(option);
  return "";
}

// The problem with `value` for `option`, or "" when it is fine.
std::string problem(const Option& option, const std::string& value, long today) {
  switch (option.value) {
    case Value::none:
    case Value::text:
    case Value::file: return "";
    case Value::number: return number_problem(option, value);
    case Value::choice:
      for (std::string_view choice : option.choices) {
        if (value == choice) return "";
      }
      return "not " + what_it_takes(option);
    case Value::date:
      if (day_of_argument(value, today)) return "";
      return "not a date; it takes " + what_it_takes(option);
  }
  return "";
}

// One option registered with the parser, beside its definition.
struct Registered {
  const Option* option;
  CLI::Option* parsed;
};

std::vector<Registered> register_options(CLI::App& app, std::span<const Option* const> options) {
  std::vector<Registered> registered;
  int operands = 0;
  for (const Option* option : options) {
    CLI::Option* parsed = nullptr;
    if (option->is_operand()) {
      parsed = app.add_option("operand" + std::to_string(operands++));
    } else if (!option->takes_value()) {
      parsed = app.add_flag(spelled(*option, ","));
    } else {
      // A missing value is found by the check below, not by the parser; one
      // value each time, so that an operand after it is not taken as its.
      parsed = app.add_option(spelled(*option, ","))->expected(0, 1)->allow_extra_args(false);
      parsed->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
    registered.push_back({option, parsed});
  }
  return registered;
}

// The values of the options given, checked; the first problem is thrown.
void take_values(const std::vector<Registered>& registered, const CommandInfo* command, long today,
                 Arguments& args) {
  for (const auto& [option, parsed] : registered) {
    const std::vector<std::string>& values = parsed->results();
    if (parsed->count() == 0 && values.empty()) continue;
    // An empty value (--output=) is no value either.
    const bool missing = values.size() < parsed->count() ||
                         std::find(values.begin(), values.end(), "") != values.end();
    if (option->takes_value() && missing) {
      throw Refusal{shown(*option) + " needs a value: " + what_it_takes(*option), command};
    }
    if (!option->takes_value() &&
        std::find_if(values.begin(), values.end(),
                     [](const std::string& v) { return v != "true"; }) != values.end()) {
      throw Refusal{shown(*option) + " takes no value", command};
    }
    for (const std::string& value : values) {
      const std::string wrong = problem(*option, value, today);
      if (wrong.empty()) continue;
      throw Refusal{
          shown(*option) + (option->takes_value() ? " " + value : std::string()) + ": " + wrong,
          command};
    }
    args.add(*option, values);
  }
  for (const auto& [option, parsed] : registered) {
    if (!option->required || args.given(*option)) continue;
    const std::string name = command != nullptr ? std::string(command->name) : std::string();
    throw Refusal{name + " needs " + shown(*option) + ": " +
                      std::string(option->is_operand() ? option->help : what_it_takes(*option)),
                  command};
  }
}

// What is left over after the parse: an option no table has, or a word no
// operand takes.
void refuse_leftovers(const std::vector<std::string>& left, const CommandInfo* command) {
  for (const std::string& word : left) {
    if (word == "--") continue;
    const std::string where = command != nullptr ? std::string(command->name) + ": " : "";
    if (word.size() > 1 && word[0] == '-')
      throw Refusal{where + "unknown option '" + word + "'", command};
    throw Refusal{where + "unexpected argument '" + word + "'", command};
  }
}

const CommandInfo* find_command(const Program& program, std::string_view name) {
  for (const CommandInfo* command : program.commands) {
    if (command->name == name) return command;
  }
  return nullptr;
}

constexpr Option kHelpOperand{.value_name = "SUBCOMMAND",
                              .kind = Kind::value,
                              .value = Value::text,
                              .help = "the subcommand"};

// A subcommand registered with the parser.
struct Sub {
  const CommandInfo* command;
  CLI::App* app;
  std::vector<Registered> options;
};

// Every table of a Program registered with CLI11: its own options, each
// subcommand's, and `help [SUBCOMMAND]`.
struct Parser {
  explicit Parser(const Program& program) : app("", std::string(program.name)) {
    app.set_help_flag();  // the help is ours, and so are the errors
    app.allow_extras();
    top = register_options(app, program.options);
    for (const CommandInfo* command : program.commands) {
      CLI::App* sub = app.add_subcommand(std::string(command->name));
      sub->set_help_flag();
      sub->allow_extras();
      subs.push_back({command, sub, register_options(*sub, all_options(*command))});
    }
    help_app = app.add_subcommand("help");
    help_app->set_help_flag();
    help_app->allow_extras();
    const Option* const help_options[] = {&kHelpOperand, &kHelpOption};
    help = register_options(*help_app, help_options);
  }

  void parse(int argc, char** argv) {
    try {
      app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
      // Not reached with the registrations above; said as the parser words it.
      std::string text = e.what();
      if (!text.empty()) text[0] = ascii::to_lower(text[0]);
      throw Refusal{text};
    }
    for (const Sub& sub : subs) {
      if (sub.app->parsed()) chosen = &sub;
    }
  }

  CLI::App app;
  std::vector<Registered> top;
  std::vector<Sub> subs;
  CLI::App* help_app = nullptr;
  std::vector<Registered> help;
  const Sub* chosen = nullptr;
};

// `help`, `help SUBCOMMAND`, `help help`, `help --help`.
std::string help_text(const Program& program, const Parser& parser, long today) {
  // `help report`: the parser takes the name for the subcommand itself.
  if (parser.chosen != nullptr) return command_help(program, *parser.chosen->command);
  Arguments args;
  refuse_leftovers(parser.help_app->remaining(), nullptr);
  take_values(parser.help, nullptr, today, args);
  if (args.given(kHelpOption)) return help_help(program);
  const auto name = args.text(kHelpOperand);
  if (!name) return program_help(program);
  if (*name == "help") return help_help(program);
  const CommandInfo* command = find_command(program, *name);
  if (command == nullptr) throw Refusal{"unknown subcommand '" + *name + "'"};
  return command_help(program, *command);
}

// The help or the version asked for before a subcommand's work, if any;
// a usage error before the subcommand is thrown.
std::optional<std::string> asked_text(const Program& program, const Parser& parser, long today,
                                      Arguments& top_args) {
  // A first word that is no subcommand, said plainly.
  for (const std::string& word : parser.app.remaining()) {
    if (word.empty() || word[0] != '-') throw Refusal{"unknown subcommand '" + word + "'"};
  }
  const Sub* chosen = parser.chosen;
  // --help after a subcommand is its help, whatever else is wrong.
  if (chosen != nullptr && chosen->options.back().parsed->count() > 0) {
    return command_help(program, *chosen->command);
  }
  refuse_leftovers(parser.app.remaining(), nullptr);
  take_values(parser.top, nullptr, today, top_args);
  if (top_args.given(kHelpOption)) return program_help(program);
  if (top_args.given(kVersionOption))
    return std::string(program.name) + " " + reel::kVersion + "\n";
  if (parser.help_app->parsed()) return help_text(program, parser, today);
  return std::nullopt;
}

// The subcommand's invocation: the schedule named by -f after it, else
// before it, else the default; whether it was named at all.
Invocation invocation_for(const CommandInfo& command, const Arguments& args,
                          const Arguments& top_args, bool& named) {
  Invocation invocation;
  if (auto file = args.text(kFileOption)) {
    invocation.file = *file;
  } else if (auto before = top_args.text(kFileOption)) {
    invocation.file = *before;
  }
  named = args.given(kFileOption) || top_args.given(kFileOption);
  invocation.file_name = invocation.file;
  if (invocation.file == "-" && command.changes_schedule) {
    throw Refusal{"-f -: " + std::string(command.name) +
                      " adds to the schedule file; standard input is for the subcommands "
                      "that only read it",
                  &command};
  }
  return invocation;
}

// The subcommand's work. In a directory without a schedule, a subcommand
// that reads the default one says how to start it.
int run_command(const CommandInfo& command, Invocation& invocation, const Arguments& args,
                bool named) {
  std::optional<SpooledInput> spooled;
  if (invocation.file == "-") {
    spooled.emplace();
    invocation.file = spooled->path();
    invocation.file_name = kStandardInputName;
  }
  try {
    return command.run(invocation, args);
  } catch (const UsageError& e) {
    throw Refusal{e.text, &command};
  } catch (const FileError& e) {
    if (named || e.name != invocation.file_name || ::access(invocation.file.c_str(), F_OK) == 0 ||
        errno != ENOENT) {
      throw;
    }
    throw FileError{"", "no " + invocation.file +
                            " here yet: add a movie in reelregs, or reelregs import LISTINGS"};
  }
}

int dispatch(const Program& program, int argc, char** argv) {
  Parser parser(program);
  parser.parse(argc, argv);

  const std::string date_text = platform::system_date();
  const model::CivilDate today = model::civil_date_of(date_text);
  const long today_day = model::days_from_civil(today);

  Arguments top_args(today_day);
  if (const auto text = asked_text(program, parser, today_day, top_args)) return print(*text);
  const Sub* chosen = parser.chosen;
  if (chosen == nullptr) {
    std::string names;
    for (const CommandInfo* command : program.commands) {
      names += std::string(names.empty() ? "" : ", ") + std::string(command->name);
    }
    throw Refusal{"a subcommand is needed: " + names};
  }

  const CommandInfo& command = *chosen->command;
  refuse_leftovers(chosen->app->remaining(), &command);
  Arguments args(today_day);
  take_values(chosen->options, &command, today_day, args);
  bool named = false;
  Invocation invocation = invocation_for(command, args, top_args, named);
  invocation.date_text = date_text;
  invocation.today = today;
  set_quiet(args.given(kQuietOption) || top_args.given(kQuietOption));
  if (!command.program.empty()) run_helper(command.program, command.name, argv);
  return run_command(command, invocation, args, named);
}

}  // namespace

int run_program(const Program& program, int argc, char** argv) {
  // With TZ unset the C library looks at /etc/localtime again on every
  // conversion; naming that same file reads it once. A TZ that is set is
  // taken as it is.
  if (std::getenv("TZ") == nullptr) ::setenv("TZ", ":/etc/localtime", 0);
  // A signal that ends the program waits while it appends to or rewrites
  // the schedule, so no record is cut in two.
  store::defer_ending_signals();
  const std::string name(program.name);
  try {
    return dispatch(program, argc, argv);
  } catch (const Refusal& e) {
    message(e.text);
    message(
        "try '" + name +
        (e.command != nullptr ? " help " + std::string(e.command->name) : std::string(" --help")) +
        "' for more information");
  } catch (const FileError& e) {
    message(e.name.empty() ? e.text : e.name + ": " + e.text);
  } catch (const std::bad_alloc&) {
    message("out of memory");
  }
  return kFailed;
}

int run(int argc, char** argv) { return run_program(reelregs_program(), argc, argv); }

}  // namespace cli
