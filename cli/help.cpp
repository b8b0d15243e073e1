/*
 * Builds usage lines and help screens as strings from the option tables; it prints nothing and
 * keeps no state between calls. usage_tokens turns a command into its usage parts and option_row
 * turns an option into a padded row, both taking the value's spelling from value_label. Wrapped
 * text goes through fill, which alone decides where lines break, while usage_line joins the same
 * tokens without wrapping.
 */
#include "cli/help.h"

#include <algorithm>
#include <vector>

#include "charset/ascii.h"
#include "cli/common_options.h"
#include "cli/date_argument.h"

namespace cli {

namespace {

constexpr size_t kWidth = 80;
// Where the text of an option's help line starts.
constexpr size_t kHelpColumn = 22;

// Words (or usage tokens) laid out after `first`, broken before a word that
// would pass the width; continued lines start with `indent` blanks.
std::string fill(const std::vector<std::string>& words, std::string first, size_t indent) {
  std::string text = std::move(first);
  // A lead of two lines (an option's names too long for their column, then
  // the blanks under them) counts from its second.
  const size_t lead_break = text.rfind('\n');
  // For "  --format ics|xmltv|vdir", a newline and 22 blanks, the lead is 48 characters long but
  // only the last 22 count; measuring from 0 would wrap the help text too early.
  size_t line_start = lead_break == std::string::npos ? 0 : lead_break + 1;
  // A lead that ends in blanks (an option's padded names) takes the first
  // word right after them.
  bool line_empty = text.empty() || text.back() == ' ';
  for (const std::string& word : words) {
    // The 1 is the blank before the word: at 74 columns a word of 5 still fits (80), one of 6 goes
    // to the next line. The first word of a line is not tested, so one wider than the line stays
    // whole and passes the width.
    if (!line_empty && text.size() - line_start + 1 + word.size() > kWidth) {
      text += '\n';
      line_start = text.size();
      text.append(indent, ' ');
      line_empty = true;
    }
    if (!line_empty) text += ' ';
    text += word;
    line_empty = false;
  }
  return text + '\n';
}

// Splits at blanks only, and runs of them give no empty words. A newline inside the text would
// stay in its word and upset the column count in fill.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// The usage tokens of a subcommand: "report", "[-f FILE]", "[-o FILE]".
std::vector<std::string> usage_tokens(const CommandInfo& command) {
  // The name has to stay first: program_help and command_help take the indent of continued lines
  // from tokens[0].
  std::vector<std::string> tokens{std::string(command.name)};
  auto add = [&](const Option& option) {
    std::string token;
    if (option.is_operand()) {
      token = option.value_name;
    } else {
      token = option.short_name.empty() ? option.long_name : option.short_name;
      if (option.takes_value()) token += " " + value_label(option);
    }
    // Brackets go on before the dots: an optional repeatable option reads "[--channel
    // ID[=ABC]]...".
    if (!option.required) token = "[" + token + "]";
    if (option.kind == Kind::repeatable) token += "...";
    // An option and its value are one token, so fill cannot part them at a line end.
    tokens.push_back(std::move(token));
  };
  for (const Option* option : kCommonOptions) add(*option);
  for (const Option* option : command.options) add(*option);
  return tokens;
}

// "  -o, --output FILE   write it to FILE ...", the text wrapped under itself.
std::string option_row(const Option& option) {
  std::string names = "  ";
  if (option.is_operand()) {
    names += option.value_name;
  } else {
    if (!option.short_name.empty()) names += std::string(option.short_name) + ", ";
    names += option.long_name;
    if (option.takes_value()) names += " " + value_label(option);
  }
  // The 2 is the gap before the text. "  --channel ID[=ABC]" is 20 long and just fits; "  --format
  // ics|xmltv|vdir" is 25, so its text starts on the next line.
  if (names.size() + 2 > kHelpColumn) {
    names += '\n';
    names.append(kHelpColumn, ' ');
  } else {
    names.resize(kHelpColumn, ' ');
  }
  std::string help(option.help);
  if (option.value == Value::date) help += " (" + std::string(kDateForms) + ")";
  return fill(words_of(help), names, kHelpColumn);
}

// "Exit status: 0 done; 1 check: problems found, ...; 2 ...", from what each
// subcommand's 1 means.
std::string exit_status(const Program& program) {
  std::string ones;
  for (const CommandInfo* command : program.commands) {
    if (command->found.empty()) continue;
    ones += std::string(ones.empty() ? "" : ", ") + std::string(command->name) + ": " +
            std::string(command->found);
  }
  std::string text = "Exit status: 0 done; ";
  if (!ones.empty()) text += "1 " + ones + "; ";
  return text + "2 a usage error or a file error.";
}

// Expects a summary without a full stop, which is also how the list in program_help shows it; one
// that ended in a stop would get two here.
std::string sentence(std::string_view text) {
  std::string s(text);
  if (!s.empty()) s[0] = ascii::to_upper(s[0]);
  return s + ".";
}

}  // namespace

std::string value_label(const Option& option) {
  if (!option.value_name.empty()) return std::string(option.value_name);
  return choices_text(option, "|");
}

// The pointers refer to the option tables and are not owned; the tables have to outlive the
// result.
std::vector<const Option*> all_options(const CommandInfo& command) {
  std::vector<const Option*> options(kCommonOptions.begin(), kCommonOptions.end());
  options.insert(options.end(), command.options.begin(), command.options.end());
  options.push_back(&kHelpOption);
  return options;
}

std::string spelled(const Option& option, std::string_view separator) {
  if (option.long_name.empty()) return std::string(option.short_name);
  std::string text;
  if (!option.short_name.empty()) text = std::string(option.short_name) + std::string(separator);
  return text + std::string(option.long_name);
}

std::string choices_text(const Option& option, std::string_view separator) {
  std::string text;
  for (std::string_view choice : option.choices) {
    if (!text.empty()) text += separator;
    text += choice;
  }
  return text;
}

std::string what_it_takes(const Option& option) {
  switch (option.value) {
    case Value::none: return "no value";
    case Value::text: return std::string(option.value_name);
    case Value::file: return "a file name";
    case Value::number:
      return "a number from " + std::to_string(option.min) + " to " + std::to_string(option.max);
    case Value::choice: {
      std::string text;
      for (size_t i = 0; i < option.choices.size(); ++i) {
        // Three choices give "ics, xmltv or vdir": " or " goes before the last only.
        if (i > 0) text += i + 1 == option.choices.size() ? " or " : ", ";
        text += option.choices[i];
      }
      return text;
    }
    case Value::date: return "a date (" + std::string(kDateForms) + ")";
  }
  return {};
}

std::string usage_line(const Program& program, const CommandInfo& command) {
  std::string line(program.name);
  for (const std::string& token : usage_tokens(command)) line += " " + token;
  return line;
}

std::string program_help(const Program& program) {
  const std::string name(program.name);
  const std::string usage = "Usage: ";
  const std::string margin(usage.size(), ' ');
  std::string text;
  // The first form gets "Usage: " and later ones blanks of the same length, told apart by `text`
  // being empty, so nothing may be added to `text` before the first call.
  auto form = [&](std::vector<std::string> tokens) {
    const std::string lead = (text.empty() ? usage : margin) + name;
    // Continued lines line up under the subcommand's first option.
    const size_t indent = lead.size() + 1 + (tokens.size() > 1 ? tokens[0].size() + 1 : 0);
    // For export under the name reelregs the indent is 7 + 8 + 1 + 6 + 1 = 23; a form of one token
    // gets 16.
    text += fill(tokens, lead, indent);
  };
  if (program.bare_form) form({});
  for (const CommandInfo* command : program.commands) form(usage_tokens(*command));
  form({"help", "[SUBCOMMAND]"});
  form({std::string(kHelpOption.long_name)});
  form({std::string(kVersionOption.long_name)});

  text += "\n" + fill(words_of(program.about), "", 0);
  size_t width = 0;
  for (const CommandInfo* command : program.commands) width = std::max(width, command->name.size());
  for (const CommandInfo* command : program.commands) {
    std::string lead = "  " + std::string(command->name);
    // Two blanks, the longest name, two blanks: with export and import alone the summaries start
    // after 10 columns. The trailing blanks also keep fill from adding one of its own.
    lead.resize(2 + width + 2, ' ');
    text += fill(words_of(command->summary), lead, lead.size());
  }

  text += "\nOptions:\n";
  for (const Option* option : program.options) {
    Option shown = *option;
    std::string help(option->help);
    // Compared by address, so program.options has to point at the shared option objects; a copy of
    // one would keep its plain help.
    if (option == &kHelpOption) {
      help = "this text; after a subcommand, that subcommand's own options";
    } else if (std::find(kCommonOptions.begin(), kCommonOptions.end(), option) !=
               kCommonOptions.end()) {
      help += ", before or after the subcommand";
    }
    // shown.help only views the characters of `help`, which has to live until option_row returns.
    shown.help = help;
    text += option_row(shown);
  }
  text += "\n" + fill(words_of("'" + name + " help SUBCOMMAND' or '" + name +
                               " SUBCOMMAND --help' shows the options of a subcommand."),
                      "", 0);
  text += "\n" + fill(words_of(exit_status(program)), "", 0);
  return text;
}

std::string help_help(const Program& program) {
  const std::string name(program.name);
  std::string names;
  for (const CommandInfo* command : program.commands) {
    names += std::string(names.empty() ? "" : ", ") + std::string(command->name);
  }
  std::string text = "Usage: " + name + " help [SUBCOMMAND]\n";
  text += "\n" + fill(words_of("The usage and options of SUBCOMMAND (" + names +
                               "); without one, the usage of every form of " + name + "."),
                      "", 0);
  text += "\nOptions:\n";
  // Has no option names, only a value_name, so that its row shows the word SUBCOMMAND by itself.
  Option operand{.value_name = "SUBCOMMAND", .help = "the subcommand"};
  text += option_row(operand);
  text += option_row(kHelpOption);
  return text;
}

std::string command_help(const Program& program, const CommandInfo& command) {
  const std::string usage = "Usage: " + std::string(program.name);
  const std::vector<std::string> tokens = usage_tokens(command);
  std::string text = fill(tokens, usage, usage.size() + 1 + tokens[0].size() + 1);
  text += "\n" + fill(words_of(sentence(command.summary)), "", 0);
  text += "\nOptions:\n";
  for (const Option* option : all_options(command)) text += option_row(*option);
  return text;
}

}  // namespace cli
