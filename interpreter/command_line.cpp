/*
 * Turns a command line into stages in one pass from left to right. parse() runs a Parser over the
 * caller's view; run() fills one Stage piece by piece and moves it to the result at a "|" or at
 * the end. A syntax error ends the parse with a result that holds the message and no stages.
 */
#include "interpreter/command_line.h"

namespace interpreter {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool ends_redirect_name(char c) {
  return is_blank(c) || c == '/' || c == '<' || c == '>' || c == '|';
}

bool ends_operand(char c) { return is_blank(c) || c == '<' || c == '>' || c == '|'; }

class Parser {
 public:
  explicit Parser(std::string_view line) : line_(line) {}

  CommandLine run() {
    CommandLine result;
    Stage stage;
    bool stage_has_anything = false;
    bool after_pipe = false;
    while (true) {
      skip_blanks();
      if (at_end() || peek() == '|') {
        if (stage_has_anything) {
          // The name is checked only here because a redirection may come before it: ">out SORT"
          // parses, ">out" alone fails.
          if (stage.name.empty()) return failed();
          result.stages.push_back(std::move(stage));
          // A moved-from optional still counts as set, so without a fresh Stage the next one would
          // keep a redirection of the last.
          stage = Stage{};
        } else if (after_pipe || !at_end()) {
          // "|" with no command before it, or nothing after it.
          return failed();
        }
        if (at_end()) break;
        ++pos_;  // the "|"
        stage_has_anything = false;
        after_pipe = true;
        continue;
      }
      stage_has_anything = true;
      char c = peek();
      if (c == '<' || c == '>') {
        ++pos_;
        bool append = false;
        if (c == '>' && !at_end() && peek() == '>') {
          append = true;
          ++pos_;
        }
        skip_blanks();
        std::string name = take_while_not(ends_redirect_name);
        if (name.empty()) return failed();
        if (c == '<') {
          stage.input = std::move(name);
        } else {
          stage.output = std::move(name);
          // Set on every output redirection, so ">>a >b" ends with b and no append.
          stage.append = append;
        }
      } else if (stage.name.empty()) {
        // The first character always belongs to the name, so a line opening
        // with "/" gives a name the dispatcher does not know.
        std::string name(1, c);
        ++pos_;
        name += take_while_not(ends_redirect_name);
        stage.name = std::move(name);
      } else if (c == '/') {
        // The "/" is taken first because it also ends the scan; otherwise the scan would return
        // nothing and the loop would never advance.
        std::string sw(1, c);
        ++pos_;
        sw += take_while_not(ends_redirect_name);
        stage.args.push_back(std::move(sw));
      } else {
        stage.args.push_back(take_while_not(ends_operand));
      }
    }
    return result;
  }

 private:
  bool at_end() const { return pos_ >= line_.size(); }
  char peek() const { return line_[pos_]; }
  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++pos_;
  }
  std::string take_while_not(bool (*ends)(char)) {
    size_t start = pos_;
    while (!at_end() && !ends(peek())) ++pos_;
    return std::string(line_.substr(start, pos_ - start));
  }
  static CommandLine failed() {
    CommandLine r;
    r.error = kSyntaxError;
    return r;
  }

  std::string_view line_;
  size_t pos_ = 0;
};

}  // namespace

CommandLine parse(std::string_view line) { return Parser(line).run(); }

}  // namespace interpreter
