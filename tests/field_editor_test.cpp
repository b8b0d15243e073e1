/*
 * Runs edit_field on an in-memory console and checks the returned text and value, the cells left
 * on the screen and the number of beeps. The whole key script is queued before the call, so the
 * editor has to end by Enter or a full field; if the script runs out first, it throws InputEnded.
 * QuietBackend looks at the screen from inside each key wait, because the flickering mark is gone
 * once edit_field returns.
 */
#include "widgets/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/keys.h"
#include "console/memory_backend.h"

namespace widgets {
namespace {

using namespace console;

// Filler for the unused places of a text field; a numeric field shows '0' there instead.
constexpr unsigned char kDot = 250;
constexpr unsigned char kMark = 219;

struct Fixture {
  MemoryBackend backend;
  // Built from backend, so it must stay declared after it: members are initialised in declaration
  // order.
  Console con{backend};

  void keys(const std::vector<std::string>& ks) {
    for (const auto& k : ks) backend.press(k);
  }
};

// The cast to char lets bytes above 127, such as the filler 250, compare equal to the strings
// dots() builds.
std::string cells(const Screen& s, int row, int from, int count) {
  std::string out;
  for (int c = from; c < from + count; ++c) out += static_cast<char>(s.cell(row, c).ch);
  return out;
}

std::string dots(int n) { return std::string(static_cast<size_t>(n), static_cast<char>(kDot)); }

const std::string kEsc(1, '\x1b'), kRet(1, '\r'), kBs(1, '\b');

TEST(FieldEditor, KeyScripts) {
  struct Case {
    const char* name;
    int width;
    bool numeric, upper;
    std::vector<std::string> keys;
    std::string text;
    // Comes from the typed text, not the cells: "4" in a numeric field of width 3 shows 400 yet
    // has the value 4. Text without a leading number gives 0.
    double value;
    std::string shown;  // the field's cells afterwards
    int beeps;
  };
  // Each of these is pressed as one string and must cost one beep: the Tab row has seven refused
  // keys and expects 7.
  const std::string up = extended_key(scan::kUp), f1 = extended_key(scan::kF1),
                    del = extended_key(scan::kDel);
  // clang-format off
  const Case cases[] = {
      {"width 1 ends on the first accepted key", 1, true, false, {"x", "7"}, "7", 7, "7", 1},
      {"full field ends without Enter", 3, false, false, {"a", "b", "c"}, "abc", 0, "abc", 0},
      {"Enter on empty", 4, false, false, {kRet}, "", 0, dots(4), 0},
      {"Enter on empty numeric", 2, true, false, {kRet}, "", 0, "00", 0},
      {"Backspace on empty is silent", 3, true, false, {kBs, kBs, "4", kRet}, "4", 4, "400", 0},
      {"Backspace after typing", 3, true, false, {"1", "2", kBs, kRet}, "1", 1, "100", 0},
      {"Backspace then type again", 3, false, false, {"a", "b", kBs, "z", kRet}, "az", 0,
       "az" + dots(1), 0},
      {"Escape restarts the same field", 4, false, false, {"a", "b", kEsc, "c", kRet}, "c", 0,
       "c" + dots(3), 0},
      {"Escape then fill", 2, true, false, {"9", kEsc, "1", "2"}, "12", 12, "12", 0},
      {"numeric shows zero filler", 2, true, false, {"5", kRet}, "5", 5, "50", 0},
      {"numeric refuses letter blank minus", 2, true, false, {"a", " ", "-", "3", kRet}, "3", 3,
       "30", 3},
      {"upper-case flag", 3, false, true, {"a", "z", "B"}, "AZB", 0, "AZB", 0},
      {"no upper-case flag keeps case", 3, false, false, {"a", kRet}, "a", 0, "a" + dots(2), 0},
      {"upper-case leaves other characters", 3, false, true, {"{", "`", "4"}, "{`4", 0, "{`4", 0},
      {"Tab, 127, arrows, F-keys beep", 3, false, false,
       {"\t", "\x7f", up, f1, del, "\x80", "\xff", "q", kRet}, "q", 0, "q" + dots(2), 7},
      {"refused keys in numeric", 2, true, false, {"\t", up, "\x7f", "8", kRet}, "8", 8, "80", 3},
      {"blanks are text", 4, false, false, {" ", " ", kRet}, "  ", 0, "  " + dots(2), 0},
      {"plain value: leading number", 6, false, false, {" ", "4", "2", "x", kRet}, " 42x", 42,
       " 42x" + dots(2), 0},
      {"plain value: no number", 4, false, false, {"x", "1", kRet}, "x1", 0, "x1" + dots(2), 0},
      {"all printable edges", 2, false, false, {"\x1f", " ", "~"}, " ~", 0, " ~", 1},
  };
  // clang-format on
  // clang-format off
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.keys(c.keys);
    const FieldText typed = edit_field(
        f.con, {.row = 12, .column = 30, .width = c.width, .numeric_only = c.numeric, .upper_case = c.upper});
    EXPECT_EQ(typed.text, c.text);
    EXPECT_DOUBLE_EQ(typed.value, c.value);
    EXPECT_EQ(cells(f.con.screen(), 12, 30, c.width), c.shown);
    EXPECT_EQ(f.backend.beeps(), c.beeps);
    // An editor that returned too early would leave keys here; one that still waited for Enter
    // after a full field would have thrown instead.
    EXPECT_FALSE(f.backend.keys_left());
    // Nothing on either side of the field was touched.
    EXPECT_EQ(f.con.screen().cell(12, 29).ch, ' ');
    EXPECT_EQ(f.con.screen().cell(12, 30 + c.width).ch, ' ');
  }
  // clang-format on
}

TEST(FieldEditor, DrawsInCurrentColoursAndKeepsCursorVisibility) {
  for (auto vis : {CursorVisibility::Hide, CursorVisibility::Show}) {
    Fixture f;
    f.con.set_colour(14, 3);
    f.con.cursor_to(1, 1, vis);
    const bool visible = f.con.screen().cursor_visible();
    f.keys({"1", kRet});
    edit_field(f.con, {.row = 16, .column = 28, .width = 2, .numeric_only = true});
    EXPECT_EQ(f.con.screen().cursor_visible(), visible);
    for (int c = 28; c <= 29; ++c) {
      EXPECT_EQ(f.con.screen().cell(16, c).fg, 14);
      EXPECT_EQ(f.con.screen().cell(16, c).bg, 3);
    }
    EXPECT_EQ(f.con.screen().fg(), 14);
  }
}

TEST(FieldEditor, FieldNeverRunsPastTheRow) {
  Fixture f;
  f.keys({"a", "b", "c", "d", "e", "f"});  // the sixth place is column 80: full
  // Width 32 would reach column 106, but columns 75 to 80 leave only 80 - 75 + 1 = 6 places. No
  // Enter is queued, so the call returns only if the sixth key fills the shortened field.
  EXPECT_EQ(edit_field(f.con, {.row = 24, .column = 75, .width = 32}).text, "abcdef");
  EXPECT_EQ(cells(f.con.screen(), 24, 75, 6), "abcdef");
  EXPECT_EQ(f.con.screen().cell(25, 1).ch, ' ');
  EXPECT_EQ(f.con.screen().cell(23, 1).ch, ' ');  // row 24 did not scroll
}

TEST(FieldEditor, InputEndingMidFieldLeavesNoMark) {
  Fixture f;
  f.keys({"a", "b"});
  // The third read finds the queue empty with the typing position at column 30; that cell must be
  // filler again by the time the exception arrives here.
  EXPECT_THROW(edit_field(f.con, {.row = 10, .column = 28, .width = 5}), InputEnded);
  EXPECT_EQ(cells(f.con.screen(), 10, 28, 5), "ab" + dots(3));
}

// A backend whose keyboard stays quiet for a number of waits before each
// scripted key, recording what the typing position shows at every wait.
class QuietBackend : public MemoryBackend {
 public:
  QuietBackend(int quiet, int row, int col) : quiet_(quiet), row_(row), col_(col) {}
  std::optional<std::string> read_key(int timeout_ms) override {
    timeouts.push_back(timeout_ms);
    // Recorded before the key is handed over, so the wait that delivers a key counts too. Before
    // the first present there is no screen, and 0 is recorded.
    seen.push_back(screen_ ? screen_->cell(row_, col_).ch : 0);
    if (left_ > 0) {
      --left_;
      return std::nullopt;
    }
    // Starts the next quiet stretch: with quiet_ at 5, each key comes on the sixth wait.
    left_ = quiet_;
    return MemoryBackend::read_key(timeout_ms);
  }
  void present(Screen& s) override {
    screen_ = &s;
    MemoryBackend::present(s);
  }
  std::vector<int> timeouts;
  std::vector<unsigned char> seen;

 private:
  int quiet_;
  // Reads quiet_, so it must stay declared below it.
  int left_ = quiet_;
  int row_, col_;
  Screen* screen_ = nullptr;
};

TEST(FieldEditor, MarkFlickersWhileNoKeyWaits) {
  QuietBackend quiet(5, 8, 40);
  Console con(quiet);
  quiet.type("x\r");
  edit_field(con, {.row = 8, .column = 40, .width = 2});
  // Every wait has a timeout: the editor sleeps in the console, never spins.
  for (int t : quiet.timeouts) {
    EXPECT_GT(t, 0);
    EXPECT_LE(t, 500);
  }
  // While the keyboard is quiet the typing position alternates mark and filler.
  const std::vector<unsigned char> expected = {kMark, kDot, kMark, kDot, kMark, kDot};
  // Five quiet waits plus the one that delivers x make six entries. Later ones are not compared,
  // since column 40 holds x by then. Stopping here on a short list also keeps begin() + 6 within
  // the vector.
  ASSERT_GE(quiet.seen.size(), expected.size());
  EXPECT_EQ(std::vector<unsigned char>(quiet.seen.begin(), quiet.seen.begin() + 6), expected);
  EXPECT_EQ(con.screen().cell(8, 40).ch, 'x');
  EXPECT_EQ(con.screen().cell(8, 41).ch, kDot);
}

}  // namespace
}  // namespace widgets
