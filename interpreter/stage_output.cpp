#include "interpreter/stage_output.h"

#include <cerrno>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include "charset/ascii.h"
#include "interpreter/failure.h"
#include "interpreter/printable.h"
#include "platform/paths.h"
#include "platform/syscalls.h"
#include "platform/write_refusals.h"
#include "store/end_of_file.h"
#include "store/instance_lock.h"
#include "store/rollback.h"
#include "platform/errors.h"

namespace interpreter {

StageOutput StageOutput::to_stdout() {
  StageOutput out;
  out.kind_ = Kind::kStdout;
  out.terminal_ = ::isatty(1) == 1;
  out.name_ = "standard output";
  out.buffer_.reserve(kBufferSize);
  return out;
}

StageOutput StageOutput::to_pipe(platform::Fd fd) {
  StageOutput out;
  out.kind_ = Kind::kPipe;
  out.file_ = std::move(fd);
  out.limit_ = kPipeBufferSize;
  out.name_ = "pipe";
  return out;
}

namespace {

// A file in a directory whose schedule a Reel Register holds (or the
// schedule file itself, by any of its names) is written only by a reelcmd
// that program started: one run from a shell beside it would lose the
// entries the program adds meanwhile when its new file takes the old one's
// place. A device or a FIFO is written in place and needs no lock.
void claim_for_writing(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return;
  store::InstanceLock::Refusal why;
  if (store::InstanceLock::claim(name, &why)) return;
  std::string text = store::refusal_text(why);
  text[0] = ascii::to_upper(text[0]);
  throw CommandFailure{text + ", not written - " + name};
}

}  // namespace

StageOutput StageOutput::to_file(const std::string& name, bool append) {
  StageOutput out;
  out.name_ = name;
  claim_for_writing(name);
  if (int err = platform::unprotected_link_refusal(name)) fail_for_file(err, name);
  if (append) {
    // A ">>" or an entry that was cut off gets its file back first.
    try {
      store::roll_back_unfinished_for(name);
    } catch (const platform::Error& e) {
      fail_for_file(e.code().value(), name);
    }
    // Appended (O_APPEND): the bytes go to the file's end as it is when they
    // are written, never over what another writer added meanwhile.
    out.file_.reset(::open(name.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (!out.file_) fail_for_file(errno, name);
    const int fd = out.file_.get();
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail_for_file(errno, name);
    if (!S_ISREG(st.st_mode)) {
      out.kind_ = Kind::kDevice;
      out.terminal_ = ::isatty(fd) == 1;
      return out;
    }
    if (int err = platform::read_only_refusal(st)) fail_for_file(err, name);
    out.kind_ = Kind::kAppend;
    out.append_start_ = st.st_size;
    if (st.st_size > 0) {
      char last = 0;
      if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last == store::kEndOfFile) {
        out.append_start_ = st.st_size - 1;
        out.had_end_marker_ = true;
      }
    }
    out.append_pos_ = out.append_start_;
    // Before the first byte goes: the size and the byte 26 the output cuts
    // off, durable, for the next holder of the lock to put back should this
    // process be killed in the middle.
    try {
      out.record_ = store::AppendRecord::before_append(
          name, st, out.append_start_,
          out.had_end_marker_ ? std::string_view(&store::kEndOfFile, 1) : std::string_view(), -1);
    } catch (const platform::Error& e) {
      fail_for_file(e.code().value(), name);
    }
    out.buffer_.reserve(kBufferSize);
    return out;
  }

  // The system follows a link to the file it leads to; that file is the one
  // replaced, so a link stays a link (platform::ReplaceFile).
  // A device or a FIFO is written in place (the decision ReplaceWriter makes).
  if (int err = platform::open_in_place_unless_regular(name, out.file_)) fail_for_file(err, name);
  if (out.file_) {
    out.kind_ = Kind::kDevice;
    out.terminal_ = ::isatty(out.file_.get()) == 1;
    return out;
  }
  out.kind_ = Kind::kFile;
  out.new_ = std::make_unique<platform::ReplaceFile>();
  // The new file keeps the permission bits and, as far as the system allows,
  // the owner of the file it replaces; a file that may not be written is not
  // replaced, nor one with a second name.
  if (int err = out.new_->open(name)) fail_for_file(err, name);
  out.buffer_.reserve(kBufferSize);
  return out;
}

StageOutput::~StageOutput() {
  if (!done_) discard();
}

int StageOutput::fd() const {
  switch (kind_) {
    case Kind::kStdout: return 1;
    case Kind::kFile: return new_ ? new_->fd() : -1;
    case Kind::kAppend:
    case Kind::kDevice:
    case Kind::kPipe: break;
  }
  return file_.get();
}

void StageOutput::write_raw(std::string_view bytes) {
  if (buffer_.size() + bytes.size() <= limit_) {
    buffer_.append(bytes);
  } else {
    write_large(bytes);
  }
}

void StageOutput::write_for_terminal(std::string_view bytes) {
  append_for_terminal(buffer_, bytes);
  if (buffer_.size() >= limit_) flush();
}

void StageOutput::write_large(std::string_view bytes) {
  flush();
  if (bytes.size() < limit_) {
    buffer_.append(bytes);
  } else {
    emit(bytes.data(), bytes.size());
  }
}

void StageOutput::emit(const char* data, size_t size) {
  const std::span<const char> bytes(data, size);
  if (kind_ != Kind::kAppend) {
    if (int err = platform::write_all(fd(), bytes)) {
      if (kind_ == Kind::kPipe && err == EPIPE) throw PipeClosed{};
      fail_for_file(err, name_);
    }
    return;
  }
  // The byte 26 that ended the file goes before the first bytes are added
  // (a command that adds nothing leaves it).
  if (append_pos_ == append_start_ && had_end_marker_ && ::ftruncate(fd(), append_start_) != 0) {
    fail_for_file(errno, name_);
  }
  if (int err = platform::write_all(fd(), bytes)) fail_for_file(err, name_);
  append_pos_ += static_cast<long long>(size);
}

void StageOutput::flush() {
  if (buffer_.empty()) return;
  emit(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void StageOutput::finish() {
  if (done_) return;
  flush();
  if (kind_ == Kind::kAppend) {
    if (::fsync(file_.get()) != 0) fail_for_file(errno, name_);
    if (int err = record_.clear()) fail_for_file(err, name_);
  }
  if (kind_ == Kind::kFile) {
    if (int err = new_->commit()) fail_for_file(err, name_);
  }
  file_.reset();
  new_.reset();
  done_ = true;
}

void StageOutput::discard() {
  done_ = true;
  buffer_.clear();
  if (kind_ == Kind::kAppend && file_ && append_pos_ != append_start_) {
    // Whatever a failed command had appended goes again.
    if (::ftruncate(file_.get(), append_start_) == 0 && had_end_marker_) {
      (void)platform::write_all(file_.get(), std::string_view(&store::kEndOfFile, 1));
    }
    if (::fsync(file_.get()) == 0) (void)record_.clear();
  } else {
    (void)record_.clear();
  }
  file_.reset();
  // An unfinished new file goes with it.
  new_.reset();
}

}  // namespace interpreter
