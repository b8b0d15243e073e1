// reelcmd: the command interpreter the program hands its command lines to.
#include <cstdio>

int main() {
  std::fputs("Bad command or file name\n", stdout);
  return 1;
}
