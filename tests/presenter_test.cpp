#include "console/presenter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "widgets/frames.h"
#include "console/memory_backend.h"

namespace console {
namespace {

using namespace widgets;

// A small terminal that understands exactly the sequences a presenter may
// send, so a test can see what a user's terminal would show. Anything else
// fails the test.
class RefTerminal {
 public:
  struct Glyph {
    char32_t cp = U' ';
    int fg = -1;  // -1: the terminal's default colour
    int bg = -1;
    bool by_child = false;  // written by a child program
  };

  // The terminal as the program's start sequence left it.
  RefTerminal(int rows = kRows, int cols = kCols) : rows_(rows), cols_(cols), cells_(rows * cols) {
    feed(std::string(start_sequence()));
  }

  // The characters of one row as UTF-8, trailing blanks dropped.
  std::string row_text(int row) const {
    std::string text;
    for (int c = 1; c <= cols_; ++c) {
      char32_t cp = at(row, c).cp;
      text += cp < 0x80 ? static_cast<char>(cp) : '?';
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  void feed(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = escape(bytes, i + 1);
      } else if (b == '\r') {
        col_ = 1;
        ++i;
      } else if (b == '\n') {
        line_feed();
        ++i;
      } else if (b == '\a') {
        ++bells;
        ++i;
      } else {
        ASSERT_GE(b, 0x20) << "control byte " << int(b) << " at " << i;
        ASSERT_NE(b, 0x7f);
        char32_t cp = 0;
        int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
        cp = len == 1 ? b : len == 2 ? (b & 0x1F) : (b & 0x0F);
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        i += len;
        draw(cp);
      }
    }
  }

  // Output of a child program, which may draw with autowrap on.
  void child(const std::string& bytes) {
    child_ = true;
    feed(bytes);
    child_ = false;
  }

  const Glyph& at(int row, int col) const { return cells_[(row - 1) * cols_ + (col - 1)]; }
  Glyph& at(int row, int col) { return cells_[(row - 1) * cols_ + (col - 1)]; }

  int bells = 0;
  int row_ = 1, col_ = 1;
  bool cursor_shown = true;
  bool autowrap = true;
  bool alternate = false;
  int clears = 0;
  int top_ = 1, bottom_ = kRows;

 private:
  void draw(char32_t cp) {
    if (!child_) {
      ASSERT_FALSE(autowrap) << "drawing with autowrap on";
    }
    at(row_, col_) = Glyph{cp, fg_, bg_, child_};
    if (col_ < cols_) ++col_;
  }

  void line_feed() {
    if (row_ == bottom_) {
      for (int r = top_; r < bottom_; ++r)
        for (int c = 1; c <= cols_; ++c) at(r, c) = at(r + 1, c);
      for (int c = 1; c <= cols_; ++c) at(bottom_, c) = Glyph{U' ', fg_, bg_};
    } else if (row_ < rows_) {
      ++row_;
    }
  }

  static int pc_of_ansi(int ansi) {
    static const int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPc[ansi];
  }

  void sgr(const std::vector<int>& params) {
    for (int p : params) {
      if (p == 0) {
        fg_ = bg_ = -1;
      } else if (p >= 30 && p <= 37) {
        fg_ = pc_of_ansi(p - 30);
      } else if (p >= 90 && p <= 97) {
        fg_ = 8 + pc_of_ansi(p - 90);
      } else if (p >= 40 && p <= 47) {
        bg_ = pc_of_ansi(p - 40);
      } else {
        ADD_FAILURE() << "SGR " << p;
      }
    }
  }

  size_t escape(const std::string& s, size_t i) {
    EXPECT_LT(i, s.size());
    if (s[i] == '>') return i + 1;  // normal keypad
    EXPECT_EQ(s[i], '[');
    ++i;
    bool priv = false;
    if (s[i] == '?') {
      priv = true;
      ++i;
    }
    std::vector<int> params;
    std::string num;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == ';')) {
      if (s[i] == ';') {
        params.push_back(num.empty() ? 0 : std::stoi(num));
        num.clear();
      } else {
        num += s[i];
      }
      ++i;
    }
    if (!num.empty() || !params.empty()) params.push_back(num.empty() ? 0 : std::stoi(num));
    char final_byte = s[i];
    auto param = [&](size_t k, int dflt) { return k < params.size() && params[k] ? params[k] : dflt; };
    if (priv) {
      bool on = final_byte == 'h';
      EXPECT_TRUE(on || final_byte == 'l');
      for (int p : params) {
        if (p == 25) {
          cursor_shown = on;
        } else if (p == 7) {
          autowrap = on;
        } else if (p == 1049 || p == 1047) {
          alternate = on;
        } else {
          EXPECT_TRUE(p == 2004 || p == 1) << "mode " << p;
        }
      }
      return i + 1;
    }
    switch (final_byte) {
      case 'H':
        row_ = std::min(param(0, 1), rows_);
        col_ = std::min(param(1, 1), cols_);
        break;
      case 'G':
        col_ = std::min(param(0, 1), cols_);
        break;
      case 'm':
        sgr(params.empty() ? std::vector<int>{0} : params);
        break;
      case 'K':
        EXPECT_EQ(param(0, 0), 2);
        for (int c = 1; c <= cols_; ++c) at(row_, c) = Glyph{U' ', fg_, bg_};
        break;
      case 'J':
        EXPECT_EQ(param(0, 0), 2);
        for (auto& g : cells_) g = Glyph{U' ', fg_, bg_};
        ++clears;
        break;
      case 'r':
        top_ = param(0, 1);
        bottom_ = param(1, rows_);
        row_ = col_ = 1;
        break;
      default:
        ADD_FAILURE() << "unexpected final byte " << final_byte;
    }
    return i + 1;
  }

  int rows_, cols_;
  bool child_ = false;
  std::vector<Glyph> cells_;
  int fg_ = -1, bg_ = -1;
};

// What the terminal shows equals the model: the glyph, the background, and
// the foreground wherever a character is visible. Cells a child wrote, and
// the program has not written since, keep what the child left.
void expect_shows(const RefTerminal& t, const Screen& s, int rows = kRows, int cols = kCols) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      const Cell& want = s.cell(r, c);
      const auto& got = t.at(r, c);
      if (got.by_child) continue;
      char32_t cp = cp437::to_unicode(want.ch);
      ASSERT_EQ(got.cp, cp) << r << "," << c;
      ASSERT_EQ(got.bg, want.bg) << r << "," << c;
      if (cp != U' ') {
        ASSERT_EQ(got.fg, want.fg) << r << "," << c;
      }
    }
  }
}

std::string present(Presenter& p, Screen& s) {
  std::string out;
  p.present(s, out);
  return out;
}

TEST(Presenter, PcColoursMapToSgr) {
  struct Case {
    int pc, fg, bg;
  };
  const Case cases[] = {{0, 30, 40}, {1, 34, 44}, {2, 32, 42}, {3, 36, 46}, {4, 31, 41},
                        {5, 35, 45}, {6, 33, 43}, {7, 37, 47}, {8, 90, -1}, {9, 94, -1},
                        {10, 92, -1}, {11, 96, -1}, {12, 91, -1}, {13, 95, -1}, {14, 93, -1},
                        {15, 97, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(sgr_foreground(c.pc), c.fg) << c.pc;
    if (c.bg > 0) {
      EXPECT_EQ(sgr_background(c.pc), c.bg) << c.pc;
    }
  }
  // Black is sent as black, never as the terminal's default colours.
  Presenter p;
  Screen s;
  s.set_colour(0, 7);
  s.clear();
  s.write("x");
  s.set_colour(7, 0);
  s.write("y");
  std::string out = present(p, s);
  EXPECT_EQ(out.find("39"), std::string::npos);
  EXPECT_EQ(out.find("49"), std::string::npos);
  EXPECT_NE(out.find("\x1b[30;47m"), std::string::npos);
}

TEST(Presenter, ControlCodesAreDrawnAsGlyphs) {
  Presenter p;
  Screen s;
  s.clear();
  std::string all;
  for (int c = 0; c < 32; ++c) all += static_cast<char>(c);
  all += '\x7f';
  all += '\xff';
  s.write(all);
  RefTerminal t;
  std::string out = present(p, s);
  for (unsigned char b : out) {
    bool allowed = b >= 0x20 || b == 0x1b || b == '\a' || b == '\r' || b == '\n';
    ASSERT_TRUE(allowed) << int(b);
  }
  t.feed(out);
  expect_shows(t, s);
}

TEST(Presenter, SendsOnlyWhatChanged) {
  Presenter p;
  Screen s;
  s.set_colour(7, 0);
  s.clear();
  s.cursor_to(10, 20, CursorVisibility::Hide);
  s.write("Hello");
  RefTerminal t;
  t.feed(present(p, s));
  expect_shows(t, s);

  // Nothing changed, or the same text written again: nothing to send.
  EXPECT_EQ(present(p, s), "");
  s.cursor_to(10, 20);
  s.write("Hello");
  EXPECT_EQ(present(p, s), "");

  // One changed cell: a move and the character.
  s.cursor_to(10, 21);
  s.write("a");
  EXPECT_EQ(present(p, s), "\x1b[21Ga");

  // A beep alone is the bell alone.
  p.queue_bell();
  EXPECT_EQ(present(p, s), "\a");

  // A new colour costs one combined sequence.
  s.set_colour(14, 4);
  s.cursor_to(10, 22);
  s.write("L");
  EXPECT_EQ(present(p, s), "\x1b[93;41mL");
}

TEST(Presenter, CursorShownWhereTheModelHasIt) {
  Presenter p;
  p.started();
  Screen s;
  s.clear();
  s.cursor_to(5, 7, CursorVisibility::Show);
  RefTerminal t;
  t.feed(present(p, s));
  EXPECT_TRUE(t.cursor_shown);
  EXPECT_EQ(t.row_, 5);
  EXPECT_EQ(t.col_, 7);
  // Visibility is sent only when it changes.
  s.cursor_to(5, 8);
  EXPECT_EQ(present(p, s), "\x1b[8G");
  s.cursor_to(5, 8, CursorVisibility::Hide);
  EXPECT_EQ(present(p, s), "\x1b[?25l");
  // A cursor past the last column stands on column 80.
  s.cursor_to(3, 75, CursorVisibility::Show);
  s.write("abcdef");
  t.feed(present(p, s));
  EXPECT_EQ(t.row_, 3);
  EXPECT_EQ(t.col_, 80);
}

TEST(Presenter, AfterAHandOverOnlyCellsTheProgramWritesAreSent) {
  Presenter p;
  p.started();
  Screen s;
  s.set_colour(7, 0);
  s.clear();
  s.cursor_to(24, 1, CursorVisibility::Hide);
  s.write("status");
  RefTerminal t;
  t.feed(present(p, s));

  std::string out;
  p.release(s, out);
  t.feed(out);
  EXPECT_TRUE(t.cursor_shown);
  EXPECT_TRUE(t.autowrap);
  // The child writes on the screen.
  t.child("\x1b[1;1Hchild text");
  t.at(24, 1).cp = U'X';
  out.clear();
  p.reclaim(s, out);
  t.feed(out);
  EXPECT_FALSE(t.cursor_shown);
  EXPECT_FALSE(t.autowrap);

  // The program writes "status" again, equal to what it last sent: it is
  // sent anyway, and nothing else is repainted.
  s.cursor_to(24, 1);
  s.write("status");
  t.feed(present(p, s));
  EXPECT_EQ(t.at(24, 1).cp, U's');
  EXPECT_EQ(t.at(1, 1).cp, U'c');
  EXPECT_EQ(t.at(1, 10).cp, U't');

  // A scroll moves the child's text with the rest: once the program writes
  // over it, it is sent, even where the program's old text was the same.
  s.cursor_to(10, 1);
  s.write("AAAA");
  s.cursor_to(11, 1);
  s.write("BBBB");
  t.feed(present(p, s));
  out.clear();
  p.release(s, out);
  t.feed(out);
  t.child("\x1b[11;1H####");
  out.clear();
  p.reclaim(s, out);
  s.cursor_to(10, 1);
  s.write("AAAA");
  p.present(s, out);
  s.cursor_to(24, 1);
  s.write_line("");
  p.present(s, out);
  t.feed(out);
  EXPECT_EQ(t.at(10, 1).cp, U'#');  // the child's, moved up
  s.cursor_to(10, 1);
  s.write("BBBB");
  t.feed(present(p, s));
  EXPECT_EQ(t.at(10, 1).cp, U'B');
  EXPECT_EQ(t.at(9, 1).cp, U'A');

  // The next clear re-asserts the program's modes before clearing, going
  // back to the alternate screen without saving the cursor again.
  t.alternate = false;
  s.clear();
  out = present(p, s);
  EXPECT_EQ(out.rfind("\x1b[?1047h\x1b[?7l\x1b[?2004l\x1b[?1l\x1b>", 0), 0u) << out;
  t.feed(out);
  EXPECT_TRUE(t.alternate);
  expect_shows(t, s);
}

TEST(Presenter, ScrollOfRows1To24IsARealScroll) {
  Presenter p;
  Screen s;
  s.set_colour(7, 0);
  s.clear();
  s.cursor_to(25, 1);
  s.write("row 25 stays");
  s.cursor_to(1, 1);
  for (int i = 0; i < 24; ++i) s.write_line("line " + std::to_string(i));
  RefTerminal t;
  t.feed(present(p, s));
  expect_shows(t, s);
  s.write_line("one more");
  s.write_line("and another");
  std::string out = present(p, s);
  EXPECT_NE(out.find("\x1b[1;24r"), std::string::npos);
  EXPECT_LT(out.size(), 120u);  // two new lines, not a repaint of 24 rows
  t.feed(out);
  expect_shows(t, s);
}

// Random drawing, presented now and then, always shows the model; this
// covers moves, colour changes, reused gaps, scrolls, hand-overs and repaints
// together.
TEST(Presenter, AnyDrawingIsShownExactly) {
  std::mt19937 rng(12345);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Presenter p;
  p.started();
  Screen s;
  s.clear();  // as start-up does first
  RefTerminal t;
  for (int step = 0; step < 5000; ++step) {
    int op = pick(0, 99);
    if (op < 1) {
      s.set_colour(pick(0, 15), 0);
      s.clear();
    } else if (op < 25) {
      s.set_colour(pick(0, 15), pick(0, 7));
    } else if (op < 45) {
      s.cursor_to(pick(1, 25), pick(1, 80), static_cast<CursorVisibility>(pick(0, 2)));
    } else if (op < 55) {
      // Writing again what is already there, as a redrawn status line does.
      int r = pick(1, 24), c = pick(1, 70);
      for (int k = pick(1, 10); k > 0; --k, ++c) {
        Cell cell = s.cell(r, c);
        s.cursor_to(r, c);
        s.set_colour(cell.fg, cell.bg);
        s.write(std::string(1, static_cast<char>(cell.ch)));
      }
    } else if (op < 85) {
      std::string text;
      int len = pick(1, 12);
      for (int k = 0; k < len; ++k) text += static_cast<char>(pick(0, 3) ? pick(32, 126) : pick(0, 255));
      s.write(text);
    } else if (op < 90) {
      if (pick(0, 1)) s.cursor_to(24, pick(1, 80));
      s.write_line("scrolled " + std::to_string(step));
    } else if (op < 91) {
      p.repaint_all();
    } else if (op < 94) {
      // A hand-over: the child writes a few cells.
      std::string out;
      p.present(s, out);
      p.release(s, out);
      t.feed(out);
      for (int k = pick(0, 40); k > 0; --k) {
        t.child("\x1b[" + std::to_string(pick(1, 25)) + ";" + std::to_string(pick(1, 80)) + "H#");
      }
      out.clear();
      p.reclaim(s, out);
      t.feed(out);
    } else {
      // Cells the program wrote must show, whoever wrote them before.
      std::vector<std::pair<int, int>> written;
      for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c)
          if (s.touched(r, c)) written.emplace_back(r, c);
      t.feed(present(p, s));
      if (::testing::Test::HasFatalFailure()) return;
      for (auto [r, c] : written) t.at(r, c).by_child = false;
      expect_shows(t, s);
      if (::testing::Test::HasFatalFailure()) return;
      if (s.cursor_visible()) {
        EXPECT_EQ(t.row_, s.cursor_row());
        EXPECT_EQ(t.col_, std::min(s.cursor_col(), kCols));
      }
      EXPECT_EQ(t.cursor_shown, s.cursor_visible());
    }
  }
}

TEST(Presenter, ASmallTerminalGetsANoticeAndTheWholeScreenOnceLargeEnough) {
  Presenter p;
  p.set_size(20, 60);
  EXPECT_TRUE(p.too_small());
  Screen s;
  s.set_colour(7, 1);
  s.clear();
  for (int r = 1; r <= 24; ++r) {
    s.cursor_to(r, 1);
    s.write(std::string(80, static_cast<char>('A' + r)));
  }
  RefTerminal small(20, 60);
  small.feed(present(p, s));
  EXPECT_EQ(small.row_text(1), "Reel Register needs at least 80x25; the terminal is 60x20");
  for (int r = 2; r <= 20; ++r) EXPECT_EQ(small.row_text(r), "") << r;
  // Drawing meanwhile sends nothing but the bells.
  s.cursor_to(5, 1);
  s.write("changed");
  p.queue_bell();
  EXPECT_EQ(present(p, s), "\a");
  p.set_size(25, 80);
  EXPECT_FALSE(p.too_small());
  RefTerminal large;
  large.feed("\x1b[37;40m");  // the colours set for the notice stay through the resize
  large.feed(present(p, s));
  expect_shows(large, s);
}

TEST(Presenter, TheStatusLineAfterTheIntroductionAndTheMainMenu) {
  // The way start-up and the main menu use the terminal: a clear, a command
  // writes the introduction, the status line goes over it, then the menu
  // clears and draws itself.
  Presenter p;
  p.started();
  MemoryBackend backend;
  Console con(backend);
  Screen& s = con.screen();
  s.set_colour(7, 0);
  s.clear();
  RefTerminal t;
  std::string out = present(p, s);
  p.release(s, out);
  t.feed(out);
  t.child("Welcome to the introduction\r\nsecond line\r\n");
  out.clear();
  p.reclaim(s, out);
  status_line(con, Frame{}, "Press <ANY KEY> to continue...");
  p.present(s, out);
  t.feed(out);
  EXPECT_EQ(t.at(1, 1).cp, U'W');
  EXPECT_EQ(t.at(2, 1).cp, U's');
  EXPECT_EQ(t.at(24, 25).cp, U'P');
  EXPECT_EQ(t.at(24, 25).fg, 8);

  s.clear();
  Frame frame{.row = 2, .colour = 1};
  title_box(con, frame, "Reel Register v1.01");
  status_line(con, frame, "Press the Key of your Selection");
  t.feed(present(p, s));
  expect_shows(t, s);
}

}  // namespace
}  // namespace console
