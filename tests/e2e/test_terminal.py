"""The program in real terminals: the terminal's colours after the end when
commands have run, terminals larger or smaller than 80x25, terminals that are
not UTF-8, and Ctrl-Z."""

import unittest

from harness import (Session, XtermCursorScreen, crlf, start_at_main_menu)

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


if __name__ == "__main__":
    unittest.main()
