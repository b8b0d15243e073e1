/*
 * Looks up a command's function by name, checks the operand that file commands take, copies a file
 * out for TYPE and splits an editor setting into words. Faults in the operands leave as a thrown
 * CommandFailure, whereas an unknown name or an open quote comes back as nullptr or false, for the
 * caller to put into words.
 */
#include "interpreter/builtins.h"

#include <cstring>

#include "charset/ascii.h"
#include "platform/paths.h"
#include "store/end_of_file.h"

namespace interpreter {

std::string too_many_parameters(const std::string& arg) { return "Too many parameters - " + arg; }

std::string invalid_switch(const std::string& arg) { return "Invalid switch - " + arg; }

Command find_command(std::string_view name) {
  struct Entry {
    const char* name;
    Command command;
  };
  static constexpr Entry kCommands[] = {
      {"TYPE", type_command},
      {"MORE", more_command},
      {"SORT", sort_command},
      {"ED", ed_command},
  };
  for (const auto& e : kCommands) {
    if (ascii::equal_any_case(name, e.name)) return e.command;
  }
  return nullptr;
}

// The result refers into args, so args must outlive it. Arguments are checked from left to right,
// so the first switch or second name met is the one reported.
const std::string& single_file_operand(const Args& args) {
  const std::string* file = nullptr;
  for (const auto& arg : args) {
    if (arg[0] == '/') throw CommandFailure{invalid_switch(arg)};
    if (file != nullptr) throw CommandFailure{too_many_parameters(arg)};
    file = &arg;
  }
  if (file == nullptr) throw CommandFailure{kRequiredParameterMissing};
  return *file;
}

bool type_command(const Args& args, Input&, StageOutput& out) {
  const std::string* file = &single_file_operand(args);
  Input source = Input::from_file(*file);
  std::string chunk(1 << 16, '\0');
  while (true) {
    size_t n = source.read_some(chunk.data(), chunk.size());
    if (n == 0) break;
    // Only the n bytes just read are searched: after a short read the rest of the chunk may still
    // hold older bytes.
    const void* end = std::memchr(chunk.data(), store::kEndOfFile, n);
    if (end != nullptr) {
      out.write(std::string_view(chunk.data(), static_cast<const char*>(end) - chunk.data()));
      break;
    }
    out.write(std::string_view(chunk.data(), n));
    // A short read: the source (a FIFO, a terminal) has no more for now, so
    // what came goes on to the next stage instead of waiting in the buffer.
    if (n < chunk.size()) out.flush();
  }
  return true;
}

bool split_words(std::string_view text, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  // Tells an empty quoted word from no word: ed '' gives two words, the second empty, while blanks
  // alone give none.
  bool in_word = false;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      ++i;
    } else if (c == '\'') {
      auto close = text.find('\'', i + 1);
      if (close == std::string_view::npos) return false;
      word.append(text.substr(i + 1, close - i - 1));
      in_word = true;
      i = close + 1;
    } else if (c == '"') {
      ++i;
      while (true) {
        if (i >= text.size()) return false;
        char d = text[i];
        if (d == '"') break;
        // Before any other character the backslash is kept, so "a\b" in double quotes stays three
        // characters long.
        if (d == '\\' && i + 1 < text.size() &&
            (text[i + 1] == '"' || text[i + 1] == '\\' || text[i + 1] == '$')) {
          word += text[i + 1];
          i += 2;
          continue;
        }
        word += d;
        ++i;
      }
      in_word = true;
      ++i;
    } else if (c == '\\' && i + 1 < text.size()) {
      word += text[i + 1];
      in_word = true;
      i += 2;
    } else {
      // A backslash that ends the text has nothing to escape, so it lands here and is kept.
      word += c;
      in_word = true;
      ++i;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return true;
}

}  // namespace interpreter
