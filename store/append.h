// Adding records to the end of a text file, durably.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace store {

// Appends the records, each with CR LF, in one durable append: the file is
// created when missing (through a symbolic link, the file it leads to);
// writing starts at the first byte 26 of the file, where the content every
// reader sees ends, or else at the end; when the byte before the writing
// position is not an LF, a CR LF goes first so the records never merge with a
// hand-edited last line.
// - When only more bytes 26 follow the first one (the end padding editors
//   leave), the records take the place of the padding.
// - When other bytes follow it, they are the user's all the same: the file is
//   rewritten crash-safely with the records before the mark, and the mark and
//   everything after it unchanged behind them.
// Where the content ends is remembered for the file as this process left it
// (device, inode, size, modification and change times, last bytes), so the
// next append of the session starts there without reading the file again;
// any change between (an editor, another program) and it is read again.
// The records are written by a process of their own, which a kill of the
// program or of its process group does not reach: once started, the append
// is finished (or taken back on a failure) even when the program is killed,
// SIGKILL included, and the schedule's lock is held until it is.
// The records are on disk when the call returns (and the directory entry too
// when the file was created). Any failure, the sync's and the close's
// included, first puts the file back as it was (a file this call created is
// removed again), then raises platform::Error. A FIFO, device or
// socket in the file's place is refused before anything is written.
void append_lines(const std::string& path, std::span<const std::string> lines);

// Records that need not all be in memory at once (the import's, kept in a
// temporary file past a budget): their bytes, each record with its CR LF.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // How many bytes there are.
  virtual uint64_t size() const = 0;
  // Up to out.size() bytes from byte `at` into `out`, *got set to how many
  // (0 only past the end); 0 or the errno. Async-signal-safe: the writer
  // process reads the records through it.
  virtual int read_at(uint64_t at, std::span<char> out, size_t* got) const noexcept = 0;
};

// append_lines with the records of `records`, streamed: the same append,
// roll-back and guarantees, with no more of the records in memory than a
// buffer's worth. Nothing happens when it has no bytes.
void append_records(const std::string& path, const RecordSource& records);

// One record: append_lines with one line.
void append_line(const std::string& path, std::string_view line);

}  // namespace store
