// A preloaded library for the tests of a signal in the middle of a long
// write: the first write() of REEL_SIGNAL_AT or more bytes to a regular file
// in the directory REEL_SIGNAL_DIR (an unnamed new file there included)
// writes the first half of them, sends the program the signal REEL_SIGNAL (a
// number) and returns the short count. The program is the process that
// loaded the library (a process it starts afterwards is not). REEL_SIGNAL_TO
// says who gets it instead: "writer" the process that writes (a writer the
// program forked), "both" the program and then the writer, "group" the
// program's process group. That is what
// the system does when a signal comes while a long write is copied into the
// file: the write stops between two pages, and a process that the signal
// ends keeps only those. Everything else passes straight to the C library.
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool g_sent = false;
const pid_t g_program = ::getpid();

bool should_cut(int fd, size_t count) {
  if (g_sent) return false;
  const char* dir = std::getenv("REEL_SIGNAL_DIR");
  const char* at = std::getenv("REEL_SIGNAL_AT");
  if (!dir || !at || count < std::strtoul(at, nullptr, 10) || count < 2) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char link[64], path[PATH_MAX], want[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0 || !::realpath(dir, want)) return false;
  path[n] = '\0';
  const char* slash = std::strrchr(path, '/');
  if (!slash || std::string(path, static_cast<size_t>(slash - path)) != want) return false;
  g_sent = true;
  return true;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
  static auto real =
      reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(::dlsym(RTLD_NEXT, "write"));
  if (!should_cut(fd, count)) return real(fd, buf, count);
  const ssize_t n = real(fd, buf, count / 2);
  const char* sig_text = std::getenv("REEL_SIGNAL");
  const int sig = sig_text ? std::atoi(sig_text) : SIGTERM;
  const char* to = std::getenv("REEL_SIGNAL_TO");
  const std::string who = to ? to : "program";
  if (who == "group") {
    ::kill(-::getpgid(g_program), sig);
  } else if (who != "writer") {
    ::kill(g_program, sig);
  }
  if (who == "writer" || who == "both") ::kill(::getpid(), sig);
  return n;
}
