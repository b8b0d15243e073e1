#include "platform/replace_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits.h>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ending_signals.h"
#include "platform/line_buffer.h"
#include "platform/link_target.h"
#include "platform/paths.h"
#include "platform/syscalls.h"
#include "platform/write_refusals.h"

namespace platform {

namespace {

// The names of the new files that have one, in plain storage for the signal
// handlers; written only while the ending signals are blocked in the writing
// thread. A slot's name is complete before the slot is marked used, for a
// handler running in another thread too.
constexpr int kSlots = 4;
constexpr int kFree = 0, kClaimed = 1, kNamed = 2;
char g_names[kSlots][PATH_MAX + 1];
std::atomic<int> g_used[kSlots] = {};
static_assert(std::atomic<int>::is_always_lock_free, "used from signal handlers");

// Rewrites, in any thread, between giving a new file its name and noting
// the name; and whether a handler has begun removing the noted files (the
// program is ending).
std::atomic<int> g_naming{0};
std::atomic<bool> g_ending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "used from signal handlers");

// The moment a new file gets its name, up to the noting of it. The ending
// signals wait in this thread meanwhile, and a handler running in another
// thread waits for the moment to pass, so no named file goes unnoted. Once a
// handler has begun removing the new files, no new file gets a name: the
// thread waits for the end of the program.
class Naming {
 public:
  Naming() {
    g_naming.fetch_add(1);
    if (g_ending.load()) {
      g_naming.fetch_sub(1);
      for (;;) ::pause();
    }
  }
  ~Naming() { g_naming.fetch_sub(1); }
  Naming(const Naming&) = delete;
  Naming& operator=(const Naming&) = delete;

 private:
  const EndingSignalsBlocked blocked_;  // taken first, given back last
};

}  // namespace

void remove_pending_temporaries() noexcept {
  g_ending.store(true);
  // A rewrite naming its new file in another thread notes it first (a second
  // at most: a system call that hangs does not hold the end of the program).
  for (int i = 0; i < 1000 && g_naming.load() > 0; ++i) {
    timespec pause{0, 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  for (int i = 0; i < kSlots; ++i) {
    if (g_used[i].load(std::memory_order_acquire) == kNamed) ::unlink(g_names[i]);
  }
}

// Called within a Naming, right after the file got the name.
// A slot is claimed (kClaimed) before its name is written, so that two
// rewrites in two threads never share one, and a handler looks only at
// slots whose name is complete (kNamed).
void ReplaceFile::set_temporary(std::string name) {
  temp_path_ = std::move(name);
  if (slot_ < 0 && temp_path_.size() <= PATH_MAX) {
    for (int i = 0; i < kSlots; ++i) {
      int expected = kFree;
      if (g_used[i].compare_exchange_strong(expected, kClaimed, std::memory_order_acquire)) {
        slot_ = i;
        break;
      }
    }
  }
  if (slot_ >= 0) {
    g_used[slot_].store(kClaimed, std::memory_order_relaxed);
    std::memcpy(g_names[slot_], temp_path_.c_str(), temp_path_.size() + 1);
    g_used[slot_].store(kNamed, std::memory_order_release);
  }
}

void ReplaceFile::drop_temporary() {
  if (slot_ >= 0) g_used[slot_].store(kFree, std::memory_order_release);
  slot_ = -1;
  temp_path_.clear();
}

ReplaceFile::~ReplaceFile() {
  fd_.reset();
  remove_temporary();
  remove_created();
}

void ReplaceFile::remove_temporary() {
  if (temp_path_.empty()) return;
  const EndingSignalsBlocked blocked;
  ::unlinkat(dir_.get(), temp_name_.c_str(), 0);
  drop_temporary();
}

// The empty file made for a dangling link goes again, if it is still the
// one made and still empty.
void ReplaceFile::remove_created() {
  if (!created_) return;
  created_ = false;
  struct stat st {};
  if (::fstatat(dir_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      st.st_dev == created_dev_ && st.st_ino == created_ino_ && st.st_size == 0) {
    ::unlinkat(dir_.get(), name_.c_str(), 0);
  }
}

// A new file under a temporary name beside the target. The name is noted as
// the file appears, so that no moment passes in which a signal would leave
// the file behind.
int ReplaceFile::create_named(Fd& fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = temporary_name(target_);
    const std::string name = base_name_of(path);
    const Naming naming;
    fd.reset(::openat(dir_.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd) {
      remove_temporary();
      temp_name_ = name;
      set_temporary(std::move(path));
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Finds the file `target` leads to and its directory. The system follows
// the links, so every check it makes on the way applies; a dangling link
// gets its file made, empty, by the system too.
int ReplaceFile::locate(const std::string& target) {
  if (int err = unprotected_link_refusal(target)) return err;
  Fd existing(::open(target.c_str(), O_PATH | O_CLOEXEC));
  if (!existing && errno == ENOENT && is_symbolic_link(target)) {
    existing.reset(::open(target.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!existing) return errno;
    struct stat st {};
    if (::fstat(existing.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
      created_ = true;
      created_dev_ = st.st_dev;
      created_ino_ = st.st_ino;
    }
  }
  if (!existing) {
    if (errno != ENOENT) return errno;
    // A new file of that name.
    dir_.reset(::open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir_) return errno;
    target_ = target;
    name_ = base_name_of(target);
    return 0;
  }
  // Only a regular file is ever replaced, and only one this process may
  // write: a rename over a device or a FIFO (by the superuser, over
  // /dev/null) would put a plain file in its place, and a file kept
  // read-only would go although the directory's permission alone let the
  // rename by. Writers that take devices and FIFOs write into them instead.
  struct stat st {};
  if (::fstat(existing.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  if (int err = read_only_refusal(st)) return err;
  FilePlace place;
  if (int err = find_place(existing.get(), target, place)) return err;
  dir_ = std::move(place.dir);
  target_ = std::move(place.path);
  name_ = std::move(place.name);
  if (::faccessat(dir_.get(), name_.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  // A second name, in this directory or another, would keep the old file:
  // the rewrite would split one schedule into two.
  if (st.st_nlink > 1) return EMLINK;
  return 0;
}

int ReplaceFile::open(const std::string& target, int mode) {
  if (int err = locate(target)) {
    remove_created();
    return err;
  }
  // The new file's name must be possible before anything is written.
  const std::string temporary = temporary_name(target_);
  if (temporary.size() > PATH_MAX || base_name_of(temporary).size() > NAME_MAX) {
    remove_created();
    return ENAMETOOLONG;
  }
  // An unnamed file in the target's directory: a crash while it is written
  // leaves nothing behind. It gets a name only when complete.
  fd_.reset(::openat(dir_.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
  if (!fd_ && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // The file system has no unnamed files: a named one, removed again when
    // the rewrite does not complete.
    if (int err = create_named(fd_)) {
      remove_created();
      return err;
    }
  }
  if (!fd_) {
    const int err = errno;
    remove_created();
    return err;
  }
  struct stat old {};
  if (::fstatat(dir_.get(), name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(old.st_mode)) {
    if (mode >= 0) old.st_mode = (old.st_mode & ~07777u) | (static_cast<mode_t>(mode) & 07777);
    keep_attributes_of(old);
  } else if (mode >= 0) {
    (void)::fchmod(fd_.get(), static_cast<mode_t>(mode) & 07777);
  }
  return 0;
}

namespace {

// Owner and group first (a change of owner clears the set-id bits), then the
// permission bits.
void give_attributes(int fd, const struct stat& like) {
  // Only the superuser may give a file away; a member of the group may still
  // give it the group, which is what lets the others of a shared schedule go
  // on writing it. Else the file keeps the writer's owner and group.
  if (::fchown(fd, like.st_uid, like.st_gid) != 0)
    (void)!::fchown(fd, static_cast<uid_t>(-1), like.st_gid);
  (void)::fchmod(fd, like.st_mode & 07777);
}

}  // namespace

void ReplaceFile::keep_attributes_of(const struct stat& like) { give_attributes(fd_.get(), like); }

void ReplaceFile::set_owner(uid_t uid, gid_t gid) {
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) return;
  st.st_uid = uid;
  st.st_gid = gid;
  give_attributes(fd_.get(), st);
}

// Links the complete unnamed file under a temporary name beside the target.
int ReplaceFile::give_name() {
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd_.get());
  int err = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = temporary_name(target_);
    const std::string name = base_name_of(path);
    const Naming naming;
    if (::linkat(AT_FDCWD, proc_path, dir_.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        ::linkat(fd_.get(), "", dir_.get(), name.c_str(), AT_EMPTY_PATH) == 0) {
      temp_name_ = name;
      set_temporary(std::move(path));
      return 0;
    }
    err = errno;
    if (err != EEXIST) break;
  }
  if (err != ENOENT && err != EPERM && err != EACCES) return err;

  // Without /proc the unnamed file cannot be linked: copy it into a named one.
  Fd fd;
  if (int cerr = create_named(fd)) return cerr;
  struct stat st {};
  if (::fstat(fd_.get(), &st) == 0) give_attributes(fd.get(), st);
  std::unique_ptr<char[]> chunk = std::make_unique<char[]>(kReadBuffer);
  off_t at = 0;
  for (;;) {
    size_t n = 0;
    if (int rerr = pread_all(fd_.get(), std::span<char>(chunk.get(), kReadBuffer), at, n))
      return rerr;
    if (n == 0) break;
    if (int werr = write_all(fd.get(), std::span<const char>(chunk.get(), n))) return werr;
    at += static_cast<off_t>(n);
  }
  if (int serr = sync_fd(fd.get())) return serr;
  fd_ = std::move(fd);
  return 0;
}

// The rename, and the directory's sync that makes it durable. The old file
// keeps a name (the new file's temporary one, by an exchanging rename) until
// that sync has worked; when it fails the two are exchanged back, so that the
// target is what it was and a rewrite reported as failed has not happened
// (an entry reported as failed is not in the file).
int ReplaceFile::put_in_place() {
  bool exchanged = false;
  bool existed = false;
  {
    const EndingSignalsBlocked blocked;
    struct stat st {};
    existed = ::fstatat(dir_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed && ::renameat2(dir_.get(), temp_name_.c_str(), dir_.get(), name_.c_str(),
                               RENAME_EXCHANGE) == 0) {
      exchanged = true;
    } else if (existed && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      return errno;
    } else {
      // A new target, or a file system without the exchanging rename.
      if (::renameat(dir_.get(), temp_name_.c_str(), dir_.get(), name_.c_str()) != 0) return errno;
      drop_temporary();
    }
  }
  const int err = sync_fd(dir_.get());
  const EndingSignalsBlocked blocked;
  if (err == 0) {
    // The temporary name now holds the old file.
    if (exchanged) remove_temporary();
    created_ = false;
    return 0;
  }
  if (exchanged) {
    if (::renameat2(dir_.get(), temp_name_.c_str(), dir_.get(), name_.c_str(), RENAME_EXCHANGE) ==
        0) {
      remove_temporary();
      remove_created();
    }
  } else if (!existed) {
    ::unlinkat(dir_.get(), name_.c_str(), 0);
  } else {
    // A file system without the exchanging rename: the old file is gone and
    // cannot come back. The target holds the new content, and saying that the
    // rewrite failed would make the user type an entry again and double it.
    return 0;
  }
  (void)sync_fd(dir_.get());
  return err;
}

int ReplaceFile::commit() {
  if (!fd_) return EBADF;
  if (int err = sync_fd(fd_.get())) return err;
  if (temp_path_.empty()) {
    if (int err = give_name()) return err;
  }
  if (int err = fd_.close()) return err;
  return put_in_place();
}

int open_in_place_unless_regular(const std::string& target, Fd& in_place) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return 0;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  in_place.reset(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
  return in_place ? 0 : errno;
}

}  // namespace platform
