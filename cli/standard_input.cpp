/*
 * Copies standard input block by block into an unnamed file until a read brings no bytes, then
 * names the copy through its open descriptor.
 */
#include "cli/standard_input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <span>

#include "cli/output.h"
#include "platform/syscalls.h"

namespace cli {

namespace {

// An unnamed file: in memory where the system has such files, else one in
// the temporary directory, unlinked at once.
platform::Fd unnamed_file() {
  platform::Fd fd(::memfd_create("reelregs-standard-input", MFD_CLOEXEC));
  // Only ENOSYS, a kernel without this call, leads on to the temporary directory; after another
  // failure the constructor reports errno.
  if (fd || errno != ENOSYS) return fd;
  const char* dir = std::getenv("TMPDIR");
  std::string name =
      std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/reelregs-XXXXXX";
  fd = platform::Fd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd) ::unlink(name.c_str());
  return fd;
}

}  // namespace

SpooledInput::SpooledInput() : copy_(unnamed_file()) {
  if (!copy_) throw_file_error(kStandardInputName, errno);
  constexpr size_t kBlock = 1 << 16;
  const auto buffer = std::make_unique<char[]>(kBlock);
  for (;;) {
    size_t got = 0;
    if (const int err =
            platform::read_some(STDIN_FILENO, std::span<char>(buffer.get(), kBlock), got))
      throw_file_error(kStandardInputName, err);
    if (got == 0) break;
    if (const int err = platform::write_all(copy_.get(), std::span<const char>(buffer.get(), got)))
      throw_file_error(kStandardInputName, err);
  }
  // Opening this name starts at offset 0, although copy_ itself stands at the end after the
  // writes; the number is valid only while copy_ stays open.
  path_ = "/proc/self/fd/" + std::to_string(copy_.get());
}

}  // namespace cli
