#include "platform/fd.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

void detail::FdClose::operator()(FdNumber number) const noexcept { ::close(number.fd); }

int Fd::close() noexcept {
  if (!handle_) return 0;
  // After an interrupted close the descriptor is gone all the same.
  if (::close(release()) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace platform
