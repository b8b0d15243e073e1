#include "console/presenter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "widgets/frames.h"
#include "console/memory_backend.h"
#include "console/vterm_screen.h"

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
    // -1: the terminal's default colour; 0-255 an indexed colour (the ANSI
    // numbering); kRgb plus 0xRRGGBB.
    int fg = -1;
    int bg = -1;
    int attrs = 0;            // attr:: bits
    char32_t mark = 0;        // a combining mark after the character
    bool right_half = false;  // covered by the wide character to its left
  };
  static constexpr int kRgb = 1 << 24;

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
        int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < len; ++k)
          cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        i += len;
        draw(cp);
      }
    }
  }

  const Glyph& at(int row, int col) const { return cells_[(row - 1) * cols_ + (col - 1)]; }
  Glyph& at(int row, int col) { return cells_[(row - 1) * cols_ + (col - 1)]; }

  int bells = 0;
  int row_ = 1, col_ = 1;
  bool cursor_shown = true;
  bool autowrap = true;
  bool alternate = false;
  bool cursor_keys = false;  // application cursor keys
  bool keypad = false;       // application keypad
  bool paste = false;        // bracketed paste
  int clears = 0;
  int top_ = 1, bottom_ = kRows;

 private:
  void draw(char32_t cp) {
    ASSERT_FALSE(autowrap) << "drawing with autowrap on";
    if (cp >= 0x300 && cp < 0x370) {
      // A combining mark goes with the character before it.
      at(row_, std::max(col_ - 1, 1)).mark = cp;
      return;
    }
    const int width = std::max(::wcwidth(static_cast<wchar_t>(cp)), 1);
    // Writing over half of a wide character blanks the other half.
    if (at(row_, col_).right_half && col_ > 1) at(row_, col_ - 1).cp = U' ';
    if (col_ < cols_ && at(row_, col_ + 1).right_half)
      at(row_, col_ + 1) = Glyph{U' ', fg_, bg_, attrs_};
    at(row_, col_) = Glyph{cp, fg_, bg_, attrs_};
    if (width == 2 && col_ < cols_) {
      at(row_, col_ + 1) = Glyph{U' ', fg_, bg_, attrs_, 0, true};
      ++col_;
    }
    if (col_ < cols_) ++col_;
  }

  void reverse_index() {
    if (row_ == top_) {
      for (int r = bottom_; r > top_; --r)
        for (int c = 1; c <= cols_; ++c) at(r, c) = at(r - 1, c);
      for (int c = 1; c <= cols_; ++c) at(top_, c) = Glyph{U' ', fg_, bg_, attrs_};
    } else if (row_ > 1) {
      --row_;
    }
  }

  void line_feed() {
    if (row_ == bottom_) {
      for (int r = top_; r < bottom_; ++r)
        for (int c = 1; c <= cols_; ++c) at(r, c) = at(r + 1, c);
      for (int c = 1; c <= cols_; ++c) at(bottom_, c) = Glyph{U' ', fg_, bg_, attrs_};
    } else if (row_ < rows_) {
      ++row_;
    }
  }

  void sgr(const std::vector<int>& params) {
    static const std::map<int, int> kOn = {{1, attr::kBold},    {4, attr::kUnderline},
                                           {3, attr::kItalic},  {5, attr::kBlink},
                                           {7, attr::kReverse}, {9, attr::kStrike}};
    static const std::map<int, int> kOff = {{22, attr::kBold},    {24, attr::kUnderline},
                                            {23, attr::kItalic},  {25, attr::kBlink},
                                            {27, attr::kReverse}, {29, attr::kStrike}};
    for (size_t k = 0; k < params.size(); ++k) {
      const int p = params[k];
      if (p == 0) {
        fg_ = bg_ = -1;
        attrs_ = 0;
      } else if (kOn.count(p)) {
        attrs_ |= kOn.at(p);
      } else if (kOff.count(p)) {
        attrs_ &= ~kOff.at(p);
      } else if (p >= 30 && p <= 37) {
        fg_ = p - 30;
      } else if (p >= 90 && p <= 97) {
        fg_ = 8 + p - 90;
      } else if (p >= 40 && p <= 47) {
        bg_ = p - 40;
      } else if (p >= 100 && p <= 107) {
        bg_ = 8 + p - 100;
      } else if (p == 39) {
        fg_ = -1;
      } else if (p == 49) {
        bg_ = -1;
      } else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
        (p == 38 ? fg_ : bg_) = params[k + 2];
        k += 2;
      } else if ((p == 38 || p == 48) && k + 4 < params.size() && params[k + 1] == 2) {
        (p == 38 ? fg_ : bg_) = kRgb + (params[k + 2] << 16) + (params[k + 3] << 8) + params[k + 4];
        k += 4;
      } else {
        ADD_FAILURE() << "SGR " << p;
      }
    }
  }

  size_t escape(const std::string& s, size_t i) {
    EXPECT_LT(i, s.size());
    if (s[i] == '>' || s[i] == '=') {  // normal and application keypad
      keypad = s[i] == '=';
      return i + 1;
    }
    if (s[i] == '(') return i + 2;  // G0 designation
    if (s[i] == 'M') {              // reverse index
      reverse_index();
      return i + 1;
    }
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
    auto param = [&](size_t k, int dflt) {
      return k < params.size() && params[k] ? params[k] : dflt;
    };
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
        } else if (p == 1) {
          cursor_keys = on;
        } else {
          EXPECT_EQ(p, 2004) << "mode " << p;
          paste = on;
        }
      }
      return i + 1;
    }
    switch (final_byte) {
      case 'H':
        row_ = std::min(param(0, 1), rows_);
        col_ = std::min(param(1, 1), cols_);
        break;
      case 'G': col_ = std::min(param(0, 1), cols_); break;
      case 'm': sgr(params.empty() ? std::vector<int>{0} : params); break;
      case 'K':
        EXPECT_EQ(param(0, 0), 2);
        for (int c = 1; c <= cols_; ++c) at(row_, c) = Glyph{U' ', fg_, bg_, attrs_};
        break;
      case 'J':
        EXPECT_EQ(param(0, 0), 2);
        for (auto& g : cells_) g = Glyph{U' ', fg_, bg_, attrs_};
        ++clears;
        break;
      case 'r':
        top_ = param(0, 1);
        bottom_ = param(1, rows_);
        row_ = col_ = 1;
        break;
      default: ADD_FAILURE() << "unexpected final byte " << final_byte;
    }
    return i + 1;
  }

  int rows_, cols_;
  std::vector<Glyph> cells_;
  int fg_ = -1, bg_ = -1;
  int attrs_ = 0;
};

int ref_colour(const TermColour& c) {
  switch (c.kind) {
    case TermColour::Kind::kDefault: return -1;
    case TermColour::Kind::kIndexed: return c.index;
    case TermColour::Kind::kRgb: return RefTerminal::kRgb + (c.red << 16) + (c.green << 8) + c.blue;
  }
  return -2;
}

// What the terminal shows equals the model: the glyph, the background, the
// attributes, and the foreground wherever it shows (a character, or a blank
// underlined, reversed or struck through). A command's cells show as it
// wrote them, wide characters over two columns.
void expect_shows(const RefTerminal& t, const Screen& s, int rows = kRows, int cols = kCols) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      const Cell& cell = s.cell(r, c);
      const HostedCell* hosted = s.hosted(r, c);
      const auto& got = t.at(r, c);
      char32_t cp = cp437::to_unicode(cell.ch);
      char32_t mark = 0;
      int fg = ansi_index(cell.fg), bg = ansi_index(cell.bg), attrs = 0;
      if (hosted) {
        if (hosted->width == 0) {
          ASSERT_TRUE(got.right_half) << r << "," << c;
          continue;
        }
        cp = hosted->chars[0] == 0 ? U' ' : hosted->chars[0];
        mark = hosted->chars[1];
        fg = ref_colour(hosted->fg);
        bg = ref_colour(hosted->bg);
        attrs = hosted->attrs;
      }
      ASSERT_EQ(got.cp, cp) << r << "," << c;
      ASSERT_EQ(got.mark, mark) << r << "," << c;
      ASSERT_EQ(got.bg, bg) << r << "," << c;
      ASSERT_EQ(got.attrs, attrs) << r << "," << c;
      if (cp != U' ' || (attrs & (attr::kUnderline | attr::kReverse | attr::kStrike))) {
        ASSERT_EQ(got.fg, fg) << r << "," << c;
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
  const Case cases[] = {{0, 30, 40},  {1, 34, 44},  {2, 32, 42},  {3, 36, 46},
                        {4, 31, 41},  {5, 35, 45},  {6, 33, 43},  {7, 37, 47},
                        {8, 90, -1},  {9, 94, -1},  {10, 92, -1}, {11, 96, -1},
                        {12, 91, -1}, {13, 95, -1}, {14, 93, -1}, {15, 97, -1}};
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

HostedCell hosted(char32_t ch, TermColour fg = {}, TermColour bg = {}, uint8_t attrs = 0) {
  HostedCell cell;
  cell.chars[0] = ch;
  cell.fg = fg;
  cell.bg = bg;
  cell.attrs = attrs;
  return cell;
}

// A wide character at row, col and its right half beside it.
void put_wide(Screen& s, int row, int col, char32_t ch, const HostedCell& look = {}) {
  HostedCell left = look;
  left.chars = {ch};
  left.width = 2;
  HostedCell right = look;
  right.chars = {};
  right.width = 0;
  s.put_hosted(row, col, left);
  s.put_hosted(row, col + 1, right);
}

TEST(Presenter, ACommandsCellsShowAsItWroteThem) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  Presenter p;
  p.started();
  Screen s;
  s.set_colour(7, 0);
  s.clear();
  s.cursor_to(1, 1, CursorVisibility::Hide);
  s.write("program");
  const TermColour red = TermColour::indexed(1), orange = TermColour::indexed(208);
  const TermColour teal = TermColour::rgb(0, 128, 128);
  s.put_hosted(2, 1, hosted(U'B', red, {}, attr::kBold));
  s.put_hosted(2, 2,
               hosted(U' ', {}, {}, attr::kReverse));  // a reversed blank shows its foreground
  s.put_hosted(2, 3, hosted(U'u', orange, teal, attr::kUnderline | attr::kItalic));
  s.put_hosted(2, 4, hosted(U'\u0142'));  // not in the code page
  s.put_hosted(2, 5, hosted(U'\u2550', TermColour::indexed(12), TermColour::indexed(4)));  // in it
  HostedCell accented = hosted(U'e');
  accented.chars[1] = U'\u0301';
  s.put_hosted(2, 6, accented);
  put_wide(s, 2, 7, U'\u4e2d');
  s.put_hosted(2, 9, hosted(U'x', {}, {}, attr::kStrike | attr::kBlink));
  RefTerminal t;
  t.feed(present(p, s));
  expect_shows(t, s);
  // Shown once, sent once.
  EXPECT_EQ(present(p, s), "");
  // The same look from the program or from a command is the same to the
  // terminal: nothing is sent again.
  s.put_hosted(1, 1, hosted(U'p', TermColour::indexed(7), TermColour::indexed(0)));
  EXPECT_EQ(present(p, s), "");

  // The program writes over a command's cells; over half of a wide
  // character, the other half goes blank, as terminals show it.
  s.set_colour(14, 1);
  s.cursor_to(2, 1);
  s.write("A");
  s.cursor_to(2, 8);
  s.write("Z");
  t.feed(present(p, s));
  expect_shows(t, s);
  EXPECT_EQ(s.cell(2, 7).ch, ' ');
  EXPECT_EQ(t.at(2, 7).cp, U' ');
  EXPECT_EQ(t.at(2, 8).cp, U'Z');
}

TEST(Presenter, ACommandsCellsInACodesetWithoutThem) {
  const charset::TerminalCharset latin1("ISO-8859-1");
  Presenter p;
  p.set_charset(latin1);
  p.started();
  Screen s;
  s.set_colour(7, 0);
  s.clear();
  s.put_hosted(1, 1, hosted(U'\u2500'));  // a line: the line-drawing set
  s.put_hosted(1, 2, hosted(U'\u00e9'));  // in Latin-1 and in the code page
  s.put_hosted(1, 3, hosted(U'\u00fe'));  // in Latin-1 only
  s.put_hosted(1, 4, hosted(U'\u0142'));  // in neither
  put_wide(s, 1, 5, U'\u4e2d');
  s.put_hosted(1, 7, hosted(U'k'));
  const std::string out = present(p, s);
  std::string shown;
  for (unsigned char b : out)
    if (b >= 0x80) shown += static_cast<char>(b);
  EXPECT_EQ(shown, "\xe9\xfe");
  EXPECT_NE(out.find("\x1b(0q\x1b(B\xe9\xfe??"), std::string::npos) << out;
  EXPECT_NE(out.find(" k"), std::string::npos) << out;
}

TEST(Presenter, ACommandsColoursBeyondTheTerminalsAreTheNearestItHas) {
  Presenter p;
  p.set_colour_depth(kSixteenColours);
  p.started();
  Screen s;
  s.clear();
  s.put_hosted(1, 1, hosted(U'o', TermColour::rgb(255, 135, 0), TermColour::indexed(208)));
  const std::string out = present(p, s);
  EXPECT_NE(out.find("\x1b[33;43mo"), std::string::npos) << out;
  EXPECT_EQ(out.find("38;"), std::string::npos) << out;
  EXPECT_EQ(out.find("48;"), std::string::npos) << out;
}

TEST(Presenter, TheKeyModesACommandAsksForAreSentAndTakenBack) {
  Presenter p;
  p.started();
  Screen s;
  s.clear();
  RefTerminal t;
  t.feed(present(p, s));
  p.set_input_modes(InputModes{true, true, true});
  t.feed(present(p, s));
  EXPECT_TRUE(t.cursor_keys && t.keypad && t.paste);
  EXPECT_EQ(present(p, s), "");
  p.set_input_modes(InputModes{});
  const std::string out = present(p, s);
  t.feed(out);
  EXPECT_FALSE(t.cursor_keys || t.keypad || t.paste) << out;
  // A stop gives the terminal back with them off; afterwards they are sent
  // again.
  p.set_input_modes(InputModes{true, false, false});
  t.feed(present(p, s));
  t.feed(std::string(restore_sequence()));
  EXPECT_FALSE(t.cursor_keys);
  p.after_restore();
  t.feed(present(p, s));
  EXPECT_TRUE(t.cursor_keys);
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

TEST(Presenter, RowsACommandMovesAreScrolledNotSentAgain) {
  Presenter p;
  p.started();
  Screen s;
  s.set_colour(7, 0);
  s.clear();
  for (int r = 1; r <= kRows; ++r) {
    s.cursor_to(r, 1);
    s.write("row " + std::to_string(r) + std::string(60, 'x'));
  }
  RefTerminal t;
  t.feed(present(p, s));
  expect_shows(t, s);
  struct Case {
    int top, bottom, lines;
  };
  // A pager's scroll of the whole console, an editor's deletion and
  // insertion of lines in a part of it.
  for (const Case& c :
       {Case{1, 25, 1}, Case{1, 25, 2}, Case{5, 20, 3}, Case{3, 10, -2}, Case{1, 24, -1}}) {
    s.move_rows(c.top, c.bottom, c.lines);
    const int new_row = c.lines > 0 ? c.bottom : c.top;
    s.put_hosted(new_row, 1, hosted(U'n'));
    const std::string out = present(p, s);
    EXPECT_LT(out.size(), 120u) << c.top << "-" << c.bottom << " by " << c.lines << ": " << out;
    t.feed(out);
    expect_shows(t, s);
  }
  // Rows the terminal does not show whole are sent as they are.
  p.set_size(24, 80);
  t.feed(present(p, s));
  s.move_rows(1, 25, 1);
  t.feed(present(p, s));
  expect_shows(t, s, 24, 80);
}

// Random drawing, presented now and then, always shows the model; this
// covers moves, colour changes, reused gaps, scrolls, a command's cells and
// repaints together.
TEST(Presenter, AnyDrawingIsShownExactly) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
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
      for (int k = 0; k < len; ++k)
        text += static_cast<char>(pick(0, 3) ? pick(32, 126) : pick(0, 255));
      s.write(text);
    } else if (op < 90) {
      if (pick(0, 1)) s.cursor_to(24, pick(1, 80));
      s.write_line("scrolled " + std::to_string(step));
    } else if (op < 91) {
      p.repaint_all();
    } else if (op < 92) {
      // A command's terminal moves rows: a scroll, an insertion or a
      // deletion of lines.
      const int top = pick(1, 24), bottom = pick(top, 25);
      s.move_rows(top, bottom, pick(0, 1) ? pick(1, 3) : -pick(1, 3));
    } else if (op < 94) {
      // A command writes a few cells: colours of every kind, attributes,
      // characters in the code page and beyond it, wide ones.
      static const char32_t kChars[] = {U'#', U' ', U'\u2500', U'\u0142', U'\u00e9', U'\u4e2d'};
      static const TermColour kColours[] = {TermColour{}, TermColour::indexed(3),
                                            TermColour::indexed(12), TermColour::indexed(200),
                                            TermColour::rgb(1, 2, 3)};
      for (int k = pick(0, 40); k > 0; --k) {
        const int r = pick(1, 25), c = pick(1, 79);
        HostedCell cell = hosted(kChars[pick(0, 5)], kColours[pick(0, 4)], kColours[pick(0, 4)],
                                 static_cast<uint8_t>(pick(0, 3) ? 0 : pick(0, 63)));
        if (cell.chars[0] == U'\u4e2d') {
          put_wide(s, r, c, cell.chars[0], cell);
        } else {
          if (!pick(0, 5)) cell.chars[1] = U'\u0301';
          s.put_hosted(r, c, cell);
        }
      }
    } else {
      t.feed(present(p, s));
      if (::testing::Test::HasFatalFailure()) return;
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
  EXPECT_EQ(small.row_text(1), "Reel Register needs at least 80x24; the terminal is 60x20");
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
  t.feed(present(p, s));
  VtermScreen command(kRows, kCols);
  command.start_from(s, 1, 1, 0, 0);
  command.write("Welcome to the introduction\r\nsecond line\r\n");
  command.copy_changes(s);
  t.feed(present(p, s));
  status_line(con, Frame{}, "Press <ANY KEY> to continue...");
  t.feed(present(p, s));
  expect_shows(t, s);
  EXPECT_EQ(t.row_text(1), "Welcome to the introduction");
  EXPECT_EQ(t.row_text(2), "second line");
  EXPECT_EQ(t.at(1, 1).fg, ansi_index(7));  // in the colours the program set
  EXPECT_EQ(t.at(24, 25).cp, U'P');
  EXPECT_EQ(t.at(24, 25).fg, ansi_index(8));

  s.clear();
  Frame frame{.row = 2, .colour = 1};
  title_box(con, frame, "Reel Register v1.01");
  status_line(con, frame, "Press the Key of your Selection");
  t.feed(present(p, s));
  expect_shows(t, s);
}

}  // namespace
}  // namespace console
