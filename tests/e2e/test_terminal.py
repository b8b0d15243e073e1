"""The program in real terminals: the terminal's colours after the end when
commands have run, terminals larger or smaller than 80x25, terminals that are
not UTF-8, and Ctrl-Z."""

import os
import signal
import unittest

from harness import (BIN_DIR, TITLE_PROMPT, Session, XtermCursorScreen, crlf, process_state,
                     start_at_main_menu, wait_until)

TODAY = "2026-06-15"
SELECT = "Press the Key of your Selection"
VIEW_PROMPT = "Press Any Key to Continue ... "
SHORT_SCHEDULE = crlf([b"0615 830pm130HBOFIRST", b"0614 900pm200HBOSECOND"])


class ColoursAtTheEnd(unittest.TestCase):
    """A terminal that saves the cursor with its colours at ESC [ ? 1049 h
    and restores them at ESC [ ? 1049 l (xterm) gives the shell its default
    colours back, whatever commands ran in between."""

    PATHS = [
        ("introduction only", [("q", "Are you sure?")]),
        ("after the raw-file view", [("m", "MODIFY SCHEDULE"), ("t", VIEW_PROMPT), (" ", SELECT),
                                     ("q", "MAIN MENU"), ("q", "Are you sure?")]),
        ("after a sort", [("m", "MODIFY SCHEDULE"), ("s", "SORT SCHEDULE DATA"),
                          ("n", "SORT SCHEDULE DATA"), ("q", "MODIFY SCHEDULE"),
                          ("q", "MAIN MENU"), ("q", "Are you sure?")]),
    ]

    def test_default_colours_after_the_end(self):
        for name, steps in self.PATHS:
            with self.subTest(path=name):
                with start_at_main_menu(files={"SCHEDULE.DAT": SHORT_SCHEDULE}, date=TODAY,
                                        screen_class=XtermCursorScreen) as s:
                    for key, shown in steps:
                        s.send(key)
                        s.wait_text(shown)
                        s.wait_quiet(0.1)
                    s.send("y")
                    self.assertEqual(s.wait_exit(), 0)
                    self.assertTrue(s.restored())
                    with s.lock:
                        raw = bytes(s.raw)
                        attrs = s.screen.cursor.attrs
                    self.assertEqual((attrs.fg, attrs.bg), ("default", "default"))
                    # Entered once; the terminal is never asked to save the
                    # cursor again while the program's screen is up.
                    self.assertEqual(raw.count(b"\x1b[?1049h"), 1)


# Two pages and a half on an 80x25 console, one line wider than 80 columns.
LONG_SCHEDULE = crlf([b"06%02d 830pm130HBOMOVIE NUMBER %02d" % (n % 28 + 1, n) for n in range(60)]
                     + [b"0630 830pm130HBO" + b"W" * 90 + b" END"])
NOTICE = "Reel Register needs at least 80x25; the terminal is %dx%d"


def rows_of(s, first, last):
    return [s.text(r).rstrip() for r in range(first, last + 1)]


def look(s):
    """Every character of rows 1-25 with its colours (a blank's colours as
    the emulator keeps them depend on how it was cleared: left out)."""
    cells = [s.cell(r, c) for r in range(1, 26) for c in range(1, 81)]
    return [cell if cell[0] != " " else " " for cell in cells]


class Sizes(unittest.TestCase):
    def raw_file_view(self, cols, rows):
        """The screens of the raw-file view, page by page, rows 1-25, and
        whether every row below 25 stayed blank throughout."""
        pages = []
        below_blank = True
        with start_at_main_menu(files={"SCHEDULE.DAT": LONG_SCHEDULE}, date=TODAY,
                                cols=cols, rows=rows) as s:
            s.send("m")
            s.wait_text("MODIFY SCHEDULE")
            key = "t"
            while True:
                before = s.bytes_written()
                s.send(key)
                key = " "
                wait_until(lambda: s.bytes_written() > before, "the next page")
                s.wait_quiet(0.2)
                pages.append(rows_of(s, 1, 25))
                below_blank = below_blank and all(not t for t in rows_of(s, 26, rows))
                if VIEW_PROMPT in s.text(24):
                    break
                self.assertIn("-- More --", s.screen_text())
            s.send(" ")
            s.wait_text("MODIFY SCHEDULE")
            s.send("qqy")
            self.assertEqual(s.wait_exit(), 0)
            self.assertTrue(s.restored())
        return pages, below_blank

    def test_raw_file_view_pages_as_on_80x25(self):
        reference, _ = self.raw_file_view(80, 25)
        self.assertEqual(len(reference), 3)
        self.assertEqual(reference[0][24], "-- More --")
        for cols, rows in [(80, 40), (120, 25), (132, 50)]:
            with self.subTest(size="%dx%d" % (cols, rows)):
                pages, below_blank = self.raw_file_view(cols, rows)
                self.assertEqual(pages, reference)
                self.assertTrue(below_blank)

    # Sizes below 80x25 that the terminal shrinks to while the program runs.
    SMALL = [(60, 20), (79, 25), (80, 24), (40, 10)]

    def test_too_small_shows_a_notice_until_it_grows(self):
        for cols, rows in self.SMALL:
            with self.subTest(size="%dx%d" % (cols, rows)):
                with start_at_main_menu(date=TODAY) as s:
                    whole = look(s)
                    s.resize(rows, cols)
                    notice = (NOTICE % (cols, rows))[:cols]
                    s.wait_text(notice, row=1)
                    s.wait_quiet(0.1)
                    self.assertEqual(s.screen_text().strip(), notice.strip())
                    # Keys typed meanwhile are refused with a beep: nothing
                    # acts on a screen the user cannot see.
                    bells = s.bells
                    s.send("q")
                    wait_until(lambda: s.bells == bells + 1, "a beep")
                    s.resize(25, 80)
                    s.wait_text(SELECT, row=24)
                    s.wait_quiet(0.1)
                    self.assertEqual(look(s), whole)
                    s.send("q")
                    s.wait_text("Are you sure?")
                    s.send("y")
                    self.assertEqual(s.wait_exit(), 0)
                    self.assertTrue(s.restored())


def ignore_tstp():
    signal.signal(signal.SIGTSTP, signal.SIG_IGN)


class CtrlZ(unittest.TestCase):
    def test_suspend_and_fg_under_a_shell(self):
        """Under a shell with job control: Ctrl-Z stops the program with the
        terminal given back, fg brings the screen back whole, at a menu and
        in the middle of a field."""
        env = {"PS1": "$ ", "PATH": BIN_DIR + os.pathsep + os.environ.get("PATH", "")}
        with Session(program="/bin/bash", args=["--norc", "--noprofile", "-i"], env=env) as s:
            s.wait_text("$ ")
            s.send("reelregs\r")
            s.wait_text("Press <ANY KEY> to continue...")
            s.send(" ")
            s.wait_text(SELECT)
            s.wait_quiet(0.1)
            s.send(b"\x1a")
            s.wait_text("Stopped")
            with s.lock:
                s.screen.reset()
            s.send("fg\r")
            s.wait_text(SELECT, row=24)
            s.wait_quiet(0.1)
            self.assertEqual(s.text(3)[30:49], "Reel Register v1.01")
            self.assertEqual(s.cell(13, 33), ("P", 14, 1))
            s.send("ma")
            s.wait_text(TITLE_PROMPT, row=24)
            s.send("HALF")
            s.wait_text("HALF", row=10)
            s.wait_quiet(0.1)
            s.send(b"\x1a")
            s.wait_text("Stopped")
            with s.lock:
                s.screen.reset()
            s.send("fg\r")
            s.wait_text("TITLE ----> HALF", row=10)
            s.wait_text(TITLE_PROMPT, row=24)
            s.send(" DONE\r")
            s.wait_text("Enter the Playing Time", row=24)
            self.assertEqual(s.text(10)[27:36], "HALF DONE")

    # Keys that stay keys: the main menu beeps at each and goes on.
    KEYS = [
        ("Ctrl-Z without job control", b"\x1a", ignore_tstp),
        ("Ctrl-C", b"\x03", None),
    ]

    def test_keys_that_stay_keys(self):
        for name, key, preexec in self.KEYS:
            with self.subTest(key=name):
                with start_at_main_menu(date=TODAY, preexec=preexec) as s:
                    bells = s.bells
                    s.send(key)
                    wait_until(lambda: s.bells == bells + 1, "a beep")
                    self.assertNotEqual(process_state(s.proc.pid), "T")
                    s.send("q")
                    s.wait_text("Are you sure?")
                    s.send("y")
                    self.assertEqual(s.wait_exit(), 0)
                    self.assertTrue(s.restored())


if __name__ == "__main__":
    unittest.main()
