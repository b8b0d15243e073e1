"""The purge confirmation and the purge through the real program, with the
system date set by faketime."""

import os
import unittest

from harness import start_at_main_menu

SCHEDULE = (b"0304 830pm159HBOYesterday\r\n"
            b"0305 9:05am045HBOToday\r\n"
            b"0101 830pm159HBOJanuary\r\n"
            b"\r\n"
            b"1231 830pm159HBOLast, no line end")
PURGED = (b"0305 9:05am045HBOToday\r\n"
          b"1231 830pm159HBOLast, no line end\r\n")


def open_confirmation(s):
    s.send("p")
    s.wait_text("Are you sure?")
    s.wait_quiet(0.1)


class PurgeTest(unittest.TestCase):
    def test_confirmation_cells_and_n_leaves_files(self):
        old = b"the user's own OLD.DAT\r\n"
        with start_at_main_menu(files={"SCHEDULE.DAT": SCHEDULE, "OLD.DAT": old},
                                date="2026-03-05") as s:
            open_confirmation(s)
            self.assertEqual(s.text(3)[32:46], "PURGE SCHEDULE")
            self.assertEqual(s.text(8)[18:61], "Purge ALL entries prior to March 05 (Today)")
            self.assertEqual(s.cell(8, 19), ("P", 15, 4))
            self.assertEqual(s.cell(7, 17), ("\u2552", 12, 4))
            self.assertEqual(s.cell(8, 64), ("\u2591", 4, 0))
            self.assertEqual(s.cell(18, 39), ("Y", 14, 4))
            self.assertEqual(s.cell(18, 40), ("e", 15, 4))
            self.assertEqual(s.cell(19, 39), ("N", 14, 4))
            self.assertEqual(s.text(24).strip(), "")

            before = s.bells
            s.send("x")
            s.wait_quiet(0.2)
            self.assertEqual(s.bells, before + 1)
            s.send("n")
            s.wait_text("MAIN MENU")
            self.assertEqual(s.read_file("SCHEDULE.DAT"), SCHEDULE)
            self.assertEqual(s.read_file("OLD.DAT"), old)
            s.send("qy")
            self.assertEqual(s.wait_exit(), 0)

    def test_y_purges_as_of_the_start_up_date(self):
        with start_at_main_menu(date="2026-03-05") as s:
            # No schedule file yet: nothing to purge, and none is created.
            open_confirmation(s)
            s.send("Y")
            s.wait_text("Press the Key of your Selection", row=24)
            self.assertEqual(sorted(os.listdir(s.dir)), ["REELREGS.SCR"])

            with open(s.path("SCHEDULE.DAT"), "wb") as f:
                f.write(SCHEDULE)
            open_confirmation(s)
            s.send("y")
            s.wait_text("Press the Key of your Selection", row=24)
            self.assertEqual(s.read_file("SCHEDULE.DAT"), PURGED)
            self.assertFalse(s.has_file("OLD.DAT"))
            # The notice reached the terminal before the menu came back.
            with s.lock:
                self.assertIn(b"Working ... Please Wait ...", bytes(s.raw))
            s.send("qy")
            self.assertEqual(s.wait_exit(), 0)
            self.assertTrue(s.restored())


if __name__ == "__main__":
    unittest.main()
