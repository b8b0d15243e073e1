"""The modify-schedule menu and what it hands to the command interpreter:
sorting the schedule file in place, paging through it and editing it."""

import os
import unittest

from harness import F1, UP, crlf, start_at_main_menu, wait_until
from harness import names

HERE = os.path.dirname(os.path.abspath(__file__))
EDITOR = os.path.join(HERE, "edit_script.sh")
PROMPT = "Press Any Key to Continue ... "
SELECT = "Press the Key of your Selection"

# Records out of order: within a day the blank-led hour 8 sorts before 10.
RECORDS = [
    b"1225 800pm130HBOHoliday Film",
    b"0105 830pm145HBOSample Title",
    b"01051015am200CBSMorning Show",
    b"0105 800pm130ABCEvening News",
    b"0612 115am0554  Late Show",
]
ASCENDING = [RECORDS[3], RECORDS[1], RECORDS[2], RECORDS[4], RECORDS[0]]


def open_menu(**kwargs):
    s = start_at_main_menu(date="2026-03-05", **kwargs)
    s.send("m")
    s.wait_text("MODIFY SCHEDULE")
    s.wait_text(SELECT, row=24)
    s.wait_quiet(0.1)
    return s


class ModifyMenu(unittest.TestCase):
    def test_menu_cells_and_current_month(self):
        with open_menu() as s:
            self.assertEqual(s.text(3)[32:47], "MODIFY SCHEDULE")
            self.assertEqual(s.cell(3, 33), ("M", 15, 2))
            self.assertEqual(s.cell(3, 31), ("│", 10, 2))
            # "Current Movie Month: March" is 26 characters: box from column 25.
            self.assertEqual(s.cell(7, 25), ("╒", 10, 2))
            self.assertEqual(s.text(8)[26:52], "Current Movie Month: March")
            items = ["Add New Movie Data", "Change movie month", "Sort Schedule Data",
                     "Type Raw Data File", "Edit Raw Data File", "Quit to Main Menu "]
            for i, item in enumerate(items):
                row = 13 + i
                self.assertEqual(s.cell(row, 29), ("│", 10, 2))
                self.assertEqual(s.text(row)[30:48], item)
                self.assertEqual(s.cell(row, 31), (item[0], 14, 2))
                self.assertEqual(s.cell(row, 32)[1:], (15, 2))
                self.assertEqual(s.cell(row, 51), ("░", 2, 0))
            self.assertEqual(s.cell(12, 29)[0], "╒")
            self.assertEqual(s.cell(19, 29)[0], "╘")
            self.assertEqual(s.text(24)[23:54], SELECT)
            self.assertEqual(s.cell(24, 24), ("P", 8, 0))

    def test_unknown_keys_beep_once_and_leave_the_menu(self):
        with open_menu() as s:
            before = s.screen_text()
            start = s.bytes_written()
            bells = s.bells
            for n, key in enumerate((UP, "x", F1), 1):
                s.send(key)
                wait_until(lambda: s.bells >= bells + n, "a bell")
            # A bell for each key and nothing drawn again.
            with s.lock:
                after = bytes(s.raw[start:])
            self.assertEqual(after, b"\x07" * 3)
            self.assertEqual(s.screen_text(), before)
            s.send("q")
            s.wait_text("MAIN MENU")

    def test_sort_normal_then_reverse_in_place(self):
        with open_menu(files={"SCHEDULE.DAT": crlf(RECORDS)}) as s:
            s.send("s")
            s.wait_text("SORT SCHEDULE DATA")
            s.wait_text(SELECT, row=24)
            self.assertEqual(s.cell(6, 32), ("╒", 14, 6))
            self.assertEqual(s.text(7)[33:45], "Normal sort ")
            bells = s.bells
            s.send(F1)
            wait_until(lambda: s.bells == bells + 1, "a bell")
            s.send("n")
            wait_until(lambda: s.read_file("SCHEDULE.DAT") == crlf(ASCENDING), "the sort")
            self.sort_screen_back(s, b"Sorting NORMAL Chronological Order")

            s.send("R")
            wait_until(lambda: s.read_file("SCHEDULE.DAT") == crlf(ASCENDING[::-1]),
                       "the reverse sort")
            self.sort_screen_back(s, b"Sorting REVERSE Chronological Order")
            self.assertEqual(names(s.dir), ["REELREGS.SCR", "SCHEDULE.DAT"])

            s.send("q")
            s.wait_text("MODIFY SCHEDULE")

    def sort_screen_back(self, s, title):
        # The "Sorting" box went out before the command ran; then the sort
        # screen was drawn again from scratch, without it.
        wait_until(lambda: "Chronological" not in s.screen_text(), "the sort screen")
        s.wait_text(SELECT, row=24)
        with s.lock:
            raw = bytes(s.raw)
        self.assertIn(title, raw)
        self.assertGreater(raw.rfind(b"SORT SCHEDULE DATA"), raw.rfind(title))
        self.assertIn("SORT SCHEDULE DATA", s.text(2))
        self.assertEqual(s.text(7)[33:45], "Normal sort ")

    def test_type_shows_the_file_then_the_prompt(self):
        lines = RECORDS[:3] + [b"0707 900pm100HBO\x1b[2JEscape Title"]
        with open_menu(files={"SCHEDULE.DAT": crlf(lines)}) as s:
            s.send("t")
            s.wait_text(PROMPT, row=24)
            s.wait_quiet(0.2)
            shown = s.screen_text()
            for line in RECORDS[:3]:
                self.assertIn(line.decode(), shown)
            # A control byte in the file shows as its glyph, never as a command.
            self.assertIn("0707 900pm100HBO←[2JEscape Title", shown)
            self.assertEqual(s.text(24)[:30], PROMPT)
            self.assertEqual(s.cell(24, 1), ("P", 7, 0))
            self.assertEqual(s.cursor(), (24, 31, True))
            s.send(F1)
            s.wait_text("MODIFY SCHEDULE")
            s.wait_text(SELECT, row=24)

    def test_type_pages_a_long_file(self):
        lines = [b"01%02d 800pm130HBOMovie number %02d" % (d % 31 + 1, d) for d in range(40)]
        with open_menu(files={"SCHEDULE.DAT": crlf(lines)}) as s:
            s.send("T")
            s.wait_text("-- More --")
            self.assertNotIn(PROMPT, s.screen_text())
            self.assertNotIn("Movie number 39", s.screen_text())
            s.send(" ")
            s.wait_text(PROMPT, row=24)
            s.wait_quiet(0.2)
            # The last page ends the file; the prompt goes over the bottom line.
            self.assertIn("Movie number 38", s.screen_text())
            self.assertEqual(s.text(24)[:30], PROMPT)
            s.send("\r")
            s.wait_text("MODIFY SCHEDULE")

    def test_edit_hands_the_file_to_the_editor(self):
        os.environ.pop("VISUAL", None)
        with open_menu(files={"SCHEDULE.DAT": crlf(RECORDS[:2])},
                       env={"EDITOR": EDITOR}) as s:
            s.send("e")
            wait_until(lambda: s.has_file("editor.log"), "the editor to start")
            # The menu stays behind the notice until the editor draws.
            s.wait_text("Loading Raw Data File ... One Moment Please ...", row=24)
            self.assertIn("MODIFY SCHEDULE", s.text(3))
            with open(s.path("editor.go"), "w"):
                pass
            s.wait_text(SELECT, row=24)
            s.wait_quiet(0.2)
            log = s.read_file("editor.log").decode()
            self.assertTrue(log.splitlines()[0].endswith("SCHEDULE.DAT"), log)
            self.assertIn("tty:yes", log)
            self.assertEqual(s.read_file("SCHEDULE.DAT"),
                             crlf(RECORDS[:2] + [b"0101 900pm100HBOAdded By Editor"]))
            self.assertIn("Current Movie Month: March", s.text(8))
            s.send("q")
            s.wait_text("MAIN MENU")


ANY_KEY = "Press <ANY KEY> to continue..."


class FailedCommand(unittest.TestCase):
    """A command that ends with a non-zero status leaves its message on the
    screen under a prompt until a key is pressed; one that works does not."""

    def test_failures_wait_for_a_key(self):
        no_editor = {"VISUAL": "", "EDITOR": "", "PATH": "/nonexistent"}
        cases = [  # name, files, environment, keys, the command's message
            ("edit without an editor", {"SCHEDULE.DAT": crlf(RECORDS[:1])}, no_editor, "e",
             "No editor could be started (set VISUAL or EDITOR)"),
            ("sort without a schedule", {}, {}, "sn", "File not found - SCHEDULE.DAT"),
            ("reverse sort without a schedule", {}, {}, "sr", "File not found - SCHEDULE.DAT"),
        ]
        for name, files, env, keys, message in cases:
            with self.subTest(name), open_menu(files=files, env=env) as s:
                s.send(keys)
                s.wait_text(ANY_KEY, row=24)
                s.wait_quiet(0.3)
                # Still there, above the prompt, and nothing else drawn yet
                # (the message may wrap from one row into the next).
                shown = "".join(s.text(r) for r in range(1, 24))
                self.assertIn(message, shown)
                self.assertEqual(s.text(24).strip(), ANY_KEY)
                self.assertEqual(s.cell(24, s.text(24).index("P") + 1), ("P", 8, 0))
                s.send("x")
                s.wait_text(SELECT, row=24)
                s.wait_quiet(0.1)
                self.assertNotIn(message, s.screen_text())
                back = "SORT SCHEDULE DATA" if keys.startswith("s") else "MODIFY SCHEDULE"
                self.assertIn(back, s.screen_text())

    def test_a_command_that_works_shows_no_prompt(self):
        with open_menu(files={"SCHEDULE.DAT": crlf(RECORDS)}, env={"EDITOR": EDITOR}) as s:
            s.send("s")
            s.wait_text("SORT SCHEDULE DATA")
            s.wait_quiet(0.1)
            since = s.bytes_written()
            s.send("n")
            wait_until(lambda: "Chronological" not in s.screen_text(), "the sort screen")
            s.wait_text(SELECT, row=24)
            s.send("q")
            s.wait_text("MODIFY SCHEDULE")
            with open(s.path("editor.go"), "w"):
                pass
            s.send("e")
            wait_until(lambda: s.has_file("editor.log"), "the editor to start")
            s.wait_text(SELECT, row=24)
            s.wait_quiet(0.2)
            self.assertNotIn(ANY_KEY.encode(), bytes(s.raw[since:]))

if __name__ == "__main__":
    unittest.main()
