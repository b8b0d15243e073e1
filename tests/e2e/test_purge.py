"""The purge confirmation and the purge through the real program, with the
system date set by faketime."""

import datetime
import subprocess
import unittest

from harness import bin_path, names, purge_keeps, start_at_main_menu

SCHEDULE = (b"0304 830pm159HBOYesterday\r\n"
            b"0305 9:05am045HBOToday\r\n"
            b"0101 830pm159HBOJanuary\r\n"
            b"\r\n"
            b"0831 830pm159HBOLast, no line end")
PURGED = (b"0305 9:05am045HBOToday\r\n"
          b"0831 830pm159HBOLast, no line end\r\n")

# The purge across the year end: (today, the schedule's lines, the lines that
# stay). A real month and day is dated by the nearest year, as `next` dates
# it; a line that is not one is compared as text with today's MMDD.
YEAR_END = [
    ("2026-12-28",
     [b"0103 800pm130HBONext week", b"1227 800pm130HBOYesterday", b"1228 800pm130HBOToday",
      b"0701 800pm130HBOLast July", b"Hand edited: tape the match", b"0231 800pm130HBOThirty-first",
      b"0001 800pm130HBONo month", b"1331 800pm130HBONo such month", b""],
     [b"0103 800pm130HBONext week", b"1228 800pm130HBOToday", b"Hand edited: tape the match",
      b"1331 800pm130HBONo such month"]),
    ("2027-01-04",
     [b"1224 800pm130HBOChristmas Eve", b"1231 800pm130HBONew Year's Eve", b"0103 800pm130HBOYesterday",
      b"0104 800pm130HBOToday", b"0110 800pm130HBONext week", b"hand edited", b"0231 800pm130HBOThirty-first",
      b"0001 800pm130HBONo month", b""],
     [b"0104 800pm130HBOToday", b"0110 800pm130HBONext week", b"hand edited",
      b"0231 800pm130HBOThirty-first"]),
]


def open_confirmation(s):
    s.send("p")
    s.wait_text("Are you sure?")
    s.wait_quiet(0.1)


def real_date(line):
    try:
        datetime.date(2028, int(line[:2]), int(line[2:4]))
        return line[:4].isdigit()
    except ValueError:
        return False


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
            self.assertEqual(names(s.dir), ["REELREGS.SCR"])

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

    def test_across_the_year_end_the_purge_keeps_what_next_shows_ahead(self):
        for today, lines, kept in YEAR_END:
            with self.subTest(today=today):
                schedule = b"".join(line + b"\r\n" for line in lines)
                # The oracle of the harness agrees with the table.
                day = datetime.date.fromisoformat(today)
                self.assertEqual([line for line in lines if purge_keeps(line, day)], kept)
                with start_at_main_menu(files={"SCHEDULE.DAT": schedule}, date=today) as s:
                    # Of the real dates, `next` shows ahead exactly those the purge keeps.
                    shown = subprocess.run([bin_path("reelregs"), "next", "--count", "20"], cwd=s.dir,
                                           env=s.env, capture_output=True).stdout.splitlines()
                    titles = [line.split(b" HBO ", 1)[1] for line in shown]
                    self.assertEqual(sorted(titles), sorted(line[16:] for line in kept if real_date(line)))
                    open_confirmation(s)
                    s.send("y")
                    s.wait_text("Press the Key of your Selection", row=24)
                    self.assertEqual(s.read_file("SCHEDULE.DAT"), b"".join(line + b"\r\n" for line in kept))
                    self.assertFalse(s.has_file("OLD.DAT"))
                    s.send("qy")
                    self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
