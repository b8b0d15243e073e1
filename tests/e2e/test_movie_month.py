"""The change-movie-month screen: the month marker moves with A and Z, Escape
brings it back, Return makes the marked month the movie month."""

import time
import unittest

from harness import DOWN, ENTER, ESC, F1, UP, start_at_main_menu

MARKER = "»->"


def marked_row(s):
    rows = [m + 6 for m in range(1, 13) if s.text(m + 6)[32:35] == MARKER]
    return rows[0] if len(rows) == 1 else None


def wait_marker(s, month, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if marked_row(s) == month + 6:
            return
        time.sleep(0.02)
    raise AssertionError("marker not on month %d; screen was:\n%s" % (month, s.screen_text()))


def open_screen(date):
    s = start_at_main_menu(date=date)
    s.send("M")
    s.wait_text("MODIFY SCHEDULE")
    s.send("c")
    s.wait_text("CHANGE MOVIE MONTH")
    s.wait_text("Use A and Z to Select", row=24)
    return s


class MovieMonth(unittest.TestCase):
    def test_screen_cells(self):
        with open_screen("2026-03-05") as s:
            wait_marker(s, 3)
            self.assertEqual(s.cell(6, 31), ("╒", 12, 4))
            self.assertEqual(s.text(2)[30:48], "CHANGE MOVIE MONTH")
            self.assertEqual(s.cell(9, 33), ("»", 14, 4))
            self.assertEqual(s.text(9)[32:46], "»->  March    ")
            self.assertEqual(s.text(7)[32:46], "  ·  January  ")
            self.assertEqual(s.cell(7, 35), ("·", 14, 4))
            self.assertEqual(s.cell(7, 38), ("J", 15, 4))
            self.assertEqual(s.text(17)[32:46], "  ·  November ")
            self.assertEqual(s.text(24)[9:69],
                             "Use A and Z to Select, <ESC> for Default, <RETURN> when Done")

    def test_a_on_january_wraps_to_december(self):
        with open_screen("2026-01-15") as s:
            wait_marker(s, 1)
            s.send("A")
            wait_marker(s, 12)
            self.assertEqual(s.text(7)[32:46], "  ·  January  ")
            s.send(ENTER)
            s.wait_text("Current Movie Month: December")

    def test_z_on_december_wraps_to_january(self):
        with open_screen("2026-12-01") as s:
            wait_marker(s, 12)
            s.send("z")
            wait_marker(s, 1)
            s.send(ENTER)
            s.wait_text("Current Movie Month: January")

    def test_escape_goes_back_and_stays(self):
        with open_screen("2026-03-05") as s:
            wait_marker(s, 3)
            s.send_keys("Z", "Z", "Z")
            wait_marker(s, 6)
            s.send(ESC)
            wait_marker(s, 3)
            s.wait_quiet(0.2)
            self.assertIn("CHANGE MOVIE MONTH", s.text(2))
            s.send("a")
            wait_marker(s, 2)
            s.send(ENTER)
            s.wait_text("Current Movie Month: February")
            # The month holds when the screen opens again.
            s.send("C")
            s.wait_text("CHANGE MOVIE MONTH")
            wait_marker(s, 2)

    def test_other_keys_move_nothing_and_do_not_beep(self):
        with open_screen("2026-03-05") as s:
            wait_marker(s, 3)
            bells = s.bells
            for key in (DOWN, UP, F1, "5", "Q"):
                s.send(key)
            # Z after them moves the marker by one: they moved nothing.
            s.send("Z")
            wait_marker(s, 4)
            self.assertEqual(s.bells, bells)
            self.assertIn("CHANGE MOVIE MONTH", s.text(2))
            s.send(ESC)
            wait_marker(s, 3)
            s.send(ENTER)
            s.wait_text("Current Movie Month: March")


if __name__ == "__main__":
    unittest.main()
