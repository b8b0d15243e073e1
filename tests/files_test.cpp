#include "store/files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "messages/old_runtime.h"
#include "platform/errors.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using store::append_line;
using store::append_lines;
using store::LineReader;

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (fs::temp_directory_path() / ("reel-files-" + std::string(6, 'X'))).string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> read_lines(const std::string& name) const {
    LineReader reader(path(name));
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line)) lines.push_back(line);
    EXPECT_FALSE(reader.next(line));  // the end stays the end
    reader.close();
    return lines;
  }

  fs::path dir_;
};

std::string message_of(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const platform::Error& e) {
    return messages::for_error(e);
  }
  return "(no error)";
}

using Lines = std::vector<std::string>;

TEST_F(FilesTest, ReadingSplitsLinesAsTheFileHoldsThem) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const std::string nul_high("x\0\xff\x01", 4);
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},                     // no final line end
      {"a\r\n\x1a", {"a"}},                       // end mark at the end
      {"a\r\nb\x1azzz\r\nmore\r\n", {"a", "b"}},  // end mark in the middle of a line
      {"a\r\n\x1a"
       "b\r\n",
       {"a"}},  // end mark starting a line
      {"\x1a"
       "a\r\n",
       {}},
      {"\r\n\n\r\na\r\n", {"", "", "", "a"}},  // empty lines count
      {"a\rb\r\n", {"a\rb"}},                  // a lone CR passes through
      {"a\r\r\n", {"a\r"}},
      {"a\r", {"a"}},  // a CR that ends the content ends its line,
      {"a\r\x1a"
       "b\r\n",
       {"a"}},                          // as the sort takes it
      {nul_high + "\r\n", {nul_high}},  // NUL, control and high bytes pass
  };
  for (const Case& c : cases) {
    put("f", c.bytes);
    EXPECT_EQ(read_lines("f"), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST_F(FilesTest, ReadingLongLinesAcrossBufferBoundaries) {
  // A CR LF split over two reads (for any power-of-two read size up to
  // 128 KiB), a line many reads long, an end mark late.
  const std::string first((1 << 17) - 1, 'a');
  const std::string huge(3 * 1024 * 1024 + 17, 'b');
  put("f", first + "\r\n" + huge + "\r\nlast\x1atrailing");
  Lines lines = read_lines("f");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], huge);
  EXPECT_EQ(lines[2], "last");
}

TEST_F(FilesTest, OpenFailuresCarryTheReportMessages) {
  fs::create_directory(path("sub"));
  EXPECT_EQ(message_of([&] { LineReader r(path("missing")); }), "File not found");
  EXPECT_EQ(message_of([&] { LineReader r(path("nodir/x")); }), "Path not found");
  EXPECT_EQ(message_of([&] { LineReader r(path("sub")); }), "Path/File access error");
  EXPECT_EQ(message_of([&] { append_line(path("nodir/x"), "r"); }), "Path not found");
  EXPECT_EQ(message_of([&] { LineWriter w(path("nodir/x")); }), "Path not found");
  EXPECT_EQ(message_of([&] { delete_file(path("missing")); }), "File not found");
  EXPECT_EQ(message_of([&] { rename_file(path("missing"), path("b")); }), "File not found");
}

TEST_F(FilesTest, AppendStartsAtTheEndMarkAndNeverMergesLines) {
  struct Case {
    const char* what;
    bool exists;
    std::string before, after;
  };
  const std::string xs(200, 'X'), ys(127, 'Y'), y128(128, 'Y'), bs(200, 'B');
  const Case cases[] = {
      {"missing file", false, "", "REC\r\n"},
      {"empty file", true, "", "REC\r\n"},
      {"ends in CR LF", true, "A\r\n", "A\r\nREC\r\n"},
      {"ends in LF", true, "A\n", "A\nREC\r\n"},
      {"end mark last", true, "A\r\n\x1a", "A\r\nREC\r\n"},
      {"several end marks", true, "A\r\n\x1a\x1a\x1a", "A\r\nREC\r\n"},
      // Bytes behind the first mark that are not all marks are the user's:
      // the record goes before the mark, the rest stays behind it.
      {"end mark earlier", true, "A\r\n\x1aJUNK\r\n", "A\r\nREC\r\n\x1aJUNK\r\n"},
      {"end mark beyond 128 bytes", true, "A\r\n\x1a" + bs + "\r\n",
       "A\r\nREC\r\n\x1a" + bs + "\r\n"},
      {"no final line end", true, "A", "A\r\nREC\r\n"},
      {"no line end, end mark", true, "A\x1a", "A\r\nREC\r\n"},
      {"only an end mark", true, "\x1a", "REC\r\n"},
      {"only marks, then data", true, "\x1a\x1aZ", "REC\r\n\x1a\x1aZ"},
      // A CR that ends the content ends its line already: only its LF comes.
      {"lone CR last", true, "A\r", "A\r\nREC\r\n"},
      {"lone CR before the mark", true, "A\r\x1aZ", "A\r\nREC\r\n\x1aZ"},
      // The byte before the first mark decides the mend.
      {"mark after 200 bytes", true, xs + "\x1a" + ys, xs + "\r\nREC\r\n\x1a" + ys},
      {"mark after a line end", true, xs + "\n\x1a" + ys, xs + "\nREC\r\n\x1a" + ys},
      {"mark far from the end", true, "X\n\x1a" + y128, "X\nREC\r\n\x1a" + y128},
      {"mark past one read", true, std::string(300000, 'L') + "\x1a" + y128,
       std::string(300000, 'L') + "\r\nREC\r\n\x1a" + y128},
      // Padding longer than one read is still padding; one byte after it is not.
      {"long padding", true, "A\r\n" + std::string(300000, '\x1a'), "A\r\nREC\r\n"},
      {"data after long padding", true, "A\r\n" + std::string(300000, '\x1a') + "Z",
       "A\r\nREC\r\n" + std::string(300000, '\x1a') + "Z"},
  };
  for (const Case& c : cases) {
    if (c.exists)
      put("S", c.before);
    else
      fs::remove(path("S"));
    append_line(path("S"), "REC");
    EXPECT_EQ(get("S"), c.after) << c.what;
  }
}

// An append remembers where the file ended, so that the next one need not
// read it all again; whatever changed the file in between, the next append
// starts where that file's content ends.
TEST_F(FilesTest, AppendAfterAppendSeesEveryChangeBetween) {
  const std::string s = path("S");
  const auto overwrite = [&](off_t at, const std::string& bytes) {
    const int fd = ::open(s.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  };
  const std::string first = "0101 9:05am130HBO" + std::string(100, 'L') + "\r\n";
  put("S", first);
  append_line(s, "ONE");
  append_line(s, "TWO");
  EXPECT_EQ(get("S"), first + "ONE\r\nTWO\r\n");
  // An editor's padding added after it.
  std::ofstream(s, std::ios::binary | std::ios::app) << "\x1a\x1a\x1a";
  append_line(s, "THREE");
  EXPECT_EQ(get("S"), first + "ONE\r\nTWO\r\nTHREE\r\n");
  // The last line end made padding in place, at once: the same size.
  overwrite(static_cast<off_t>(get("S").size()) - 2, "\x1a\x1a");
  append_line(s, "FOUR");
  EXPECT_EQ(get("S"), first + "ONE\r\nTWO\r\nTHREE\r\nFOUR\r\n");
  // A mark early in the file, far from its end, the size the same and the
  // times those of another file (a copy that keeps them).
  overwrite(4, "\x1a");
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, s.c_str(), times, 0), 0);
  append_line(s, "FIVE");
  std::string five = first + "ONE\r\nTWO\r\nTHREE\r\nFOUR\r\n";
  five[4] = '\x1a';
  EXPECT_EQ(get("S"), five.substr(0, 4) + "\r\nFIVE\r\n" + five.substr(4));
  // Another file put in its place (a rename), ending without a line end.
  put("T", "0101 9:05am130HBONew");
  fs::rename(path("T"), s);
  append_line(s, "SIX");
  EXPECT_EQ(get("S"), "0101 9:05am130HBONew\r\nSIX\r\n");
}

TEST_F(FilesTest, SeveralRecordsInOneAppend) {
  put("S", "0101 9:05am130HBOFirst\x1a\x1a");
  const std::vector<std::string> records = {"0102 9:05am130HBOSecond", "0103 9:05am130HBOThird"};
  append_lines(path("S"), records);
  EXPECT_EQ(get("S"),
            "0101 9:05am130HBOFirst\r\n0102 9:05am130HBOSecond\r\n0103 9:05am130HBOThird\r\n");
  append_lines(path("S"), std::vector<std::string>{});
  EXPECT_EQ(get("S"),
            "0101 9:05am130HBOFirst\r\n0102 9:05am130HBOSecond\r\n0103 9:05am130HBOThird\r\n");
}

TEST_F(FilesTest, AppendedRecordsReadBackInOrder) {
  put("S", "0101 9:05am130HBOFirst");  // hand-edited: no final line end
  append_line(path("S"), "0102 9:05am130HBOSecond");
  append_line(path("S"), "0103 9:05am130HBOThird");
  EXPECT_EQ(read_lines("S"),
            (Lines{"0101 9:05am130HBOFirst", "0102 9:05am130HBOSecond", "0103 9:05am130HBOThird"}));
}

TEST_F(FilesTest, WriteFailuresCarryTheReportMessages) {
  put("ro", "A\r\n");
  ::chmod(path("ro").c_str(), 0444);
  ::chmod(dir_.c_str(), 0755);
  EXPECT_TRUE(support::passes_unprivileged([&] {
    return message_of([&] { append_line(path("ro"), "R"); }) == "Path/File access error" &&
           message_of([&] { LineWriter w(path("ro")); }) == "Path/File access error" &&
           message_of([&] { ReplaceWriter w(path("new")); }) == "Path/File access error";
  }));
  EXPECT_EQ(get("ro"), "A\r\n");
  EXPECT_EQ(names(), Lines{"ro"});
  // The schedule is no device: an append to one is refused before writing.
  EXPECT_EQ(message_of([] { append_line("/dev/full", "R"); }), "Path/File access error");
  // A full device as a report: the failure shows at the latest when the writer closes.
  EXPECT_EQ(message_of([] {
              LineWriter w("/dev/full");
              w.write_line("R");
              w.finish();
            }),
            "Disk full");
}

// A write that runs out of room leaves the file exactly as it was, its end
// mark too: no half record that the next append would glue onto.
TEST_F(FilesTest, FailedAppendLeavesNoHalfRecord) {
  const std::string before = "0101 9:05am130HBOFirst\r\n\x1a";
  put("S", before);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = before.size() + 5;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string m = message_of([&] { append_line(path("S"), "0102 9:05am130HBOSecond"); });
    ::_exit(m == "Disk full" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(get("S"), before);
}

TEST_F(FilesTest, LineWriterEmptiesAndEndsLinesWithCrLf) {
  put("W", "old content that is longer\r\n");
  LineWriter w(path("W"));
  w.write_line("one");
  w.write_line("");
  w.write_line(std::string("t\0o", 3));
  const std::string huge(200000, 'h');  // larger than the write buffer
  w.write_line(huge);
  w.write_line("after");
  w.finish();
  w.finish();  // a second finish does nothing
  EXPECT_EQ(get("W"), std::string("one\r\n\r\nt\0o\r\n", 12) + huge + "\r\nafter\r\n");
}

TEST_F(FilesTest, ReplaceWriterTouchesTheTargetOnlyAtCommit) {
  put("T", "old\r\n");
  {
    ReplaceWriter w(path("T"));
    w.write_line("new");
    EXPECT_EQ(get("T"), "old\r\n");
    EXPECT_EQ(names(), Lines{"T"});
  }  // abandoned: no trace
  EXPECT_EQ(get("T"), "old\r\n");
  EXPECT_EQ(names(), Lines{"T"});

  ReplaceWriter w(path("T"), 0640);
  for (int i = 0; i < 50000; ++i) w.write_line("line " + std::to_string(i));
  w.finish();
  EXPECT_EQ(names(), Lines{"T"});
  Lines lines = read_lines("T");
  ASSERT_EQ(lines.size(), 50000u);
  EXPECT_EQ(lines.back(), "line 49999");
  struct stat st {};
  ASSERT_EQ(::stat(path("T").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A new target (none there before) appears whole.
  ReplaceWriter fresh(path("N"));
  fresh.write_line("x");
  fresh.finish();
  EXPECT_EQ(get("N"), "x\r\n");
}

TEST_F(FilesTest, ReplaceWriterInAMissingDirectory) {
  EXPECT_EQ(message_of([&] { ReplaceWriter w(path("nodir/T")); }), "Path not found");
}

TEST_F(FilesTest, RenameNoReplaceRefusesAnExistingName) {
  put("A", "a");
  put("B", "b");
  EXPECT_EQ(rename_no_replace(path("A"), path("B")), EEXIST);
  EXPECT_EQ(get("A"), "a");
  EXPECT_EQ(get("B"), "b");
  EXPECT_EQ(rename_no_replace(path("missing"), path("C")), ENOENT);
  EXPECT_EQ(rename_no_replace(path("A"), path("C")), 0);
  EXPECT_FALSE(file_exists(path("A")));
  EXPECT_EQ(get("C"), "a");
}

TEST_F(FilesTest, SameFileByIdentityNotName) {
  put("A", "a");
  put("B", "a");
  ASSERT_EQ(::link(path("A").c_str(), path("L").c_str()), 0);
  EXPECT_TRUE(same_file(path("A"), path("L")));
  EXPECT_TRUE(same_file(path("A"), dir_.string() + "/./A"));
  EXPECT_FALSE(same_file(path("A"), path("B")));
  EXPECT_FALSE(same_file(path("A"), path("missing")));
}

}  // namespace
}  // namespace platform
