#include "interchange/vdir.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <span>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

#include "charset/ascii.h"
#include "interchange/ics_writer.h"
#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/paths.h"
#include "platform/replace_writer.h"
#include "platform/sink.h"
#include "platform/syscalls.h"

namespace interchange {

namespace {

constexpr std::string_view kExtension = ".ics";
// An item file larger than this is no event of ours: it is not read to be
// compared, only written over.
constexpr off_t kLargestItem = 1 << 20;

// One calendar in memory.
class TextSink final : public platform::Sink {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  void write_line(std::string_view line) override {
    text.append(line);
    text.append("\r\n");
  }
  void finish() override {}
  std::string text;
};

// The directory and the parents it lacks, as `mkdir -p` makes them.
void make_directories(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return;
  if (errno != ENOENT) platform::raise_for_path(errno, dir);
  const std::string parent = platform::directory_of(dir);
  if (parent != dir && parent != "." && parent != "/") make_directories(parent);
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) platform::raise_for_path(errno, dir);
}

// The whole of a small file in the directory; nothing when it is missing,
// larger than kLargestItem or no regular file.
std::optional<std::string> read_item(int dir_fd, const std::string& name, const std::string& path) {
  platform::Fd fd(::openat(dir_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd) {
    if (errno == ENOENT || errno == ELOOP) return std::nullopt;
    platform::raise_for_path(errno, path);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) platform::raise_for_path(errno, path);
  if (!S_ISREG(st.st_mode) || st.st_size > kLargestItem) return std::nullopt;
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  if (const int err =
          platform::pread_all(fd.get(), std::span<char>(text.data(), text.size()), 0, got))
    platform::raise_for_path(err, path);
  text.resize(got);
  return text;
}

// An event's lines less its DTSTAMP, which says only when it was written.
std::string without_stamp(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    size_t end = text.find('\n');
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(0, end);
    if (line.substr(0, 8) != "DTSTAMP:") out.append(line);
    text.remove_prefix(end);
  }
  return out;
}

// Whether a file of the collection is one this program wrote: named after a
// UID of ours, which its UID line gives.
bool ours(int dir_fd, const std::string& name, const std::string& path) {
  const std::string_view uid = std::string_view(name).substr(0, name.size() - kExtension.size());
  if (!uid.ends_with(kUidDomain)) return false;
  const std::optional<std::string> text = read_item(dir_fd, name, path);
  if (!text) return false;
  const std::string line = "UID:" + std::string(uid) + "\r\n";
  return text->compare(0, line.size(), line) == 0 || text->find("\n" + line) != std::string::npos;
}

// The new file of a rewrite that a killed export left: "UID.ics" of ours
// and the suffix of platform::temporary_name, ".<12 hex digits>.new".
bool leftover(std::string_view name) {
  constexpr size_t kSuffix = 1 + 12 + 4;
  if (name.size() <= kSuffix || !name.ends_with(".new")) return false;
  const std::string_view hex = name.substr(name.size() - kSuffix + 1, 12);
  for (char c : hex) {
    if (!ascii::is_digit(c) && (c < 'a' || c > 'f')) return false;
  }
  const std::string_view item = name.substr(0, name.size() - kSuffix);
  return name[item.size()] == '.' && item.ends_with(std::string(kUidDomain) + ".ics");
}

// Writes `text` as the file `path` through a new file renamed into place.
void put_file(const std::string& path, std::string_view text) {
  platform::ReplaceWriter writer(path);
  writer.write(text);
  writer.finish();
}

// A metadata file ("displayname", "color"): its value as it stands, no line end.
void put_meta(int dir_fd, const std::string& dir, const std::string& key, const std::string& value,
              bool replace) {
  const std::string path = dir + "/" + key;
  const std::optional<std::string> now = read_item(dir_fd, key, path);
  if (now && (!replace || *now == value)) return;
  put_file(path, value);
}

class Collection {
 public:
  explicit Collection(const std::string& dir) : dir_(dir) {
    make_directories(dir_);
    fd_.reset(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd_) platform::raise_for_path(errno, dir_);
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) throw CollectionBusy("another export is writing it");
      platform::raise_for_path(errno, dir_);
    }
  }

  int fd() const { return fd_.get(); }
  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Every name in the directory, but "." and "..".
  template <class Visit>
  void each_name(Visit&& visit) const {
    const int copy = ::dup(fd_.get());
    if (copy < 0) platform::raise_for_path(errno, dir_);
    DIR* d = ::fdopendir(copy);
    if (d == nullptr) {
      ::close(copy);
      platform::raise_for_path(errno, dir_);
    }
    ::rewinddir(d);
    std::vector<std::string> names;
    errno = 0;
    while (const struct dirent* e = ::readdir(d)) {
      const std::string_view name = e->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    const int err = errno;
    ::closedir(d);
    if (err != 0) platform::raise_for_path(err, dir_);
    for (const std::string& name : names) visit(name);
  }

  void remove(const std::string& name) const {
    if (::unlinkat(fd_.get(), name.c_str(), 0) != 0 && errno != ENOENT)
      platform::raise_for_path(errno, path(name));
  }

  void sync() const {
    if (const int err = platform::sync_fd(fd_.get())) platform::raise_for_path(err, dir_);
  }

 private:
  std::string dir_;
  platform::Fd fd_;
};

// The changed items of an export, each written under a new name beside its
// own and put in place together: one sync of the file system for all their
// bytes, then the renames, then one sync of the directory, so that a
// collection of thousands costs two syncs rather than two an item. Until the
// renames every item is as it was; a kill before them leaves only new files,
// which the next export removes (`leftover`).
class PendingItems {
 public:
  explicit PendingItems(const Collection& collection) : collection_(collection) {}
  PendingItems(const PendingItems&) = delete;
  PendingItems& operator=(const PendingItems&) = delete;
  ~PendingItems() {
    for (const Item& item : items_) ::unlinkat(collection_.fd(), item.new_name.c_str(), 0);
  }

  void add(const std::string& file, std::string_view text) {
    Item item{platform::base_name_of(platform::temporary_name(collection_.path(file))), file};
    platform::Fd fd(::openat(collection_.fd(), item.new_name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd) platform::raise_for_path(errno, collection_.path(item.new_name));
    items_.push_back(std::move(item));
    const std::string& path = collection_.path(items_.back().new_name);
    if (const int err = platform::write_all(fd.get(), text)) platform::raise_for_path(err, path);
    if (::close(fd.release()) != 0) platform::raise_for_path(errno, path);
    if (items_.size() >= kBatch) put_in_place();
  }

  void put_in_place() {
    if (items_.empty()) return;
    if (::syncfs(collection_.fd()) != 0) platform::raise_for_path(errno, collection_.dir());
    while (!items_.empty()) {
      const Item& item = items_.back();
      if (::renameat(collection_.fd(), item.new_name.c_str(), collection_.fd(),
                     item.name.c_str()) != 0)
        platform::raise_for_path(errno, collection_.path(item.name));
      items_.pop_back();
    }
    collection_.sync();
  }

 private:
  // So many at most wait for their rename: memory stays flat in the size of
  // the schedule.
  static constexpr size_t kBatch = 1024;
  struct Item {
    std::string new_name;
    std::string name;
  };
  const Collection& collection_;
  std::vector<Item> items_;
};

}  // namespace

VdirCounts export_vdir(const store::ScheduleFile& schedule, const ExportOptions& options,
                       const std::string& dir, const std::optional<std::string>& name,
                       const SkipReport& skipped) {
  const Collection collection(dir);
  VdirCounts counts;
  bool removed_any = false;
  // A killed export's new files first.
  collection.each_name([&](const std::string& entry) {
    if (leftover(entry)) {
      collection.remove(entry);
      removed_any = true;
    }
  });

  TextSink calendar;
  IcsWriter writer(calendar, options.stamp, options.alarm_minutes);
  std::unordered_set<std::string> written;
  PendingItems pending(collection);
  counts.events = for_each_event(
      schedule, options, skipped, [&](const std::string& uid, const model::Showing& s) {
        calendar.text.clear();
        writer.restart();
        writer.event(uid, s.channel, s.title, s.start, s.end, s.playing_minutes);
        writer.finish();
        std::string file = uid + std::string(kExtension);
        const std::string path = collection.path(file);
        const std::optional<std::string> before = read_item(collection.fd(), file, path);
        if (before && without_stamp(*before) == without_stamp(calendar.text)) {
          ++counts.unchanged;
        } else {
          pending.add(file, calendar.text);
          ++(before ? counts.changed : counts.added);
        }
        written.insert(std::move(file));
      });
  pending.put_in_place();

  collection.each_name([&](const std::string& entry) {
    if (!entry.ends_with(kExtension) || written.count(entry) != 0) return;
    if (!ours(collection.fd(), entry, collection.path(entry))) return;
    collection.remove(entry);
    removed_any = true;
    ++counts.removed;
  });
  if (removed_any) collection.sync();

  put_meta(collection.fd(), dir, "displayname", name.value_or(kDefaultCollectionName),
           name.has_value());
  put_meta(collection.fd(), dir, "color", kCollectionColour, false);
  return counts;
}

}  // namespace interchange
