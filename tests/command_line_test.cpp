/*
 * Checks parse, which turns one command line into a list of stages split at "|", each with a name,
 * arguments and redirections. Accepted lines are compared with stages built by the stage helper;
 * broken ones must give kSyntaxError and no stages.
 */
#include "interpreter/command_line.h"

#include <gtest/gtest.h>

namespace interpreter {
namespace {

// The defaults stand for a command without arguments or redirections, so a case spells out only
// what its line adds.
Stage stage(std::string name, std::vector<std::string> args = {},
            std::optional<std::string> input = std::nullopt,
            std::optional<std::string> output = std::nullopt, bool append = false) {
  return Stage{std::move(name), std::move(args), std::move(input), std::move(output), append};
}

TEST(CommandLine, ParsesLinesIntoStages) {
  struct Case {
    const char* line;
    std::vector<Stage> stages;
  };
  // A slash ends the command name and a redirection's file name, so "SORT <in/R" reads "in" and
  // passes "/R", but it stays inside an argument such as "dir/file.txt". Of repeated redirections
  // the last one counts, with its own append flag: ">>a >b" overwrites b.
  const Case cases[] = {
      // The lines the program hands over.
      {"TYPE REELREGS.SCR", {stage("TYPE", {"REELREGS.SCR"})}},
      {"TYPE SCHEDULE.DAT | MORE", {stage("TYPE", {"SCHEDULE.DAT"}), stage("MORE")}},
      {"ED SCHEDULE.DAT", {stage("ED", {"SCHEDULE.DAT"})}},
      {"SORT <SCHEDULE.DAT >SCHEDULE.DAT", {stage("SORT", {}, "SCHEDULE.DAT", "SCHEDULE.DAT")}},
      {"SORT /R <SCHEDULE.DAT >SCHEDULE.DAT",
       {stage("SORT", {"/R"}, "SCHEDULE.DAT", "SCHEDULE.DAT")}},
      // The general forms.
      {"", {}},
      {"   \t ", {}},
      {"type  a.txt  ", {stage("type", {"a.txt"})}},
      {"SORT/R<in>out", {stage("SORT", {"/R"}, "in", "out")}},
      {"SORT /R/+3", {stage("SORT", {"/R", "/+3"})}},
      {"SORT < in  >>  out", {stage("SORT", {}, "in", "out", true)}},
      {"SORT >out <in /R", {stage("SORT", {"/R"}, "in", "out")}},
      {"SORT <in/R", {stage("SORT", {"/R"}, "in")}},
      {"TYPE dir/file.txt", {stage("TYPE", {"dir/file.txt"})}},
      {"SORT >a >>b <c <d", {stage("SORT", {}, "d", "b", true)}},
      {"SORT >>a >b", {stage("SORT", {}, std::nullopt, "b", false)}},
      {"TYPE a|SORT|MORE", {stage("TYPE", {"a"}), stage("SORT"), stage("MORE")}},
      {"TYPE a >x | SORT <y", {stage("TYPE", {"a"}, std::nullopt, "x"), stage("SORT", {}, "y")}},
      {"/R x", {stage("/R", {"x"})}},
      {"TYPE a b", {stage("TYPE", {"a", "b"})}},
  };
  for (const auto& c : cases) {
    CommandLine parsed = parse(c.line);
    EXPECT_TRUE(parsed.ok()) << c.line;
    EXPECT_EQ(parsed.stages, c.stages) << c.line;
  }
}

TEST(CommandLine, RefusesBrokenForms) {
  // "SORT >/tmp" is here because the slash ends the file name before it has begun. A blank line is
  // fine, but a blank stage beside a "|" is not.
  const char* lines[] = {"|",      "TYPE a |",   "| MORE",     "TYPE a || MORE",
                         "SORT <", "SORT >",     "SORT >> ",   "SORT < >out",
                         ">out",   "<in | SORT", "SORT >/tmp", "TYPE a | |"};
  for (const char* line : lines) {
    CommandLine parsed = parse(line);
    EXPECT_FALSE(parsed.ok()) << line;
    EXPECT_EQ(parsed.error, kSyntaxError) << line;
    EXPECT_TRUE(parsed.stages.empty()) << line;
  }
}

}  // namespace
}  // namespace interpreter
