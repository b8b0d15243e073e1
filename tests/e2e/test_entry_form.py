"""The entry form on a real terminal: a typical entry appended to the
schedule file, the layout, the flickering cursor mark and refused keys."""

import os
import unittest

import pyte

from harness import (BACKSPACE, DATA_OK, ESC, F1, MORE_ON_CHANNEL, TAB, TITLE_PROMPT, UP,
                     send_and_confirm, start_at_main_menu, wait_until)

DOT = "\u00b7"
BLOCK = "\u2588"
LENGTH_PROMPT = "Enter the Playing Time of this movie. (Max=9hr 59min)"
CHANNEL_PROMPT = "Enter Channel. Examples: 4, 5, 7, 25, 56, HBO, MAX, SHO, TMC"
DAY_PROMPT = "What Day will this entry be shown"
START_PROMPT = "Enter the Time the movie begins. (1:00-12:59)"
HALF_PROMPT = "Select: A=am , N=Noon, P=pm, M=Midnight, X=Midnight-6am (Next Day)"


def open_form():
    s = start_at_main_menu(date="2026-03-05")
    s.send("m")
    s.wait_text("Current Movie Month: March")
    s.send("a")
    s.wait_text(TITLE_PROMPT, row=24)
    return s


class EntryFormTest(unittest.TestCase):
    def test_typical_entry(self):
        with open_form() as s:
            self.assertEqual(s.text(3)[30:48], "ADD NEW MOVIE DATA")
            self.assertEqual(s.text(8)[15:32], "MONTH ----> March")
            # Column 28 holds the flickering mark or the filler.
            self.assertEqual(s.text(10)[15:27], "TITLE ----> ")
            self.assertIn(s.cell(10, 28)[0], (DOT, BLOCK))
            self.assertEqual(s.text(10)[28:60], DOT * 31 + " ")
            self.assertEqual(s.text(12)[15:32], "LENGTH ---> 0:00 ")
            self.assertEqual(s.text(14)[15:31], "CHANNEL --> " + DOT * 3 + " ")
            self.assertEqual(s.text(15)[15:30], "DAY ------> 00 ")
            self.assertEqual(s.text(16)[15:35], "START ----> 00:00am ")
            self.assertEqual(s.cell(12, 16), ("L", 7, 0))
            self.assertEqual(s.cell(3, 31), ("A", 15, 7))
            self.assertFalse(s.cursor()[2])
            # The mark flickers at the typing position while no key is typed.
            wait_until(lambda: s.cell(10, 28)[0] == BLOCK, "the cursor mark")
            wait_until(lambda: s.cell(10, 28)[0] == DOT, "the filler back")

            s.send("Casablanca\r")
            s.wait_text(LENGTH_PROMPT, row=24)
            s.send("145")
            s.wait_text(CHANNEL_PROMPT, row=24)
            s.send("hbo")
            s.wait_text(DAY_PROMPT, row=24)
            s.send("5\r")
            s.wait_text(START_PROMPT, row=24)
            s.send("8\r3\r")
            s.wait_text(HALF_PROMPT, row=24)
            s.send("p")
            s.wait_text("Data OK to Send? (Y/N) ", row=18)
            self.assertEqual(s.text(10)[27:39], "Casablanca" + DOT * 2)
            self.assertEqual(s.text(12)[27:31], "1:45")
            self.assertEqual(s.text(14)[27:31], "HBO ")
            self.assertEqual(s.text(15)[27:30], "05 ")
            self.assertEqual(s.text(16)[27:35], " 8:30pm ")
            self.assertEqual(s.cursor(), (18, 39, True))
            self.assertFalse(s.has_file("SCHEDULE.DAT"))

            s.send("y")
            s.wait_text("More on this Channel? (Y/N) ", row=18)
            # On disk before the next question is up.
            self.assertEqual(s.read_file("SCHEDULE.DAT"), b"0305 830pm145HBOCasablanca\r\n")
            s.send("n")
            s.wait_text("Same movie on another Channel? (Y/N) ", row=18)
            s.send("n")
            s.wait_text("DAY ------> 00", row=15)
            s.wait_text(TITLE_PROMPT, row=24)
            s.send("\r")
            s.wait_text("Current Movie Month: March")
            self.assertEqual(s.read_file("SCHEDULE.DAT"), b"0305 830pm145HBOCasablanca\r\n")
            s.send("qqy")
            self.assertEqual(s.wait_exit(), 0)
            self.assertTrue(s.restored())

    def test_refused_keys_and_escape(self):
        with open_form() as s:
            before = s.bells
            # Arrows and function keys beep and never reach the field as letters;
            # Backspace on the empty field is silent; Tab beeps.
            s.send_keys(UP, F1, BACKSPACE, TAB)
            wait_until(lambda: s.bells == before + 3, "three beeps")
            s.send("abc")
            s.wait_text("abc" + DOT, row=10)
            s.send(ESC)
            s.send("Gilda")
            s.wait_text("Gilda" + DOT * 27, row=10)
            self.assertEqual(s.bells, before + 3)
            s.send("\r")
            s.wait_text(LENGTH_PROMPT, row=24)
            # 0:00 is refused with one beep and the hours asked again.
            s.send("000")
            wait_until(lambda: s.bells == before + 4, "the refusal's beep")
            s.send("2")
            s.wait_text("LENGTH ---> 2:00", row=12)
            s.send("00")
            s.wait_text(CHANNEL_PROMPT, row=24)
            s.send("7\r1\r9\r\rA")
            s.wait_text("Data OK to Send? (Y/N) ", row=18)
            self.assertEqual(s.bells, before + 4)
            # N writes nothing but still asks the follow-up questions.
            s.send("n")
            s.wait_text("More on this Channel? (Y/N) ", row=18)
            s.send("y")
            s.wait_text(DAY_PROMPT, row=24)
            send_and_confirm(s, "\r\r\r\r")
            self.assertEqual(s.read_file("SCHEDULE.DAT"), b"0301 900am2007  Gilda\r\n")
            s.send("nn\r")
            s.wait_text("Current Movie Month: March")


def rows_shown(raw, row):
    """Every text a row of the terminal showed while the bytes came in, in
    order (a row is read after each byte, so no state in between is missed)."""
    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    seen = []
    for i in range(len(raw)):
        stream.feed(raw[i:i + 1])
        text = "".join(screen.buffer[row - 1][c].data for c in range(80))
        if not seen or seen[-1] != text:
            seen.append(text)
    return seen


class AnswerEchoTest(unittest.TestCase):
    """The answer to a question reaches the terminal before anything else
    happens: before the record is written and before the next question."""

    def answer(self, s, key):
        s.send("Casablanca\r145hbo5\r8\r3\rp")
        s.wait_text(DATA_OK, row=18)
        s.send(key)

    def test_each_answer_is_shown_before_what_follows(self):
        cases = [  # key, the answer, the question that follows
            ("y", "Yes", MORE_ON_CHANNEL),
            ("n", "No", MORE_ON_CHANNEL),
        ]
        for key, word, after in cases:
            with self.subTest(key=key), open_form() as s:
                self.answer(s, key)
                s.wait_text(after, row=18)
                s.wait_quiet(0.1)
                seen = [t[15:15 + len(DATA_OK) + 3] for t in rows_shown(bytes(s.raw), 18)]
                answered = DATA_OK + word
                self.assertIn(answered.ljust(len(DATA_OK) + 3), seen)
                asked = next(i for i, t in enumerate(seen) if t.startswith(after[:20]))
                self.assertLess(seen.index(answered.ljust(len(DATA_OK) + 3)), asked)

    def test_yes_is_shown_before_a_failing_write(self):
        # The schedule file cannot be written (it is a directory): the program
        # ends with its report, and the Yes was on the terminal before that.
        with open_form() as s:
            os.mkdir(s.path("SCHEDULE.DAT"))
            self.answer(s, "y")
            s.wait_text("Hit any key to return to system")
            shown = [t[15:15 + len(DATA_OK) + 3] for t in rows_shown(bytes(s.raw), 18)]
            self.assertIn(DATA_OK + "Yes", shown)
            s.wait_key_question()
            s.send(" ")
            self.assertEqual(s.wait_exit(), 1)


if __name__ == "__main__":
    unittest.main()
