// The values a subcommand was given, looked up by the Option that defines
// them (cli/option_table.h). The parser has checked every value against its
// Option before the subcommand runs, so the readers below only convert.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/option_table.h"

namespace cli {

class Arguments {
 public:
  explicit Arguments(long today = 0) : today_(today) {}

  // Whether the flag (or any option) was given.
  bool given(const Option& option) const { return find(option) != nullptr; }
  // The value of a Kind::value option or an operand (the last one given).
  std::optional<std::string> text(const Option& option) const;
  // The file of an -o option: none when it is not given or is "-", standard
  // output (as -f - is standard input).
  std::optional<std::string> output(const Option& option) const;
  // Every value of a Kind::repeatable option, in the order given.
  const std::vector<std::string>& all(const Option& option) const;
  // A Value::number option's value.
  std::optional<long> number(const Option& option) const;
  // A Value::date option's day, counted from 1970-01-01.
  std::optional<long> day(const Option& option) const;

  // Kept by the parser: the values of `option`, in the order given.
  void add(const Option& option, std::vector<std::string> values);

 private:
  struct Given {
    const Option* option;
    std::vector<std::string> values;
  };
  const Given* find(const Option& option) const;

  long today_;
  std::vector<Given> given_;
};

}  // namespace cli
