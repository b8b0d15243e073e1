#include "interpreter/failure.h"

#include <cerrno>

#include "messages/old_runtime.h"

namespace interpreter {

void fail_for_file(int err, const std::string& name) {
  // A file with a second name (a hard link) is not replaced: the other name
  // would keep the old file.
  if (err == EMLINK)
    throw CommandFailure{"File has more than one name (hard links), not replaced - " + name};
  throw CommandFailure{std::string(messages::for_errno(err)) + " - " + name};
}

}  // namespace interpreter
