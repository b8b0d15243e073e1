/*
 * Builds the text of a completion script for bash, zsh or fish out of a program's option tables
 * and returns it as one string. The three public functions first check for subcommands: a program
 * without them goes to the matching bare_ function, which completes by word position; the others
 * write one branch per subcommand. Small helpers turn a single option or an option list into a
 * fragment, and share the same source of value words and the same quoting. No state is kept
 * between calls, so the output depends on the tables alone. Two languages are mixed here: C++
 * conditions decide which shell lines exist, while the conditions inside the strings run at
 * completion time.
 */
#include "cli/completion.h"

#include <vector>

#include "charset/ascii.h"
#include "cli/common_options.h"
#include "cli/date_argument.h"
#include "cli/help.h"

namespace cli {

namespace {

// The options of the program before a subcommand, and of each subcommand
// (the common ones, its own, --help).
std::vector<const Option*> top_options(const Program& program) {
  // Copies the pointers, not the options, so the address comparison in zsh_spec still works on the
  // result.
  return {program.options.begin(), program.options.end()};
}

// Gives the first operand alone, so a second one has no effect on the bash script; null when there
// is none, which the caller must check.
const Option* operand_of(const std::vector<const Option*>& options) {
  for (const Option* option : options) {
    if (option->is_operand()) return option;
  }
  return nullptr;
}

// `help` is in no table, so it is added by hand, and ending with it leaves no trailing blank:
// import and report give "import report help".
std::string subcommand_names(const Program& program) {
  std::string names;
  for (const CommandInfo* command : program.commands) names += std::string(command->name) + " ";
  return names + "help";
}

// The words a shell offers for the value of `option`, blank-separated: a
// choice's choices, a date's names; none for anything else.
std::string offered(const Option& option) {
  // An empty result is a signal: callers test for it to choose between a word list and plain free
  // text.
  if (option.value == Value::choice) return choices_text(option, " ");
  if (option.value == Value::date) return std::string(kDateWords);
  return {};
}

// Within single quotes of a shell: ' as '\''.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again, so it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// bash: the `case "$prev"` arms for the options that take a value, and the
// words to offer for "-..." or an operand.
std::string bash_arms(const std::vector<const Option*>& options) {
  // Options are sorted into three groups. Those taking files share one arm and those with nothing
  // to offer share another, while an option with a word list needs an arm of its own.
  std::string text;
  std::string files, choices, others;
  for (const Option* option : options) {
    // A flag gets no arm: the word after it is not its value, so the script must go on to the
    // option words and operands.
    if (option->is_operand() || !option->takes_value()) continue;
    if (option->value == Value::file) {
      files += (files.empty() ? "" : "|") + spelled(*option, "|");
    } else if (const std::string words = offered(*option); !words.empty()) {
      // The `return` leaves the whole shell function; without it the code after `esac` would
      // overwrite COMPREPLY with option names.
      text += "        " + spelled(*option, "|") + ")\n          COMPREPLY=($(compgen -W " +
              quoted(words) + " -- \"$cur\"))\n          return ;;\n";
    } else {
      others += (others.empty() ? "" : "|") + spelled(*option, "|");
    }
  }
  if (!files.empty())
    text += "        " + files + ")\n          _reel_files\n          return ;;\n";
  // This arm does nothing but return. COMPREPLY was emptied earlier in the script, so a number or
  // free text gets no suggestions instead of misleading ones.
  if (!others.empty()) text += "        " + others + ")\n          return ;;\n";
  return text;
}

std::string bash_words(const std::vector<const Option*>& options) {
  std::string words;
  for (const Option* option : options) {
    if (option->is_operand()) continue;
    words += (words.empty() ? "" : " ") + spelled(*option, " ");
  }
  return words;
}

// zsh: one _arguments word per option. Brackets end a description; a colon
// ends a name or a message.
std::string zsh_escaped(std::string_view text, bool colons) {
  std::string out;
  for (char c : text) {
    // With `colons` set, a:b becomes a\:b; a description in brackets may keep its colons as they
    // are.
    if (c == '[' || c == ']' || c == '\\' || (colons && c == ':')) out += '\\';
    out += c;
  }
  return out;
}

// For a short and a long name taking a file, the result has the form '(-o
// --output)'{-o,--output=}'[help]:message:_files'. The action part stays empty for a flag.
std::string zsh_spec(const Option& option) {
  const std::string help = zsh_escaped(option.help, false);
  std::string action;
  if (option.takes_value()) {
    std::string message = zsh_escaped(value_label(option), true);
    if (option.value == Value::file) {
      action = ":" + message + ":_files";
    } else if (const std::string words = offered(option); !words.empty()) {
      action = ":" + message + ":(" + words + ")";
    } else {
      // The blank after the last colon is an action of its own in _arguments: show the message,
      // offer no matches.
      action = ":" + message + ": ";
    }
  }
  // Returns before the names are used, since an operand has none; the 1 stands for the first
  // positional argument.
  if (option.is_operand()) return quoted("1" + action);
  // --help ends the line; an option given once excludes its other spelling.
  std::string exclusion;
  // Compared by address, so the tables must point to these very objects; a copy with the same text
  // would be treated as an ordinary option.
  if (&option == &kHelpOption || &option == &kVersionOption) {
    exclusion = "(- *)";
  } else if (option.kind != Kind::repeatable && !option.short_name.empty()) {
    // A repeatable option is left out, because excluding its own names would stop it from being
    // offered a second time.
    exclusion = "(" + spelled(option, " ") + ")";
  }
  const std::string repeat = option.kind == Kind::repeatable ? "*" : "";
  // --output=FILE as well as --output FILE.
  const std::string long_name = std::string(option.long_name) + (option.takes_value() ? "=" : "");
  // With one name the spec is a single quoted word. With two, the braces below must stay outside
  // the quotes, or the shell would not expand them into two specs.
  if (option.short_name.empty()) {
    return quoted(exclusion + repeat + long_name + "[" + help + "]" + action);
  }
  // -o and --output, each with the same description and value.
  return quoted(exclusion + repeat) + "{" + std::string(option.short_name) + "," + long_name + "}" +
         quoted("[" + help + "]" + action);
}

std::string fish_option(const std::string& program, const std::string& condition,
                        const Option& option) {
  std::string line = "complete -c " + program + " -n " + quoted(condition);
  // fish wants names without dashes: -o gives o, and --output gives output. The long name must
  // have at least two characters, as substr throws when it starts past the end.
  if (!option.short_name.empty()) line += " -s " + std::string(option.short_name.substr(1));
  line += " -l " + std::string(option.long_name.substr(2));
  if (option.takes_value()) {
    if (option.value == Value::file) {
      // -r demands a value and -F brings file names back, which the script's general -f has turned
      // off; -x below demands a value and keeps them off.
      line += " -r -F";
    } else if (const std::string words = offered(option); !words.empty()) {
      line += " -x -a " + quoted(words);
    } else {
      line += " -x";
    }
  }
  return line + " -d " + quoted(option.help) + "\n";
}

// A program without subcommands (reelcmd): its options as the first word,
// the words of an option's value after it, then file names.
std::string first_words(const Program& program) {
  std::string words;
  for (const Option* option : program.options) {
    words += (words.empty() ? "" : " ") + spelled(*option, " ");
  }
  return words;
}

// _reel_files reads `cur` from the function calling it, as bash locals are visible to called
// functions. Errors of compopt are dropped, so names are still offered where it fails.
constexpr std::string_view kBashFiles =
    "_reel_files() {\n"
    "  compopt -o filenames 2>/dev/null\n"
    "  COMPREPLY=($(compgen -f -- \"$cur\"))\n"
    "}\n\n";

// The names of `option` in capitals, "|" between them: the pattern of a
// shell's case for a bare program's word, which it takes in any case (the
// word is upper-cased before it is matched).
std::string capitals_spelled(const Option& option) {
  std::string names = spelled(option, "|");
  for (char& c : names) c = ascii::to_upper(c);
  return names;
}

// The position decides: word 1 gets the option names, word 2 the values belonging to word 1, and
// later words get files.
std::string bare_bash(const Program& program) {
  const std::string name(program.name);
  std::string text = "# bash completion for " + name +
                     ", made from its option table by the build; edit that, not this.\n";
  text += std::string(kBashFiles) + "_" + name + "() {\n";
  text += "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n";
  text += "  COMPREPLY=()\n  if ((COMP_CWORD == 1)); then\n    COMPREPLY=($(compgen -W " +
          quoted(first_words(program)) + " -- \"$cur\"))\n    return\n  fi\n";
  text += "  if ((COMP_CWORD == 2)); then\n    case ${prev^^} in\n";
  for (const Option* option : program.options) {
    const std::string words = offered(*option);
    // An option without words gets no arm, so its second word falls through to the file names at
    // the end of the function.
    if (words.empty()) continue;
    text += "      " + capitals_spelled(*option) + ")\n        COMPREPLY=($(compgen -W " +
            quoted(words) + " -- \"${cur^^}\"))\n        return ;;\n";
  }
  text += "    esac\n  fi\n  _reel_files\n}\n";
  return text + "complete -F _" + name + " " + name + "\n";
}

// CURRENT counts the program name as 1, so 2 and 3 here are the positions bash calls 1 and 2.
std::string bare_zsh(const Program& program) {
  const std::string name(program.name);
  std::string text = "#compdef " + name + "\n# zsh completion for " + name +
                     ", made from its option table by the build; edit that, not this.\n\n";
  text += "_" + name + "() {\n  if (( CURRENT == 2 )); then\n    compadd -- " +
          first_words(program) + "\n    return\n  fi\n";
  text += "  if (( CURRENT == 3 )); then\n    case ${(U)words[2]} in\n";
  for (const Option* option : program.options) {
    const std::string words = offered(*option);
    if (words.empty()) continue;
    text += "      (" + capitals_spelled(*option) + ")\n        compadd -M 'm:{a-z}={A-Z}' -- " +
            words + "\n        return ;;\n";
  }
  // The file both defines the function and calls it, so the first completion, which loads the
  // file, already gives results.
  text += "    esac\n  fi\n  _files\n}\n\n_" + name + " \"$@\"\n";
  return text;
}

std::string bare_fish(const Program& program) {
  const std::string name(program.name);
  std::string text = "# fish completion for " + name +
                     ", made from its option table by the build; edit that, not this.\n";
  text += "complete -c " + name + " -f\n";
  // The tokens before the cursor include the program name, so a count of 1 means the first word is
  // being typed and 2 means its value is.
  const std::string first = "test (count (commandline -opc)) -eq 1";
  for (const Option* option : program.options) {
    // An entry without a long name is offered as a plain word through -a. It must not reach
    // fish_option, where cutting two characters off an empty name would throw.
    if (option->long_name.empty()) {
      text += "complete -c " + name + " -n " + quoted(first) + " -a " + quoted(option->short_name) +
              " -d " + quoted(option->help) + "\n";
      const std::string words = offered(*option);
      if (words.empty()) continue;
      const std::string after = "test (count (commandline -opc)) -eq 2; and string match -qi -- " +
                                std::string(option->short_name) + " (commandline -opc)[2]";
      text += "complete -c " + name + " -n " + quoted(after) + " -a " + quoted(words) + "\n";
    } else {
      text += fish_option(name, first, *option);
    }
  }
  return text + "complete -c " + name + " -n " + quoted("test (count (commandline -opc)) -ge 3") +
         " -F\n";
}

}  // namespace

std::string bash_completion(const Program& program) {
  if (program.commands.empty()) return bare_bash(program);
  const std::string name(program.name);
  std::string text = "# bash completion for " + name +
                     ", made from its option tables by the build; edit those, not this.\n";
  text += std::string(kBashFiles) + "_" + name + "() {\n";
  text += "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n";
  // For --output=a bash sees three words; prev is "=" and is moved back to --output, so the arms
  // below match. Right after the "=", cur is emptied and prev is already the option.
  text +=
      "  # --opt=value: the parts around '=' are words of their own.\n"
      "  if [[ $cur == = ]]; then\n"
      "    cur=\n"
      "  elif [[ $prev == = && $COMP_CWORD -gt 1 ]]; then\n"
      "    prev=${COMP_WORDS[COMP_CWORD-2]}\n"
      "  fi\n";
  // Looks for the first word before the cursor that is not an option. The value of -f is stepped
  // over, so `-f plan report` finds report, not plan. The names -f and --file are written out
  // here, not taken from the table, and must follow it.
  text +=
      "  local sub= i\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${COMP_WORDS[i]} in\n"
      "      -f|--file) ((i++)) ;;\n"
      "      -*|=) ;;\n"
      "      *) sub=${COMP_WORDS[i]}; break ;;\n"
      "    esac\n"
      "  done\n";
  text += "  COMPREPLY=()\n  case $sub in\n";
  const std::vector<const Option*> top = top_options(program);
  text += "    '')\n      case $prev in\n" + bash_arms(top) + "      esac\n";
  text += "      if [[ $cur == -* ]]; then\n        COMPREPLY=($(compgen -W " +
          quoted(bash_words(top)) + " -- \"$cur\"))\n      else\n        COMPREPLY=($(compgen -W " +
          quoted(subcommand_names(program)) + " -- \"$cur\"))\n      fi ;;\n";
  for (const CommandInfo* command : program.commands) {
    const std::vector<const Option*> options = all_options(*command);
    text += "    " + std::string(command->name) + ")\n      case $prev in\n" + bash_arms(options) +
            "      esac\n";
    text += "      if [[ $cur == -* ]]; then\n        COMPREPLY=($(compgen -W " +
            quoted(bash_words(options)) + " -- \"$cur\"))\n";
    // Without a file operand no `else` is written, and COMPREPLY stays empty for a word that does
    // not start with a dash.
    if (const Option* operand = operand_of(options);
        operand != nullptr && operand->value == Value::file) {
      text += "      else\n        _reel_files\n";
    }
    text += "      fi ;;\n";
  }
  text += "    help)\n      COMPREPLY=($(compgen -W " + quoted(subcommand_names(program)) +
          " -- \"$cur\")) ;;\n";
  text += "  esac\n}\n";
  text += "complete -F _" + name + " " + name + "\n";
  return text;
}

std::string zsh_completion(const Program& program) {
  if (program.commands.empty()) return bare_zsh(program);
  const std::string name(program.name);
  std::string text = "#compdef " + name + "\n# zsh completion for " + name +
                     ", made from its option tables by the build; edit those, not this.\n\n";
  std::string described;
  for (const CommandInfo* command : program.commands) {
    // _describe splits each entry at the colon after the name, so import with its summary becomes
    // 'import:summary'.
    described += "    " +
                 quoted(std::string(command->name) + ":" + zsh_escaped(command->summary, false)) +
                 "\n";
  }
  described += "    " + quoted("help:the usage and options of a subcommand") + "\n";
  text += "_" + name + "() {\n";
  text += "  local -a subcommands\n  subcommands=(\n" + described + "  )\n";
  // _arguments sets these variables when it reaches a -> state; declared here, they do not leak
  // into the user's shell.
  text += "  local curcontext=$curcontext state line\n  typeset -A opt_args\n";
  text += "  _arguments -C \\\n";
  for (const Option* option : top_options(program)) text += "    " + zsh_spec(*option) + " \\\n";
  // The double colon after * narrows `words` to the remaining arguments, which makes words[1] the
  // subcommand tested below and lets the inner _arguments treat it as the command.
  text += "    '1:subcommand:->subcommand' \\\n    '*::argument:->argument'\n";
  text +=
      "  case $state in\n    subcommand)\n      _describe -t subcommands subcommand subcommands "
      ";;\n";
  text += "    argument)\n      case $words[1] in\n";
  for (const CommandInfo* command : program.commands) {
    text += "        " + std::string(command->name) + ")\n          _arguments \\\n";
    const std::vector<const Option*> options = all_options(*command);
    for (size_t i = 0; i < options.size(); ++i) {
      // The last spec closes the case arm instead of continuing the line. This needs a list that
      // is not empty, which --help in each subcommand's options ensures.
      text += "            " + zsh_spec(*options[i]) + (i + 1 < options.size() ? " \\\n" : " ;;\n");
    }
  }
  text += "        help)\n          _describe -t subcommands subcommand subcommands ;;\n";
  text += "      esac ;;\n  esac\n}\n\n";
  text += "_" + name + " \"$@\"\n";
  return text;
}

std::string fish_completion(const Program& program) {
  if (program.commands.empty()) return bare_fish(program);
  const std::string name(program.name);
  std::string text = "# fish completion for " + name +
                     ", made from its option tables by the build; edit those, not this.\n";
  const std::string names = subcommand_names(program);
  // No file names unless an option or an operand takes one.
  text += "complete -c " + name + " -f\n";
  // The names include help, so the subcommands and the program's own options are no longer offered
  // once `help` has been typed.
  const std::string before = "not __fish_seen_subcommand_from " + names;
  for (const CommandInfo* command : program.commands) {
    text += "complete -c " + name + " -n " + quoted(before) + " -a " + quoted(command->name) +
            " -d " + quoted(command->summary) + "\n";
  }
  text += "complete -c " + name + " -n " + quoted(before) +
          " -a help -d 'the usage and options of a subcommand'\n";
  for (const Option* option : top_options(program)) text += fish_option(name, before, *option);
  for (const CommandInfo* command : program.commands) {
    const std::string in = "__fish_seen_subcommand_from " + std::string(command->name);
    const std::vector<const Option*> options = all_options(*command);
    for (const Option* option : options) {
      if (option->is_operand()) {
        // An operand has no name to complete; one that takes a file only turns file names on again
        // after its subcommand.
        if (option->value == Value::file)
          text += "complete -c " + name + " -n " + quoted(in) + " -F\n";
        continue;
      }
      text += fish_option(name, in, *option);
    }
  }
  std::string listed;
  for (const CommandInfo* command : program.commands) listed += std::string(command->name) + " ";
  // Cuts the blank after the last name. The list cannot be empty here, since a program without
  // subcommands returned at the top.
  text += "complete -c " + name + " -n " + quoted("__fish_seen_subcommand_from help") + " -x -a " +
          quoted(listed.substr(0, listed.size() - 1)) + "\n";
  return text;
}

}  // namespace cli
