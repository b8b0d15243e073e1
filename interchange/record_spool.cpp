#include "interchange/record_spool.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/line_buffer.h"
#include "platform/syscalls.h"

namespace interchange {

namespace {

// Where the temporary file goes: TMPDIR, else /tmp.
std::string temporary_directory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// The temporary file failed with `err`.
[[noreturn]] void fail(int err) {
  throw SpoolError(temporary_directory(), std::error_code(err, std::generic_category()));
}

// A file of no name in `dir`, open for reading and writing; -1 and errno
// when the file system gives none.
int nameless_file(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  const int first = errno;
  // Where O_TMPFILE is not supported: a named file, unlinked at once.
  std::string name = dir + "/.reelregs-spool-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) {
    // The failure of the named file tells more, unless O_TMPFILE's was no
    // lack of support.
    if (first != EOPNOTSUPP && first != EISDIR && first != EINVAL) errno = first;
    return -1;
  }
  if (::unlink(name.c_str()) != 0) {
    const int err = errno;
    ::close(named);
    errno = err;
    return -1;
  }
  return named;
}

// A record's line end, and the byte that marks a dropped record in its
// first place (no record holds it).
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kDropped = '\0';
// The longest record with its line end: the fixed fields and the title.
constexpr size_t kLongestRecord = 128;

}  // namespace

SpoolError::SpoolError(std::string directory, std::error_code code)
    : std::runtime_error(directory + ": " + code.message()),
      directory_(std::move(directory)),
      code_(code) {}

Spool::Spool(size_t memory_budget)
    : budget_(memory_budget), flush_at_(std::min<size_t>(memory_budget, size_t{1} << 16)) {}

void Spool::append(std::string_view bytes) {
  if (head_.size() < budget_ && in_file_ == 0 && pending_.empty()) {
    const size_t take = std::min(bytes.size(), budget_ - head_.size());
    head_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
  }
  if (bytes.empty()) return;
  pending_.append(bytes);
  if (pending_.size() > flush_at_) flush();
}

void Spool::flush() {
  if (pending_.empty()) return;
  if (!file_) {
    file_.reset(nameless_file(temporary_directory()));
    if (!file_) fail(errno);
  }
  if (int err = platform::pwrite_all(file_.get(), pending_, static_cast<off_t>(in_file_)))
    fail(err);
  in_file_ += pending_.size();
  pending_.clear();
}

int Spool::read_at(uint64_t at, std::span<char> out, size_t* got) const noexcept {
  *got = 0;
  if (at < head_.size()) {
    *got = head_.copy(out.data(), out.size(), static_cast<size_t>(at));
    return 0;
  }
  at -= head_.size();
  if (at < in_file_) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(out.size(), in_file_ - at));
    return platform::pread_all(file_.get(), out.first(want), static_cast<off_t>(at), *got);
  }
  at -= in_file_;
  if (at < pending_.size()) *got = pending_.copy(out.data(), out.size(), static_cast<size_t>(at));
  return 0;
}

void Spool::read(uint64_t at, std::span<char> out) const {
  size_t done = 0;
  while (done < out.size()) {
    size_t got = 0;
    if (int err = read_at(at + done, out.subspan(done), &got)) fail(err);
    if (got == 0) fail(EIO);  // past the end
    done += got;
  }
}

void Spool::overwrite(uint64_t at, std::string_view bytes) {
  if (at < head_.size()) {
    const size_t n = std::min<size_t>(bytes.size(), head_.size() - static_cast<size_t>(at));
    head_.replace(static_cast<size_t>(at), n, bytes.substr(0, n));
    bytes.remove_prefix(n);
    at = head_.size();
  }
  if (bytes.empty()) return;
  uint64_t in = at - head_.size();
  if (in < in_file_) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(bytes.size(), in_file_ - in));
    if (int err = platform::pwrite_all(file_.get(), bytes.substr(0, n), static_cast<off_t>(in)))
      fail(err);
    bytes.remove_prefix(n);
    in += n;
  }
  if (bytes.empty()) return;
  pending_.replace(static_cast<size_t>(in - in_file_), bytes.size(), bytes);
}

void Spool::truncate(uint64_t size) {
  if (size <= head_.size()) {
    head_.resize(static_cast<size_t>(size));
    pending_.clear();
    in_file_ = 0;
  } else if (size - head_.size() <= in_file_) {
    in_file_ = size - head_.size();
    pending_.clear();
  } else {
    pending_.resize(static_cast<size_t>(size - head_.size() - in_file_));
    return;
  }
  if (file_ && ::ftruncate(file_.get(), static_cast<off_t>(in_file_)) != 0) fail(errno);
}

RecordSpool::RecordSpool(size_t memory_budget) : bytes_(memory_budget) {}

size_t RecordSpool::slot_of(std::string_view line, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  const Slot tag = tag_of(hash);
  for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
    const Slot s = slots_[i];
    if (s == 0 || ((s & ~kPlaceMask) == tag && holds((s & kPlaceMask) - 1, line))) return i;
  }
}

bool RecordSpool::holds(uint64_t offset, std::string_view line) const {
  char bytes[kLongestRecord];
  const size_t want = line.size() + kLineEnd.size();
  if (want > sizeof bytes || offset + want > bytes_.size()) return false;
  bytes_.read(offset, std::span<char>(bytes, want));
  return std::string_view(bytes, line.size()) == line &&
         std::string_view(bytes + line.size(), kLineEnd.size()) == kLineEnd;
}

void RecordSpool::make_table(size_t capacity) {
  slots_ = {};  // never the old table beside the new one
  slots_.assign(capacity, 0);
  const size_t mask = capacity - 1;
  each_record([&](uint64_t offset, std::string_view line) {
    const uint64_t hash = std::hash<std::string_view>{}(line);
    size_t i = static_cast<size_t>(hash) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = tag_of(hash) | (offset + 1);
  });
}

void RecordSpool::reserve(size_t records) {
  size_t capacity = 1024;
  while (capacity / 4 * 3 < records) capacity *= 2;
  if (capacity > slots_.size()) make_table(capacity);
}

bool RecordSpool::add(std::string_view line) {
  if (sealed_) throw std::logic_error("a line added to a sealed spool");
  if ((count_ + 1) * 4 > slots_.size() * 3) make_table(slots_.empty() ? 1024 : slots_.size() * 2);
  const uint64_t hash = std::hash<std::string_view>{}(line);
  const size_t i = slot_of(line, hash);
  if (slots_[i] != 0) return false;
  const uint64_t offset = bytes_.size();
  if (offset >= kPlaceMask) fail(EFBIG);
  slots_[i] = tag_of(hash) | (offset + 1);
  bytes_.append(line);
  bytes_.append(kLineEnd);
  ++count_;
  return true;
}

bool RecordSpool::drop(std::string_view line) {
  if (sealed_ || slots_.empty() || line.empty()) return false;
  // A dropped record holds the mark in its first place, and so matches no
  // line again.
  const size_t i = slot_of(line, std::hash<std::string_view>{}(line));
  if (slots_[i] == 0) return false;
  bytes_.overwrite((slots_[i] & kPlaceMask) - 1, std::string_view(&kDropped, 1));
  ++dropped_;
  return true;
}

void RecordSpool::seal() {
  if (sealed_) return;
  sealed_ = true;
  slots_ = {};
  if (dropped_ == 0) return;
  // The records kept move up over the dropped ones, in place: what is
  // written never passes what is read already.
  uint64_t to = 0;
  std::string kept;
  const auto put = [&] {
    bytes_.overwrite(to, kept);
    to += kept.size();
    kept.clear();
  };
  each([&](std::string_view line) {
    kept.append(line);
    kept.append(kLineEnd);
    if (kept.size() >= platform::kReadBuffer) put();
  });
  put();
  bytes_.truncate(to);
}

void RecordSpool::each_record(const std::function<void(uint64_t, std::string_view)>& work) const {
  std::string chunk(platform::kReadBuffer, '\0');
  const uint64_t end = bytes_.size();
  for (uint64_t from = 0; from < end;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), end - from));
    bytes_.read(from, std::span<char>(chunk.data(), want));
    const std::string_view rest(chunk.data(), want);
    size_t whole = 0;
    for (size_t nl; (nl = rest.find('\n', whole)) != std::string_view::npos; whole = nl + 1) {
      // Without its CR LF; a dropped one too.
      work(from + whole, rest.substr(whole, nl - whole - 1));
    }
    // No record ends within a chunk only in a damaged spool.
    if (whole == 0) fail(EIO);
    from += whole;
  }
}

void RecordSpool::each(const std::function<void(std::string_view)>& work) const {
  each_record([&](uint64_t, std::string_view line) {
    if (line.empty() || line.front() != kDropped) work(line);
  });
}

std::vector<std::string> RecordSpool::lines() const {
  std::vector<std::string> out;
  out.reserve(count());
  each([&](std::string_view line) { out.emplace_back(line); });
  return out;
}

int RecordSpool::read_at(uint64_t at, std::span<char> out, size_t* got) const noexcept {
  return bytes_.read_at(at, out, got);
}

}  // namespace interchange
