// reel_completions DIRECTORY: writes the bash, zsh and fish completions of
// reelregs and reelcmd there (reelregs, _reelregs, reelregs.fish, reelcmd,
// ...), made from their option tables. Run by the build; not installed.
#include <cstdio>
#include <string>

#include "cli/command.h"
#include "cli/completion.h"
#include "cli/reelcmd_table.h"

namespace {

bool write(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: reel_completions DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (const cli::Program* program : {&cli::reelregs_program(), &cli::reelcmd_program()}) {
    const std::string name(program->name);
    if (!write(dir + "/" + name, cli::bash_completion(*program)) ||
        !write(dir + "/_" + name, cli::zsh_completion(*program)) ||
        !write(dir + "/" + name + ".fish", cli::fish_completion(*program))) {
      std::perror(argv[1]);
      return 1;
    }
  }
  return 0;
}
