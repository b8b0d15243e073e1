// The file operations of the program: the only code that touches the schedule
// file. Every failure raises platform::RuntimeError with the message of the
// fatal error report.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// A text file opened for reading line by line. A line ends at LF; a CR right
// before the LF is not part of the line; a byte 26 ends the content; a last
// line without a line end still counts. Every other byte passes through.
class LineReader {
 public:
  // Raises "File not found" (and the other open failures).
  explicit LineReader(const std::string& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its line end; false at the end of the content.
  bool next(std::string& line);
  // As next, without a copy: the view holds until the next call.
  bool next_view(std::string_view& line);
  void close();
  // The permission bits of the open file (for a rewrite that keeps them).
  mode_t mode() const { return mode_; }

 private:
  bool fill();

  int fd_ = -1;
  std::string path_;
  mode_t mode_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::string carry_;  // a line that runs over the end of the buffer
  size_t begin_ = 0;  // first unread byte in buffer_
  size_t end_ = 0;    // one past the last valid byte
  bool at_end_ = false;  // nothing more will come from the file
};

// Appends one record with CR LF, durably: the file is created when missing;
// when any of its last 128 bytes is a byte 26, writing starts at the first
// such byte; when the byte before the writing position is not an LF, a CR LF
// goes first so the record never merges with a hand-edited last line. The
// record is on disk when the call returns (and the directory entry too when
// the file was created). On a failed write the file keeps its former content.
void append_line(const std::string& path, std::string_view line);

// A file opened for writing: created, or emptied when it exists.
class LineWriter {
 public:
  explicit LineWriter(const std::string& path);
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // The line followed by CR LF (buffered).
  void write_line(std::string_view line);
  // Writes what is buffered, syncs a regular file to disk and closes;
  // raises on any failure. A writer destroyed without close() drops what is
  // still buffered.
  void close();

 private:
  void flush();

  int fd_ = -1;
  bool regular_ = false;
  std::string path_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

// A crash-safe rewrite of a file: the lines go to a new file in the same
// directory, and commit() syncs it and puts it in place of the target in one
// rename, then syncs the directory. Until commit() the target is untouched;
// a writer destroyed without commit() leaves nothing behind.
class ReplaceWriter {
 public:
  // The new file gets the permission bits `mode`; with a negative mode, those
  // a newly created file gets (0666 less the umask).
  explicit ReplaceWriter(const std::string& target, int mode = -1);
  ~ReplaceWriter();
  ReplaceWriter(const ReplaceWriter&) = delete;
  ReplaceWriter& operator=(const ReplaceWriter&) = delete;

  void write_line(std::string_view line);
  void commit();

 private:
  void flush();
  void give_name();

  int fd_ = -1;
  std::string target_;
  std::string directory_;
  std::string temp_path_;  // empty while the new file has no name
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  off_t written_ = 0;      // bytes handed to the system
  off_t written_back_ = 0;  // of those, bytes whose write-back has been started
};

bool file_exists(const std::string& path);
// Both names lead to the same file (same device and inode).
bool same_file(const std::string& a, const std::string& b);
// Renames, replacing an existing `to` as the system does; raises.
void rename_file(const std::string& from, const std::string& to);
// Renames only when `to` does not exist. Returns 0, or the errno of the
// failure: EEXIST when `to` exists, ENOENT when `from` is missing.
int rename_no_replace(const std::string& from, const std::string& to) noexcept;
void delete_file(const std::string& path);
// Makes the directory entries of the directory holding `path` durable.
void sync_directory_of(const std::string& path);

}  // namespace platform
