/*
 * Turns failures into one thrown type. The raise functions build an Error from a Failure or an
 * errno value, and Failure codes take their text from a single private category. For a named file,
 * ENOENT is first split by whether its directory can be found.
 */
#include "platform/errors.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

namespace {

class FailureCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "reel"; }
  std::string message(int value) const override {
    switch (static_cast<Failure>(value)) {
      case Failure::kPathNotFound: return "no such directory";
      case Failure::kNotRegularFile: return "not a regular file";
      case Failure::kFileAlreadyOpen: return "the file is already open";
      case Failure::kDeviceTimeout: return "the printer does not answer";
      case Failure::kDeviceFault: return "the printer failed";
      case Failure::kIllegalFunctionCall: return "the command cannot be run";
    }
    // Reached by a number outside the enum, which an error_code can carry.
    return "unknown failure";
  }
  std::error_condition default_error_condition(int value) const noexcept override {
    if (static_cast<Failure>(value) == Failure::kPathNotFound) {
      return std::make_error_condition(std::errc::no_such_file_or_directory);
    }
    // The other failures match no system condition, only their own value in this category.
    return {value, *this};
  }
};

std::system_error with_path(std::error_code code, const std::string& path) {
  return path.empty() ? std::system_error(code) : std::system_error(code, path);
}

}  // namespace

const std::error_category& failure_category() noexcept {
  // One instance for the whole program, because error categories compare by address.
  static const FailureCategory category;
  return category;
}

std::error_code make_error_code(Failure failure) noexcept {
  return {static_cast<int>(failure), failure_category()};
}

Error::Error(std::error_code code, std::string path)
    : std::system_error(with_path(code, path)), path_(std::move(path)) {}

Error::Error(int err, std::string path)
    : Error(std::error_code(err, std::generic_category()), std::move(path)) {}

std::string system_words(const std::error_code& code) {
  return code.default_error_condition().message();
}

void raise(Failure failure, const std::string& path) {
  throw Error(make_error_code(failure), path);
}

void raise_errno(int err, const std::string& path) { throw Error(err, path); }

void raise_for_path(int err, const std::string& path) {
  if (err == ENOENT) {
    auto slash = path.rfind('/');
    // For "a/b.txt" the directory "a" is looked up; "b.txt" and "/b.txt" name none to check and
    // stay ENOENT.
    if (slash != std::string::npos && slash != 0) {
      struct stat st {};
      if (::stat(path.substr(0, slash).c_str(), &st) != 0) raise(Failure::kPathNotFound, path);
    }
  }
  raise_errno(err, path);
}

}  // namespace platform
