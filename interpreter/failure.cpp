#include "interpreter/failure.h"

#include <cerrno>

#include "platform/errors.h"

namespace interpreter {

void fail_for_file(int err, const std::string& name) {
  const char* text = err == ENOENT ? platform::msg::kFileNotFound : platform::message_for_errno(err);
  throw CommandFailure{std::string(text) + " - " + name};
}

}  // namespace interpreter
