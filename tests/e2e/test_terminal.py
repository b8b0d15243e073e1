"""The program in real terminals: the terminal's colours after the end when
commands have run, terminals larger or smaller than 80x25, terminals that are
not UTF-8, and Ctrl-Z."""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from harness import (BANNER, BANNER_COLUMNS, BIN_DIR, TITLE_PROMPT, Session, XtermCursorScreen, children, crlf,
                     start_at_main_menu, stop_and_fg, wait_until)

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
NOTICE = "Reel Register needs at least 80x24; the terminal is %dx%d"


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
        self.assertEqual(reference[0][24], "-- More -- (Space page, Enter line, Q quit)")
        for cols, rows in [(80, 40), (120, 25), (132, 50)]:
            with self.subTest(size="%dx%d" % (cols, rows)):
                pages, below_blank = self.raw_file_view(cols, rows)
                self.assertEqual(pages, reference)
                self.assertTrue(below_blank)

    # Sizes below 80x24 that the terminal shrinks to while the program runs.
    SMALL = [(60, 20), (79, 25), (80, 23), (40, 10)]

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


# A title with code-page letters, lines, blocks and pictures: é ─ █ ¢ α ☺ ·
TITLE = b"T \x82 \xc4 \xdb \x9b \xe0 \x01 \xfa end"
LATIN1 = "en_US.ISO-8859-1"


class Codesets(unittest.TestCase):
    """A terminal that is not UTF-8 gets only bytes of the locale's codeset,
    with lines, corners and shades through the VT100 line-drawing set
    (ESC ( 0 ... ESC ( B), which the emulator here honours as xterm does."""

    # locale, UTF-8 terminal, the title as shown (the full block is a blank
    # in reverse video where there is no UTF-8), corners and shade of a box
    LOCALES = [
        ("C.UTF-8", True, "T é ─ █ ¢ α ☺ · end", "╒═╕░"),
        ("C", False, "T ? ─   ? ? ? · end", "┌─┐▒"),
        ("POSIX", False, "T ? ─   ? ? ? · end", "┌─┐▒"),
        (LATIN1, False, "T é ─   ¢ ? ? · end", "┌─┐▒"),
    ]

    @classmethod
    def setUpClass(cls):
        # A Latin-1 locale of our own, so that the test needs none installed.
        cls.locales = tempfile.mkdtemp(prefix="reel-locales-")
        cls.no_latin1 = None
        try:
            made = subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1",
                                   os.path.join(cls.locales, LATIN1)],
                                  capture_output=True, timeout=60)
            if not os.path.isdir(os.path.join(cls.locales, LATIN1)):
                cls.no_latin1 = "localedef made no %s: %s" % (LATIN1, made.stderr.decode(errors="replace"))
        except (OSError, subprocess.SubprocessError) as e:
            cls.no_latin1 = "localedef cannot run: %s" % e

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.locales, ignore_errors=True)

    def session(self, locale, utf8):
        """The Session arguments for one locale (skipped, with the reason,
        when the Latin-1 locale could not be made)."""
        if locale == LATIN1 and self.no_latin1:
            self.skipTest(self.no_latin1)
        return dict(locale=locale, utf8=utf8, env={"LOCPATH": self.locales})

    def assert_in_codeset(self, s, locale):
        with s.lock:
            out = bytes(s.raw)
        if locale == "C.UTF-8":
            out.decode("utf-8")
        elif locale == LATIN1:
            self.assertFalse([b for b in out if 0x80 <= b < 0xA0], "C1 bytes sent")
        else:
            self.assertFalse([b for b in out if b >= 0x80], "bytes outside ASCII sent")

    def assert_title(self, s, row, title):
        self.assertEqual(s.text(row)[:len(title)], title)
        block = title.index("─") + 2
        with s.lock:
            reverse = s.screen.buffer[row - 1][block].reverse
        self.assertEqual(reverse, title[block] == " ")

    def test_main_menu(self):
        for locale, utf8, _, box in self.LOCALES:
            with self.subTest(locale=locale), \
                    start_at_main_menu(date=TODAY, **self.session(locale, utf8)) as s:
                self.assertEqual(s.cell(2, 29), (box[0], 9, 1))
                self.assertEqual(s.cell(2, 30), (box[1], 9, 1))
                self.assertEqual(s.cell(2, 51), (box[2], 9, 1))
                self.assertEqual(s.cell(3, 29), ("│", 9, 1))
                self.assertEqual(s.cell(3, 52), (box[3], 1, 0))
                self.assertEqual(s.text(3)[BANNER_COLUMNS], BANNER)
                self.assertEqual(s.cell(13, 33), ("P", 14, 1))
                self.assertEqual(s.text(24)[23:54], SELECT)
                s.send("q")
                s.wait_text("Are you sure?")
                s.send("y")
                self.assertEqual(s.wait_exit(), 0)
                self.assertTrue(s.restored())
                self.assert_in_codeset(s, locale)

    def test_raw_file_view(self):
        schedule = crlf([b"0615 830pm130HBO" + TITLE])
        for locale, utf8, title, _ in self.LOCALES:
            with self.subTest(locale=locale), \
                    start_at_main_menu(files={"SCHEDULE.DAT": schedule}, date=TODAY,
                                       **self.session(locale, utf8)) as s:
                s.send("m")
                s.wait_text("MODIFY SCHEDULE")
                s.send("t")
                s.wait_text(VIEW_PROMPT, row=24)
                s.wait_quiet(0.1)
                self.assertEqual(s.text(1)[:16], "0615 830pm130HBO")
                self.assertEqual(s.text(1)[16:16 + len(title)], title)
                s.send(" ")
                s.wait_text("MODIFY SCHEDULE")
                s.send("qqy")
                self.assertEqual(s.wait_exit(), 0)
                self.assert_in_codeset(s, locale)

    def test_a_message_naming_a_file(self):
        # A Latin-1 name: shown as the codeset has it; a byte that is no
        # character of it as '?' (in UTF-8 as its code-page glyph, as ever).
        shown = {"C.UTF-8": "File not found - cafΘ", "C": "File not found - caf?",
                 "POSIX": "File not found - caf?", LATIN1: "File not found - café"}
        for locale, utf8, _, _ in self.LOCALES:
            with self.subTest(locale=locale), \
                    Session(program="reelcmd", args=["/C", b"TYPE caf\xe9"], intro=False,
                            **self.session(locale, utf8)) as s:
                self.assertEqual(s.wait_exit(), 1)
                self.assertEqual(s.text(1).rstrip(), shown[locale])
                self.assert_in_codeset(s, locale)

    def test_type(self):
        for locale, utf8, title, _ in self.LOCALES:
            with self.subTest(locale=locale), \
                    Session(program="reelcmd", args=["/C", "TYPE T.TXT"], intro=False,
                            files={"T.TXT": TITLE + b"\r\n" + TITLE + b"\r\n"},
                            **self.session(locale, utf8)) as s:
                self.assertEqual(s.wait_exit(), 0)
                self.assert_title(s, 1, title)
                self.assert_title(s, 2, title)
                self.assert_in_codeset(s, locale)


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
            stop_and_fg(s, SELECT, row=24)
            s.wait_quiet(0.1)
            self.assertEqual(s.text(3)[BANNER_COLUMNS], BANNER)
            self.assertEqual(s.cell(13, 33), ("P", 14, 1))
            s.send("ma")
            s.wait_text(TITLE_PROMPT, row=24)
            s.send("HALF")
            s.wait_text("HALF", row=10)
            s.wait_quiet(0.1)
            stop_and_fg(s, "TITLE ----> HALF", row=10)
            s.wait_text(TITLE_PROMPT, row=24)
            s.send(" DONE\r")
            s.wait_text("Enter the Playing Time", row=24)
            self.assertEqual(s.text(10)[27:36], "HALF DONE")

    # Keys that stay keys: the main menu beeps at each and goes on. Under a
    # shell told to ignore SIGTSTP, and as the leader of its own session (as
    # `xterm -e reelregs` starts it) no shell could bring a stopped program
    # back, so Ctrl-Z is a key there.
    KEYS = [
        ("Ctrl-Z, SIGTSTP ignored under a shell", b"\x1a", "trap '' TSTP"),
        ("Ctrl-Z, leader of its own session", b"\x1a", None),
        ("Ctrl-C, under a shell", b"\x03", ""),
        ("Ctrl-C, leader of its own session", b"\x03", None),
    ]

    def test_keys_that_stay_keys(self):
        env = {"PS1": "$ ", "PATH": BIN_DIR + os.pathsep + os.environ.get("PATH", "")}
        for name, key, shell_setup in self.KEYS:
            with self.subTest(key=name):
                if shell_setup is None:
                    s = Session(date=TODAY)
                else:
                    s = Session(program="/bin/bash", args=["--norc", "--noprofile", "-i"], env=env)
                    s.wait_text("$ ")
                    s.send("%s\rreelregs\r" % shell_setup)
                with s:
                    s.wait_text("Press <ANY KEY> to continue...")
                    s.send(" ")
                    s.wait_text(SELECT, row=24)
                    s.wait_quiet(0.1)
                    bells = s.bells
                    s.send(key)
                    wait_until(lambda: s.bells == bells + 1, "a beep")
                    s.send("q")
                    s.wait_text("Are you sure?")
                    s.send("y")
                    if shell_setup is None:
                        self.assertEqual(s.wait_exit(), 0)
                        self.assertTrue(s.restored())
                    else:
                        wait_until(lambda: not children(s.proc.pid), "the end of reelregs")
                        s.send("echo DONE$((1+1))\r")
                        s.wait_text("DONE2")

if __name__ == "__main__":
    unittest.main()
