#include "store/kept_lines.h"

#include <cstring>
#include <memory>

#include "platform/replace_writer.h"
#include "store/file_work.h"
#include "store/line_reader.h"
#include "store/regular_file.h"

namespace store {

namespace {

// The lines that stay, gathered into large blocks for the new file: a run
// of kept lines that already end in CR LF is copied as it is, in one piece.
class KeptLines {
 public:
  explicit KeptLines(platform::Sink& writer)
      : writer_(writer), block_(std::make_unique_for_overwrite<char[]>(kBlock)) {}

  // Bytes of whole lines, each ended by CR LF.
  void put(std::string_view bytes) {
    if (bytes.size() >= kBlock / 2) {
      send();
      writer_.write(bytes);
      return;
    }
    if (used_ + bytes.size() > kBlock) send();
    std::memcpy(block_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  void send() {
    if (used_ != 0) writer_.write(std::string_view(block_.get(), used_));
    used_ = 0;
  }

 private:
  static constexpr size_t kBlock = size_t{1} << 18;
  platform::Sink& writer_;
  std::unique_ptr<char[]> block_;
  size_t used_ = 0;
};

}  // namespace

void copy_kept_lines(const std::string& from, const std::string& to, const KeepRule& keep) {
  LineReader reader(from);
  platform::ReplaceWriter writer(to, from);
  KeptLines kept(writer);
  std::string_view lines;
  while (reader.next_lines(lines)) {
    const char* p = lines.data();
    const char* const end = p + lines.size();
    const char* run = p;  // the kept lines from here to p go out as they are
    while (p < end) {
      const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char* next = lf ? lf + 1 : end;
      // The line without its line end: the LF and a CR right before it, or
      // for the last line, which may have no LF, a CR that ends the content.
      const char* stop = lf ? lf : end;
      const bool crlf = lf && lf > p && lf[-1] == '\r';
      if (stop > p && stop[-1] == '\r') --stop;
      const std::string_view line(p, static_cast<size_t>(stop - p));
      const bool stays = keep(line);
      if (!stays || !crlf) {
        kept.put(std::string_view(run, static_cast<size_t>(p - run)));
        if (stays) {
          // A line ended by LF alone, or the last one with no end: CR LF added.
          kept.put(line);
          kept.put("\r\n");
        }
        run = next;
      }
      p = next;
    }
    kept.put(std::string_view(run, static_cast<size_t>(end - run)));
  }
  kept.send();
  // Readers stop at the first byte 26; what lies behind it is the user's
  // all the same and goes along unchanged.
  std::string_view tail;
  while (reader.next_tail(tail)) writer.write(tail);
  reader.close();
  writer.finish();
}

void rewrite_schedule(const std::string& schedule_file, const KeepRule& keep) {
  const FileWork work;
  refuse_unless_rewritable(schedule_file);
  copy_kept_lines(schedule_file, schedule_file, keep);
}

}  // namespace store
