/*
 * Carries a command's bytes in and out, and clears up unfinished file output when the command
 * fails or a signal ends it. An Input reads from a descriptor or from text in memory. An Output
 * gathers bytes in a buffer, sends them on through flush() and emit(), and is complete only after
 * finish(); destroyed before that, it calls discard(). A replaced file is written apart from its
 * target and renamed over it at the end. The temporary name, the terminal's modes and the child's
 * number are also kept in globals, where on_ending_signal() finds them.
 */
#include "interpreter/io.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "charset/cp437.h"
#include "platform/errors.h"

namespace interpreter {
namespace {

constexpr unsigned char kEndOfFile = 26;

// What the signal handlers need, kept in plain storage.
char g_temp_path[PATH_MAX + 1];
// Set only after g_temp_path holds the whole name, so the handler does not unlink a half-copied
// path.
volatile sig_atomic_t g_have_temp = 0;
int g_tty_fd = -1;
struct termios g_tty_modes;
volatile sig_atomic_t g_have_tty = 0;
volatile sig_atomic_t g_child = 0;

void on_ending_signal(int sig) {
  if (g_have_temp) ::unlink(g_temp_path);
  if (g_have_tty) ::tcsetattr(g_tty_fd, TCSANOW, &g_tty_modes);
  if (g_child > 0 && (sig == SIGTERM || sig == SIGHUP)) ::kill(static_cast<pid_t>(g_child), sig);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Blocks the ending signals while the name of a new file is being recorded.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  // Puts back the mask found on entry instead of unblocking the four signals, so blocks can nest.
  // A signal that arrived meanwhile is delivered here, when the record is complete.
  ~SignalBlock() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t old_;
};

void forget_temp() {
  SignalBlock block;
  g_have_temp = 0;
  g_temp_path[0] = '\0';
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened as
// a directory.
std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A rename lasts through a crash only once the directory itself is synced. EINVAL comes from file
// systems that cannot sync a directory and is no failure.
void sync_directory(const std::string& dir, const std::string& name) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail_for_file(errno, name);
  if (::fsync(fd) != 0 && errno != EINVAL) {
    int err = errno;
    ::close(fd);
    fail_for_file(err, name);
  }
  ::close(fd);
}

mode_t current_umask() {
  // The mask can only be read by setting another, so it is zero for a moment and then put back.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when the
// bytes there are no valid sequence.
size_t utf8_sequence(std::string_view text, size_t i, char32_t& cp) {
  auto b = static_cast<unsigned char>(text[i]);
  size_t len;
  if (b < 0x80) {
    cp = b;
    // C0 and C1 could only start overlong forms and bytes above F4 only code points past 10FFFF,
    // so the ranges leave them out.
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 82 hex and then 20AC.
    cp = (cp << 6) | (c & 0x3F);
  }
  // Smallest code point for each length; E0 80 80 decodes to 0, which is below 0x800 and so
  // refused as overlong.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

void fail_for_file(int err, const std::string& name) {
  const char* text = err == ENOENT ? platform::msg::kFileNotFound : platform::message_for_errno(err);
  throw CommandFailure{std::string(text) + " - " + name};
}

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    size_t len = utf8_sequence(text, i, cp);
    bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
    // Only one byte is consumed here, even from a valid sequence. C2 85 decodes to the control 85,
    // so C2 is converted alone, and 85, which cannot start a sequence, is converted on the next
    // turn.
    if (len == 0 || control) {
      out += cp437::to_utf8(static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return out;
}

// Works byte by byte and does not look for UTF-8: each byte from 127 up becomes its own glyph. For
// a, b, 1, c the run "ab" is copied, then the glyph for 1, and the last append adds "c".
void append_for_terminal(std::string& out, std::string_view bytes) {
  size_t run = 0;  // start of the bytes that pass unchanged
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    bool passes = (b >= 32 && b < 127) || b == '\r' || b == '\n' || b == '\t' || b == '\b';
    if (passes) continue;
    out.append(bytes.substr(run, i - run));
    out += cp437::to_utf8(b);
    run = i + 1;
  }
  out.append(bytes.substr(run));
}

// write() may take only part of the data, so the loop goes on from where it stopped. On false,
// errno still holds the reason for the caller.
bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// ---- Input ----------------------------------------------------------------

Input Input::from_stdin() {
  Input in;
  in.fd_ = 0;
  in.name_ = "standard input";
  return in;
}

Input Input::from_text(std::string text) {
  Input in;
  in.text_ = std::move(text);
  return in;
}

Input Input::from_file(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_for_file(errno, name);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    fail_for_file(err, name);
  }
  // Opening a directory for reading succeeds, so it has to be refused here and not at the first
  // read.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail_for_file(EISDIR, name);
  }
  Input in;
  in.fd_ = fd;
  in.owned_ = true;
  in.name_ = name;
  if (S_ISREG(st.st_mode)) {
    in.limited_ = true;
    in.remaining_ = static_cast<unsigned long long>(st.st_size);
  }
  return in;
}

Input::Input(Input&& other) noexcept
    : fd_(other.fd_),
      owned_(other.owned_),
      limited_(other.limited_),
      remaining_(other.remaining_),
      text_(std::move(other.text_)),
      text_pos_(other.text_pos_),
      name_(std::move(other.name_)) {
  // Leaves the moved-from object without a descriptor to close; otherwise both destructors would
  // close the same one.
  other.fd_ = -1;
  other.owned_ = false;
}

Input::~Input() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

size_t Input::read_some(char* buffer, size_t size) {
  // A negative fd_ marks text input. Once text_pos_ reaches the end, n is 0, the same end signal a
  // descriptor gives.
  if (fd_ < 0) {
    size_t n = std::min(size, text_.size() - text_pos_);
    std::memcpy(buffer, text_.data() + text_pos_, n);
    text_pos_ += n;
    return n;
  }
  if (limited_ && remaining_ < size) size = static_cast<size_t>(remaining_);
  if (size == 0) return 0;
  while (true) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) {
      if (limited_) remaining_ -= static_cast<unsigned long long>(n);
      return static_cast<size_t>(n);
    }
    if (errno != EINTR) fail_for_file(errno, name_);
  }
}

std::string Input::read_all() {
  if (fd_ < 0) {
    // Unread text is moved out, not copied, which leaves text_ unspecified; nothing should be read
    // from this Input afterwards.
    if (text_pos_ == 0) return std::move(text_);
    return text_.substr(text_pos_);
  }
  std::string data;
  size_t used = 0;
  if (limited_) {
    // Checked before the cast, which could otherwise cut the size down on a platform with a narrow
    // size_t.
    if (remaining_ > data.max_size()) throw CommandFailure{platform::msg::kOutOfMemory};
    data.resize(static_cast<size_t>(remaining_));
  } else {
    data.resize(1 << 16);
  }
  while (true) {
    if (used == data.size()) {
      if (limited_) break;
      data.resize(data.size() * 2);
    }
    size_t n = read_some(data.data() + used, data.size() - used);
    if (n == 0) break;
    used += n;
  }
  data.resize(used);
  return data;
}

// ---- Output ---------------------------------------------------------------

Output Output::to_stdout() {
  Output out;
  out.kind_ = Kind::kStdout;
  out.fd_ = 1;
  out.terminal_ = ::isatty(1) == 1;
  out.name_ = "standard output";
  out.buffer_.reserve(kBufferSize);
  return out;
}

// The string is filled only by finish() and must outlive this Output; a discarded Output leaves it
// as it was.
Output Output::to_text(std::string* text) {
  Output out;
  out.kind_ = Kind::kText;
  out.text_ = text;
  return out;
}

// Appending writes into the existing file and remembers how to undo it. Otherwise a new file is
// prepared, and the old one stays untouched until finish() renames over it.
Output Output::to_file(const std::string& name, bool append) {
  Output out;
  out.name_ = name;
  if (append) {
    // Opened for reading as well, because the last byte is looked at below.
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fail_for_file(errno, name);
    out.fd_ = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail_for_file(errno, name);
    if (!S_ISREG(st.st_mode)) {
      out.kind_ = Kind::kDevice;
      out.terminal_ = ::isatty(fd) == 1;
      return out;
    }
    out.kind_ = Kind::kAppend;
    out.append_start_ = st.st_size;
    out.original_size_ = st.st_size;
    if (st.st_size > 0) {
      unsigned char last = 0;
      if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last == kEndOfFile) {
        // With 100 bytes ending in the marker, writing starts at offset 99 and covers it, while
        // original_size_ stays 100 for discard().
        out.append_start_ = st.st_size - 1;
        out.had_end_marker_ = true;
      }
    }
    out.append_pos_ = out.append_start_;
    out.buffer_.reserve(kBufferSize);
    return out;
  }

  // The new file takes the place of the file the name leads to, so a link
  // stays a link.
  std::string target = name;
  struct stat st {};
  bool exists = ::lstat(name.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved) != nullptr) target = resolved;
    exists = ::stat(target.c_str(), &st) == 0;
  }
  if (exists && S_ISDIR(st.st_mode)) fail_for_file(EISDIR, name);
  // A device or FIFO is written in place; a rename would put a regular file where its node was.
  if (exists && !S_ISREG(st.st_mode)) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) fail_for_file(errno, name);
    out.kind_ = Kind::kDevice;
    out.fd_ = fd;
    out.terminal_ = ::isatty(fd) == 1;
    return out;
  }
  // A file that may not be written is not replaced either.
  if (exists && ::access(target.c_str(), W_OK) != 0) fail_for_file(errno, name);

  out.kind_ = Kind::kFile;
  out.target_ = target;
  out.directory_ = directory_of(target);
  // mkostemp fills in the last six characters.
  std::string pattern = out.directory_ + "/." + base_of(target) + "." + std::string(6, 'X');
  // Keeps the name and its terminating zero within g_temp_path, which has PATH_MAX + 1 bytes.
  if (pattern.size() > PATH_MAX) fail_for_file(ENAMETOOLONG, name);
  // An unnamed file in the target's directory: a kill at any moment leaves
  // nothing behind. File systems without them get a named one, removed again
  // when the command fails or is ended by a signal.
  int unnamed = ::open(out.directory_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (unnamed >= 0) {
    out.fd_ = unnamed;
    out.unnamed_ = true;
  } else {
    // A signal between creating the file and setting g_have_temp would leave the file behind, so
    // both happen under one block.
    SignalBlock block;
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) fail_for_file(errno, name);
    std::memcpy(g_temp_path, pattern.c_str(), pattern.size() + 1);
    g_have_temp = 1;
    out.fd_ = fd;
    out.temp_ = pattern;
  }
  // The file starts with mode 0600 either way. It takes over the old file's bits or, when new,
  // 0666 less the umask (022 gives 0644), since fchmod() does not apply the umask itself.
  if (exists) {
    ::fchmod(out.fd_, st.st_mode & 07777);
    if (::fchown(out.fd_, st.st_uid, st.st_gid) != 0) {
      // Another owner is only possible for the superuser; the file is ours.
    }
  } else {
    ::fchmod(out.fd_, 0666 & ~current_umask());
  }
  out.buffer_.reserve(kBufferSize);
  return out;
}

Output::Output(Output&& other) noexcept
    : kind_(other.kind_),
      fd_(other.fd_),
      terminal_(other.terminal_),
      done_(other.done_),
      text_(other.text_),
      append_start_(other.append_start_),
      append_pos_(other.append_pos_),
      original_size_(other.original_size_),
      had_end_marker_(other.had_end_marker_),
      buffer_(std::move(other.buffer_)),
      name_(std::move(other.name_)),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      unnamed_(other.unnamed_),
      directory_(std::move(other.directory_)) {
  other.fd_ = -1;
  // Keeps the moved-from object's destructor from calling discard().
  other.done_ = true;
}

Output::~Output() {
  if (!done_) discard();
}

void Output::write_raw(std::string_view bytes) {
  if (buffer_.size() + bytes.size() <= kBufferSize) {
    buffer_.append(bytes);
  } else {
    write_large(bytes);
  }
}

void Output::write_for_terminal(std::string_view bytes) {
  // Conversion can lengthen the bytes, so the buffer may pass kBufferSize before it is flushed.
  append_for_terminal(buffer_, bytes);
  if (buffer_.size() >= kBufferSize) flush();
}

void Output::write_large(std::string_view bytes) {
  if (kind_ == Kind::kText) {
    buffer_.append(bytes);
    return;
  }
  // What is already buffered goes first, to keep the order; a piece of a full buffer or more then
  // skips the buffer.
  flush();
  if (bytes.size() < kBufferSize) {
    buffer_.append(bytes);
  } else {
    emit(bytes.data(), bytes.size());
  }
}

void Output::emit(const char* data, size_t size) {
  if (kind_ != Kind::kAppend) {
    if (!write_all(fd_, data, size)) fail_for_file(errno, name_);
    return;
  }
  while (size > 0) {
    ssize_t n = ::pwrite(fd_, data, size, append_pos_);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail_for_file(errno, name_);
    }
    data += n;
    size -= static_cast<size_t>(n);
    // Advanced after each partial write, so discard() knows the file was changed even if a later
    // write fails.
    append_pos_ += n;
  }
}

// The complete unnamed file gets a hidden name beside its target, for the
// rename that puts it in place.
void Output::give_name() {
  // linkat() cannot replace an existing file, hence a fresh name first: target d/out in process
  // 321 gives d/.out.321-0.
  const std::string base = directory_ + "/." + base_of(target_) + ".";
  const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = base + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    SignalBlock block;
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
      std::memcpy(g_temp_path, name.c_str(), name.size() + 1);
      g_have_temp = 1;
      temp_ = name;
      unnamed_ = false;
      return;
    }
    if (errno != EEXIST) fail_for_file(errno, name_);
  }
  fail_for_file(EEXIST, name_);
}

void Output::flush() {
  if (kind_ == Kind::kText || buffer_.empty()) return;
  emit(buffer_.data(), buffer_.size());
  buffer_.clear();
}

// done_ is set only once the work has succeeded, so an exception from an earlier step still leads
// the destructor to discard(). For a new file the data is synced before the rename, so that the
// target's name does not lead to incomplete contents after a crash.
void Output::finish() {
  if (done_) return;
  if (kind_ == Kind::kText) {
    *text_ = std::move(buffer_);
    done_ = true;
    return;
  }
  flush();
  switch (kind_) {
    case Kind::kStdout:
    case Kind::kText:
      break;
    case Kind::kDevice:
      ::close(fd_);
      fd_ = -1;
      break;
    case Kind::kAppend: {
      if (::fsync(fd_) != 0) fail_for_file(errno, name_);
      ::close(fd_);
      fd_ = -1;
      break;
    }
    case Kind::kFile: {
      if (::fsync(fd_) != 0) fail_for_file(errno, name_);
      if (unnamed_) give_name();
      int rc = ::close(fd_);
      // Cleared even when close() failed, so discard() does not close the number a second time.
      fd_ = -1;
      if (rc != 0) fail_for_file(errno, name_);
      if (::rename(temp_.c_str(), target_.c_str()) != 0) fail_for_file(errno, name_);
      forget_temp();
      temp_.clear();
      // After the rename there is nothing left to undo; a failed directory sync is still reported.
      done_ = true;
      sync_directory(directory_, name_);
      break;
    }
  }
  done_ = true;
}

// Reports no errors, since it also runs from the destructor. Bytes already sent to standard output
// or a device stay sent.
void Output::discard() {
  done_ = true;
  buffer_.clear();
  switch (kind_) {
    case Kind::kStdout:
    case Kind::kText:
      break;
    case Kind::kDevice:
      if (fd_ >= 0) ::close(fd_);
      break;
    case Kind::kAppend:
      if (fd_ >= 0) {
        // Whatever a failed command had appended goes again.
        if (append_pos_ != append_start_) {
          // In the 100-byte example, 50 bytes added from offset 99 make 149; the file is cut to
          // 100 and byte 99 becomes the marker again.
          if (::ftruncate(fd_, original_size_) == 0 && had_end_marker_) {
            const char marker = static_cast<char>(kEndOfFile);
            (void)!::pwrite(fd_, &marker, 1, original_size_ - 1);
          }
        }
        ::close(fd_);
      }
      break;
    case Kind::kFile:
      // Closing is enough to remove an unnamed file; only a named one has to be unlinked.
      if (fd_ >= 0) ::close(fd_);
      if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        forget_temp();
      }
      break;
  }
  fd_ = -1;
}

// ---- Signals --------------------------------------------------------------

void install_signal_handlers() {
  // With no flags set, a signal stays blocked while its own handler runs, so the one raised there
  // takes effect when the handler returns.
  struct sigaction sa {};
  sa.sa_handler = on_ending_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    // A signal the caller chose to ignore stays ignored.
    if (old.sa_handler != SIG_IGN) ::sigaction(sig, &sa, nullptr);
  }
  ::signal(SIGPIPE, SIG_IGN);
}

// saved_modes must point to a struct termios. The copy takes several steps, so signals wait until
// it is whole.
void remember_terminal(int fd, const void* saved_modes) {
  SignalBlock block;
  g_tty_fd = fd;
  std::memcpy(&g_tty_modes, saved_modes, sizeof g_tty_modes);
  g_have_tty = 1;
}

void remember_child(int pid) { g_child = pid; }

// To be called once the child has been waited for, as its number may then go to another process.
void forget_child() { g_child = 0; }

// Belongs after the modes are put back; from here on a signal leaves the terminal as it is.
void forget_terminal() {
  SignalBlock block;
  g_have_tty = 0;
  g_tty_fd = -1;
}

}  // namespace interpreter
