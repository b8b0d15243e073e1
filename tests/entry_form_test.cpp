/*
 * Drives the add-entry form with scripted keys and checks its prompts, cursor places, screen
 * cells, beeps and the records in SCHEDULE.DAT. A script answers title, length, channel, day,
 * hour, minutes and half of day, then up to three yes/no questions. When the keys run out, run
 * gives nullopt and the form can be looked at where it stood; a ScreenId means that the form was
 * left. Cases use a new Form each, since kept values, beeps and the file would otherwise carry
 * over.
 */
#include "schedule/entry_form.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

#include "support/screen_fixture.h"
#include "support/temp_dir.h"

namespace schedule {
namespace {

using console::Screen;
using widgets::ScreenId;

const char kTitlePrompt[] = "Enter the Movie Title or Press <RETURN> to Exit";
const char kLengthPrompt[] = "Enter the Playing Time of this movie. (Max=9hr 59min)";
const char kChannelPrompt[] = "Enter Channel. Examples: 4, 5, 7, 25, 56, HBO, MAX, SHO, TMC";
const char kDayPrompt[] = "What Day will this entry be shown";
const char kStartPrompt[] = "Enter the Time the movie begins. (1:00-12:59)";
const char kHalfPrompt[] = "Select: A=am , N=Noon, P=pm, M=Midnight, X=Midnight-6am (Next Day)";

// A form in a fresh directory of its own, movie month June.
// clang-format off
struct Form : support::ScreenFixture {
  support::TempDir dir{"entry_form_"};

  // The form does not ask for the month; this 6 is the "06" that the expected records begin with.
  Form() { p.dates.movie_month = 6; }

  // Runs the form on a key script; the screen it left to, or nullopt when the
  // script ran out first.
  std::optional<ScreenId> run(const std::string& keys) { return ScreenFixture::run(entry_form, keys); }
  std::string file() const { return support::file_bytes("SCHEDULE.DAT").value_or("<none>"); }
  const Screen& s() const { return con.screen(); }
  // The field the editor stood in when the script ran out: where its cursor
  // mark was shown.
  std::pair<int, int> field() const { return typing_at(); }
};
// clang-format on

std::string text(const Screen& s, int row, int from, int length) {
  // Reads characters only, one per column; colours need their own checks on the cell.
  std::string out;
  for (int c = from; c < from + length; ++c) out += static_cast<char>(s.cell(row, c).ch);
  return out;
}

// Byte FA is the filler that the form shows in the unused places of the title and channel fields.
std::string dots(int n) { return std::string(static_cast<size_t>(n), '\xFA'); }

// The typical entry up to the first question, then its answers.
const std::string kTitle = "Casablanca\r";
// A full field moves on without Enter, so "145" and "hbo" have none, while the one-digit day, hour
// and minutes need it.
const std::string kEntry = kTitle + "145" + "hbo" + "5\r" + "8\r" + "3\r" + "P";
// Month 06 and day 05, the hour padded with a blank, minutes "3" read as 30, the half of day,
// length 145, the channel in capitals, then the title.
const std::string kTypicalLine = "0605 830pm145HBOCasablanca\r\n";

TEST(EntryForm, TypicalEntryIsAppendedAndFormStartsAfresh) {
  Form f;
  // Y sends the entry, N declines more on this channel and N declines another channel. That brings
  // a fresh form, where Enter on the empty title leaves.
  EXPECT_EQ(f.run(kEntry + "YNN" + "\r"), ScreenId::ModifyMenu);
  EXPECT_EQ(f.file(), kTypicalLine);
  EXPECT_EQ(f.backend.beeps(), 0);
}

TEST(EntryForm, EmptyTitleLeavesAtOnceAndWritesNothing) {
  Form f;
  EXPECT_EQ(f.run("\r"), ScreenId::ModifyMenu);
  EXPECT_EQ(f.file(), "<none>");
}

TEST(EntryForm, LayoutLabelsAndColours) {
  Form f;
  // The form must set its own colour: with this one left in force, the check for foreground 7
  // below would fail.
  f.con.set_colour(2, 0);  // left over from the menu
  f.run("");
  const Screen& s = f.s();
  EXPECT_EQ(text(s, 3, 31, 18), "ADD NEW MOVIE DATA");
  EXPECT_EQ(s.cell(3, 31).bg, 7);
  EXPECT_EQ(text(s, 8, 16, 16), "MONTH ----> June");
  EXPECT_EQ(text(s, 10, 16, 44), "TITLE ----> " + dots(32));
  EXPECT_EQ(text(s, 12, 16, 16), "LENGTH ---> 0:00");
  EXPECT_EQ(text(s, 14, 16, 15), "CHANNEL --> " + dots(3));
  EXPECT_EQ(text(s, 15, 16, 14), "DAY ------> 00");
  EXPECT_EQ(text(s, 16, 16, 19), "START ----> 00:00am");
  EXPECT_EQ(s.cell(12, 16).ch, 'L');
  // The column before the label must stay blank, which shows that the labels start at column 16
  // and not earlier.
  EXPECT_EQ(s.cell(15, 15).ch, ' ');
  for (int row : {8, 10, 12, 14, 15, 16}) {
    EXPECT_EQ(s.cell(row, 16).fg, 7) << row;
    EXPECT_EQ(s.cell(row, 16).bg, 0) << row;
  }
  EXPECT_EQ(f.status(), kTitlePrompt);
  EXPECT_FALSE(s.cursor_visible());
  EXPECT_EQ(f.field(), std::make_pair(10, 28));
}

TEST(EntryForm, EachStepShowsItsPromptAndField) {
  struct Case {
    std::string keys;
    const char* prompt;
    int row, col;
  };
  // The cursor skips the colons: after the length's first digit it goes from column 28 to 30, and
  // from the hour at 28 to the minutes at 31. The half of day follows at 33.
  const Case cases[] = {
      {kTitle, kLengthPrompt, 12, 28},
      {kTitle + "1", kLengthPrompt, 12, 30},
      {kTitle + "145", kChannelPrompt, 14, 28},
      {kTitle + "145hbo", kDayPrompt, 15, 28},
      {kTitle + "145hbo5\r", kStartPrompt, 16, 28},
      {kTitle + "145hbo5\r8\r", kStartPrompt, 16, 31},
      {kTitle + "145hbo5\r8\r3\r", kHalfPrompt, 16, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Form f;
    EXPECT_EQ(f.run(c.keys), std::nullopt);
    EXPECT_EQ(f.status(), c.prompt);
    EXPECT_EQ(f.field(), std::make_pair(c.row, c.col));
    EXPECT_EQ(f.backend.beeps(), 0);
  }
}

TEST(EntryForm, RefusalsBeepOnceAndAskTheSameFieldAgain) {
  struct Case {
    const char* name;
    std::string before, bad, good, after;
    const char* prompt;
    int row, col;
    std::string line;  // the record once the good input follows
  };
  // These two end without Enter because three characters fill either field.
  const std::string len = "145", ch = "hbo";
  // clang-format off
  const Case cases[] = {
      {"playing time 0:00", kTitle, "000", "145", ch + "5\r8\r3\rP", kLengthPrompt, 12, 28,
       kTypicalLine},
      {"playing time 0 and Enter", kTitle, "0\r", "005", ch + "5\r8\r3\rP", kLengthPrompt, 12,
       28, "0605 830pm005HBOCasablanca\r\n"},
      {"playing time 1:60", kTitle, "160", "959", ch + "5\r8\r3\rP", kLengthPrompt, 12, 28,
       "0605 830pm959HBOCasablanca\r\n"},
      {"channel empty with none kept", kTitle + len, "\r", "4\r", "5\r8\r3\rP", kChannelPrompt,
       14, 28, "0605 830pm1454  Casablanca\r\n"},
      {"day 32", kTitle + len + ch, "32", "5\r", "8\r3\rP", kDayPrompt, 15, 28, kTypicalLine},
      {"day empty on the first entry", kTitle + len + ch, "\r", "5\r", "8\r3\rP", kDayPrompt, 15,
       28, kTypicalLine},
      {"day 00 on the first entry", kTitle + len + ch, "00", "5\r", "8\r3\rP", kDayPrompt, 15,
       28, kTypicalLine},
      {"hour 13", kTitle + len + ch + "5\r", "13", "8\r", "3\rP", kStartPrompt, 16, 28,
       kTypicalLine},
      {"hour empty on the first entry", kTitle + len + ch + "5\r", "\r", "12", "3\rP",
       kStartPrompt, 16, 28, "06051230pm145HBOCasablanca\r\n"},
      {"minutes 7", kTitle + len + ch + "5\r8\r", "7\r", "3\r", "P", kStartPrompt, 16, 31,
       kTypicalLine},
      {"minutes 60", kTitle + len + ch + "5\r8\r", "60", "59", "P", kStartPrompt, 16, 31,
       "0605 859pm145HBOCasablanca\r\n"},
      {"am/pm other key", kTitle + len + ch + "5\r8\r3\r", "Q", "P", "", kHalfPrompt, 16, 33,
       kTypicalLine},
      {"am/pm empty with none kept", kTitle + len + ch + "5\r8\r3\r", "\r", "a", "",
       kHalfPrompt, 16, 33, "0605 830am145HBOCasablanca\r\n"},
      {"X with hour 6", kTitle + len + ch + "5\r6\r3\r", "X", "P", "", kHalfPrompt, 16, 33,
       "0605 630pm145HBOCasablanca\r\n"},
      {"X with hour 12", kTitle + len + ch + "5\r12", "\rx", "p", "", kHalfPrompt, 16, 33,
       "06051200pm145HBOCasablanca\r\n"},
      {"X with day 31", kTitle + len + ch + "31" + "2\r3\r", "X", "A", "", kHalfPrompt, 16, 33,
       "0631 230am145HBOCasablanca\r\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each case runs twice. The first form stops right after the bad input to show the single beep
    // and the same field asked again; the second goes on with good input to show that nothing of
    // the refused input reaches the record.
    SCOPED_TRACE(c.name);
    {
      Form f;
      EXPECT_EQ(f.run(c.before + c.bad), std::nullopt);
      EXPECT_EQ(f.backend.beeps(), 1);
      EXPECT_EQ(f.status(), c.prompt);
      EXPECT_EQ(f.field(), std::make_pair(c.row, c.col));
    }
    {
      Form f;
      // Some refusals follow from how short input is read. Minutes "7" would be 70, as "3" is 30.
      // In the case "X with hour 12" the Enter before x only accepts empty minutes as 00, so the
      // one beep is for the x.
      EXPECT_EQ(f.run(c.before + c.bad + c.good + c.after + "YNN\r"), ScreenId::ModifyMenu);
      EXPECT_EQ(f.backend.beeps(), 1);
      EXPECT_EQ(f.file(), c.line);
    }
  }
}

TEST(EntryForm, AmPmChoices) {
  struct Case {
    std::string start;  // day, hour, minutes, choice
    std::string line;
    std::string day_cells;    // row 15, columns 27-30
    std::string start_cells;  // row 16, columns 28-34
  };
  // clang-format off
  const Case cases[] = {
      {"5\r8\r3\rA", "0605 830am145HBOCasablanca\r\n", " 05 ", " 8:30am"},
      {"5\r8\r3\rN", "060512" "00pm145HBOCasablanca\r\n", " 05 ", "12:00pm"},
      {"5\r8\r3\rM", "060512" "00am145HBOCasablanca\r\n", " 05 ", "12:00am"},
      {"5\r1\r\rX", "0606 100am145HBOCasablanca\r\n", " 6 ", " 1:00am"},
      {"5\r5\r45X", "0606 545am145HBOCasablanca\r\n", " 6 ", " 5:45am"},
      {"9\r2\r\rx", "0610 200am145HBOCasablanca\r\n", " 10 ", " 2:00am"},
      {"305\r\rX", "0631 500am145HBOCasablanca\r\n", " 31 ", " 5:00am"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // N and M replace the typed time, so 8:30 becomes 12:00pm or 12:00am. X means the night after:
    // the time is am and the day goes up by one, 5 to 6. The limit is 31 whatever the month, so
    // day 30 in June gives "0631", while X on day 31 is refused in the test above.
    SCOPED_TRACE(c.start);
    Form f;
    // Y has already written the record when the next question appears, so the file and the entry's
    // cells can be checked together.
    EXPECT_EQ(f.run(kTitle + "145hbo" + c.start + "Y"), std::nullopt);  // at "More on..."
    EXPECT_EQ(f.file(), c.line);
    // The expected text sets how many cells are compared: " 6 " covers columns 27 to 29, " 10 "
    // covers 27 to 30.
    EXPECT_EQ(text(f.s(), 15, 27, static_cast<int>(c.day_cells.size())), c.day_cells);
    EXPECT_EQ(text(f.s(), 16, 28, static_cast<int>(c.start_cells.size())), c.start_cells);
    EXPECT_EQ(f.backend.beeps(), 0);
  }
}

TEST(EntryForm, QuestionsOnRow18WithTheCursorShown) {
  {
    Form f;
    EXPECT_EQ(f.run(kEntry), std::nullopt);
    EXPECT_EQ(text(f.s(), 18, 16, 23), "Data OK to Send? (Y/N) ");
    EXPECT_TRUE(f.s().cursor_visible());
    EXPECT_EQ(f.s().cursor_row(), 18);
    // The question starts in column 16 and is 23 characters long with its last blank: 16 + 23 =
    // 39.
    EXPECT_EQ(f.s().cursor_col(), 39);
  }
  {
    Form f;  // x beeps at the question; Y is written after it
    EXPECT_EQ(f.run(kEntry + "xY"), std::nullopt);
    EXPECT_EQ(f.backend.beeps(), 1);
    // The three extra blanks are where the "Yes" of the previous question could still show; this
    // question is 28 long, so the cursor stands at 16 + 28 = 44.
    EXPECT_EQ(text(f.s(), 18, 16, 31), "More on this Channel? (Y/N)    ");
    EXPECT_EQ(f.s().cursor_col(), 44);
    EXPECT_TRUE(f.s().cursor_visible());
    EXPECT_EQ(f.file(), kTypicalLine);
  }
  {
    Form f;
    // The first N skips the writing but not the questions: the second N answers "More on this
    // Channel?" and leads to this one.
    EXPECT_EQ(f.run(kEntry + "NN"), std::nullopt);
    EXPECT_EQ(text(f.s(), 18, 16, 40), "Same movie on another Channel? (Y/N)    ");
    EXPECT_TRUE(f.s().cursor_visible());
    EXPECT_EQ(f.file(), "<none>");  // N to the first question writes nothing
  }
  {
    Form f;  // the answer stays until the next entry's am/pm choice
    // The second Y goes back to the day. The three Enters keep day and hour and take empty
    // minutes, which stops the form at the half of day.
    EXPECT_EQ(f.run(kEntry + "YY" + "\r\r\r"), std::nullopt);
    EXPECT_EQ(text(f.s(), 18, 16, 40), "More on this Channel? (Y/N) Yes" + std::string(9, ' '));
    EXPECT_FALSE(f.s().cursor_visible());
  }
  {
    Form f;
    EXPECT_EQ(f.run(kEntry + "YY" + "\r\r\r" + "\r"), std::nullopt);  // the kept pm
    // The new question is shorter than the old one with its answer, so the 17 blanks prove that
    // the rest of the row was cleared: 23 + 17 = 40.
    EXPECT_EQ(text(f.s(), 18, 16, 40), "Data OK to Send? (Y/N) " + std::string(17, ' '));
  }
}

// clang-format off
TEST(EntryForm, MoreOnThisChannelKeepsTitleLengthAndChannel) {
  {
    Form f;
    EXPECT_EQ(f.run(kEntry + "YY"), std::nullopt);
    EXPECT_EQ(f.status(), kDayPrompt);
    EXPECT_EQ(f.field(), std::make_pair(15, 28));
  }
  Form f;
  // Enter keeps day, hour and half of day; the minutes are never kept.
  EXPECT_EQ(f.run(kEntry + "YY" + "\r\r\r\r" + "YY" + "12" "\r" "15" "a" + "YNN\r"),
            ScreenId::ModifyMenu);
  // The second record has 800pm, not 830pm, because empty minutes give 00. In the third, "12"
  // fills the day, Enter keeps hour 8, and "15" and "a" make 815am.
  EXPECT_EQ(f.file(), kTypicalLine + "0605 800pm145HBOCasablanca\r\n" +
                          "0612 815am145HBOCasablanca\r\n");
  EXPECT_EQ(f.backend.beeps(), 0);
}
// clang-format on

// clang-format off
TEST(EntryForm, AfterXAKeptDayIsTheMovedOnDay) {
  // The first entry is day 5, 2:00 with X, which is stored as day 6. In the second, Enter keeps
  // the day, 3 is the hour, and two more Enters take minutes 00 and the kept half of day.
  const std::string keys = kTitle + "145hbo" "5\r2\r\rX" "YY" "\r3\r\r\r";
  {
    Form f;
    EXPECT_EQ(f.run(keys), std::nullopt);
    EXPECT_EQ(text(f.s(), 15, 27, 4), " 06 ");
  }
  Form f;
  EXPECT_EQ(f.run(keys + "YNN\r"), ScreenId::ModifyMenu);
  // The second record stays on day 06: the half of day is kept as am, not as X, which would have
  // moved the day on to 07.
  EXPECT_EQ(f.file(), "0606 200am145HBOCasablanca\r\n0606 300am145HBOCasablanca\r\n");
}
// clang-format on

// clang-format off
TEST(EntryForm, SameMovieOnAnotherChannel) {
  {
    Form f;
    EXPECT_EQ(f.run(kEntry + "YNY"), std::nullopt);
    EXPECT_EQ(f.status(), kChannelPrompt);
    EXPECT_EQ(f.field(), std::make_pair(14, 28));
  }
  {
    Form f;  // Enter keeps the channel and writes it back over the filler
    EXPECT_EQ(f.run(kEntry + "YNY" + "\r"), std::nullopt);
    EXPECT_EQ(text(f.s(), 14, 28, 3), "HBO");
    EXPECT_EQ(f.status(), kDayPrompt);
  }
  {
    Form f;
    EXPECT_EQ(f.run(kEntry + "YNY" + "7\r"), std::nullopt);
    // A new channel shorter than the kept one must leave fillers behind it, not the "BO" of HBO.
    EXPECT_EQ(text(f.s(), 14, 28, 3), "7" + dots(2));
  }
  Form f;
  // Each Y, N, Y leads back to the channel: Enter keeps HBO the first time and "7" replaces it the
  // second. The four Enters after it keep day and hour, take minutes 00 and keep pm.
  EXPECT_EQ(f.run(kEntry + "YNY" + "\r" + "\r\r\r\r" + "YNY" + "7\r" + "\r\r\r\r" + "YNN\r"),
            ScreenId::ModifyMenu);
  // A channel shorter than three characters is padded with blanks in the record, so "7" takes as
  // much room as "HBO" and the title starts in the same column.
  EXPECT_EQ(f.file(), kTypicalLine + "0605 800pm145HBOCasablanca\r\n" +
                          "0605 800pm1457  Casablanca\r\n");
  EXPECT_EQ(f.backend.beeps(), 0);
}
// clang-format on

// clang-format off
TEST(EntryForm, NoAndNoGiveAFreshFormWithNothingKept) {
  {
    Form f;
    EXPECT_EQ(f.run(kEntry + "YNN"), std::nullopt);
    EXPECT_EQ(f.status(), kTitlePrompt);
    EXPECT_EQ(text(f.s(), 8, 16, 16), "MONTH ----> June");
    EXPECT_EQ(text(f.s(), 15, 16, 14), "DAY ------> 00");
    EXPECT_EQ(text(f.s(), 18, 16, 40), std::string(40, ' '));
  }
  // Channel, day, hour and half of day have no kept values any more: each
  // Enter beeps.
  Form f;
  // The refused Enters come before "4", "1", "9" and "P". The Enter after "9" is accepted, since
  // empty minutes mean 00 even on a first entry.
  EXPECT_EQ(f.run(kEntry + "YNN" + "Gilda\r" "200" "\r" "4\r" "\r" "1\r" "\r" "9\r" "\r"
                  "\r" "P" "YNN\r"),
            ScreenId::ModifyMenu);
  EXPECT_EQ(f.backend.beeps(), 4);
  EXPECT_EQ(f.file(), kTypicalLine + "0601 900pm2004  Gilda\r\n");
}
// clang-format on

// clang-format off
TEST(EntryForm, ScreenShowsWhatWasTyped) {
  Form f;
  // Enter ends the length after two of its three digits. The "4" has no Enter, so the channel is
  // still being typed when the screen is read.
  EXPECT_EQ(f.run(kTitle + "15\r" "4"), std::nullopt);
  EXPECT_EQ(text(f.s(), 12, 28, 4), "1:50");  // 5 minutes, shown with its filler
  EXPECT_EQ(text(f.s(), 14, 28, 3), "4" + dots(2));
  EXPECT_EQ(text(f.s(), 10, 28, 11), "Casablanca" + dots(1));
}
// clang-format on

TEST(EntryForm, MovieMonthGoesIntoEveryRecord) {
  Form f;
  // Set after the constructor's June and before run, so the form must take the month from here for
  // both its label and the record.
  f.p.dates.movie_month = 12;
  EXPECT_EQ(f.run(kEntry + "YNN\r"), ScreenId::ModifyMenu);
  EXPECT_EQ(f.file(), "1205 830pm145HBOCasablanca\r\n");
  EXPECT_EQ(text(f.s(), 8, 16, 20), "MONTH ----> December");
}

}  // namespace
}  // namespace schedule
