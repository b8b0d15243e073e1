"""The output screen and the schedule report on a real terminal: the screen,
files, and the printer through a stand-in `lp` first on PATH."""

import os
import shutil
import stat
import tempfile
import time
import unittest

from harness import ENTER, SOURCE_DIR, UP, snapshot, start_at_main_menu
from harness import names

FIXTURES = os.path.join(SOURCE_DIR, "tests", "fixtures")
MENU_PROMPT = "Select Output Device or Quit for Main Menu"
PROMPT = "Press <RETURN> to Continue ..."
RULE = "-" * 75


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


EXAMPLE = fixture("report_example.dat")
EXAMPLE_REPORT = fixture("report_example.txt")


class OutputTest(unittest.TestCase):
    def setUp(self):
        self.tools = tempfile.mkdtemp(prefix="reel-lp-")
        self.addCleanup(shutil.rmtree, self.tools, True)

    def fake_lp(self, body):
        """A stand-in `lp` in a directory of its own; returns the environment."""
        path = os.path.join(self.tools, "lp")
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, 0o755)
        return {"PATH": self.tools + os.pathsep + os.environ.get("PATH", ""),
                "LP_JOB": os.path.join(self.tools, "job")}

    def output_screen(self, **kwargs):
        s = start_at_main_menu(**kwargs)
        s.send("o")
        s.wait_text(MENU_PROMPT, row=24)
        s.wait_quiet(0.1)
        return s

    def back_to_output_screen(self, s, since):
        """Waits for the output screen drawn again after output offset `since`."""
        deadline = time.monotonic() + 10
        while s.bytes_written() <= since and time.monotonic() < deadline:
            time.sleep(0.01)
        s.wait_quiet(0.1)
        s.wait_text(MENU_PROMPT, row=24)
        s.wait_quiet(0.1)

    def type_name(self, s, name):
        """F, then the name; Enter unless the name fills the field's 12 places."""
        s.send("F")
        s.wait_text("Enter Filename", row=24)
        s.wait_quiet(0.1)
        since = s.bytes_written()
        s.send(name if len(name) >= 12 else name + "\r")
        return since

    def quit(self, s):
        s.send("q")
        s.wait_text("Press the Key of your Selection")
        s.send("qy")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.restored())

    def expect_fatal(self, s, message):
        s.wait_text("Hit any key to return to system")
        self.assertIn(message + " in line No line number in module REELREGS at address ",
                      s.screen_text())
        s.wait_key_question()
        s.send("x")
        self.assertEqual(s.wait_exit(), 1)
        self.assertTrue(s.restored())

    def test_screen_cells_keys_and_file_entry_cancel(self):
        with self.output_screen(files={"SCHEDULE.DAT": EXAMPLE}) as s:
            self.assertEqual(s.text(2)[32:47], "OUTPUT SCHEDULE")
            self.assertEqual(s.cell(2, 33), ("O", 15, 6))
            self.assertEqual(s.cell(1, 31), ("\u2552", 14, 6))
            self.assertEqual(s.cell(4, 33), ("\u2591", 6, 0))
            self.assertEqual(s.text(7)[26:53], "Please select output device")
            for row, item in zip(range(12, 16), ["Printer", "Screen ", "File   ", "Quit   "]):
                self.assertEqual(s.text(row)[36:43], item)
                self.assertEqual(s.cell(row, 37), (item[0], 14, 6))
                self.assertEqual(s.cell(row, 38), (item[1], 15, 6))
            self.assertEqual(s.cell(24, s.text(24).index("Select") + 1), ("S", 8, 0))

            before = s.bells
            s.send_keys("x", UP)
            s.wait_quiet(0.2)
            self.assertEqual(s.bells, before + 2)

            s.send("f")
            s.wait_text("Enter Filename or Press RETURN to Cancel", row=24)
            s.wait_quiet(0.1)
            self.assertEqual(s.text(20)[28:37], "Filename:")
            # The cursor mark flickers on the first place.
            self.assertIn(s.cell(20, 39), [("\u00b7", 15, 6), ("\u2588", 15, 6)])
            self.assertEqual(s.cell(20, 40), ("\u00b7", 15, 6))
            self.assertEqual(s.cell(20, 50), ("\u00b7", 15, 6))
            since = s.bytes_written()
            s.send(ENTER)
            self.back_to_output_screen(s, since)
            self.assertEqual(s.text(20).strip(), "")
            self.assertEqual(names(s.dir), ["REELREGS.SCR", "SCHEDULE.DAT"])
            self.quit(s)

    def test_file_report_is_the_worked_example(self):
        with self.output_screen(files={"SCHEDULE.DAT": EXAMPLE}, date="1991-03-04") as s:
            self.back_to_output_screen(s, self.type_name(s, "REPORT.TXT"))
            self.assertEqual(s.read_file("REPORT.TXT"), EXAMPLE_REPORT)
            self.assertEqual(s.read_file("SCHEDULE.DAT"), EXAMPLE)
            # A second report into the same file empties it first.
            self.back_to_output_screen(s, self.type_name(s, "REPORT.TXT"))
            self.assertEqual(s.read_file("REPORT.TXT"), EXAMPLE_REPORT)
            self.quit(s)

    def test_screen_report_and_continue_prompt(self):
        with self.output_screen(files={"SCHEDULE.DAT": EXAMPLE}, date="1991-03-04") as s:
            s.send("s")
            s.wait_text(PROMPT, row=23)
            s.wait_quiet(0.1)
            self.assertEqual(s.text(22).rstrip(), RULE)
            self.assertEqual(s.text(21).rstrip(), "Showtime --> 12:00pm to 1:30pm")
            self.assertEqual(s.text(4).rstrip(), "* * *  March 05")
            self.assertEqual(s.cell(21, 1), ("S", 6, 0))
            self.assertEqual(s.text(24).strip(), "")
            s.send("x")
            s.wait_text(PROMPT, row=22)
            s.send(UP)
            s.wait_text(PROMPT, row=21)
            s.wait_quiet(0.1)
            self.assertEqual(s.text(20).rstrip(), RULE)
            since = s.bytes_written()
            s.send(ENTER)
            self.back_to_output_screen(s, since)
            self.quit(s)

    def test_typed_scrn_is_the_screen(self):
        with self.output_screen(files={"SCHEDULE.DAT": EXAMPLE}) as s:
            self.type_name(s, "SCRN:")
            s.wait_text(PROMPT, row=23)
            self.assertEqual(s.text(21).rstrip(), "Showtime --> 12:00pm to 1:30pm")
            since = s.bytes_written()
            s.send(ENTER)
            self.back_to_output_screen(s, since)
            self.assertFalse(s.has_file("SCRN:"))
            self.quit(s)

    def test_no_schedule_file_gives_the_header_alone(self):
        with self.output_screen(date="1991-03-04") as s:
            s.send("S")
            s.wait_text(PROMPT, row=23)
            s.wait_quiet(0.1)
            self.assertEqual(s.text(22).rstrip(), RULE)
            self.assertEqual(s.text(18).rstrip(), "       * * * * *  REEL Register SCHEDULE FOR "
                                                  "03-04-1991  * * * * *")
            since = s.bytes_written()
            s.send(ENTER)
            self.back_to_output_screen(s, since)
            self.assertFalse(s.has_file("SCHEDULE.DAT"))
            self.quit(s)

    def test_printer_gets_exactly_the_report(self):
        env = self.fake_lp('cat > "$LP_JOB"; echo "request id is fake-1 (1 file(s))"; echo warn >&2')
        with self.output_screen(files={"SCHEDULE.DAT": EXAMPLE}, date="1991-03-04", env=env) as s:
            since = s.bytes_written()
            s.send("p")
            self.back_to_output_screen(s, since)
            with open(env["LP_JOB"], "rb") as f:
                self.assertEqual(f.read(), EXAMPLE_REPORT)
            self.assertNotIn("request id", s.screen_text())
            self.assertNotIn("warn", s.screen_text())
            # A typed LPT1: prints as well.
            os.unlink(env["LP_JOB"])
            self.back_to_output_screen(s, self.type_name(s, "LPT1:"))
            with open(env["LP_JOB"], "rb") as f:
                self.assertEqual(f.read(), EXAMPLE_REPORT)
            self.assertFalse(s.has_file("LPT1:"))
            self.quit(s)

    def test_device_names_in_any_letter_case(self):
        env = self.fake_lp('cat > "$LP_JOB"')
        cases = [  # typed name, where the report goes
            ("lpt1:", "printer"), ("Lpt1:", "printer"), ("lPT1:", "printer"),
            ("scrn:", "screen"), ("Scrn:", "screen"), ("sCRN:", "screen"),
            ("lpt1", "file"), ("scrn", "file"), ("LPT1:x", "file"),
        ]
        with self.output_screen(files={"SCHEDULE.DAT": EXAMPLE}, date="1991-03-04", env=env) as s:
            for name, where in cases:
                with self.subTest(name=name):
                    if os.path.exists(env["LP_JOB"]):
                        os.unlink(env["LP_JOB"])
                    since = s.bytes_written()
                    self.back_to_output_screen(s, self.type_name(s, name))
                    shown = bytes(s.raw[since:])
                    self.assertEqual(os.path.exists(env["LP_JOB"]), where == "printer")
                    self.assertEqual(s.has_file(name), where == "file")
                    # Only the exact capitals "SCRN:" wait at the continue prompt;
                    # the other spellings still put the report on the screen.
                    self.assertNotIn(PROMPT.encode(), shown)
                    self.assertEqual(b"Showtime --> 12:00pm to 1:30pm" in shown, where == "screen")
                    if where == "file":
                        self.assertEqual(s.read_file(name), EXAMPLE_REPORT)
            self.quit(s)

    def test_a_name_of_blanks_is_a_bad_file_name(self):
        for name in (" ", "   ", " " * 12):
            with self.subTest(length=len(name)):
                with self.output_screen(files={"SCHEDULE.DAT": EXAMPLE}) as s:
                    self.type_name(s, name)
                    self.expect_fatal(s, "Bad file name")
                    self.assertEqual(names(s.dir), ["REELREGS.SCR", "SCHEDULE.DAT"])

    def test_printer_failures_end_with_the_fatal_report(self):
        for body, message in [("cat >/dev/null; exit 1", "Device timeout"),
                              ("cat >/dev/null; kill -9 $$", "Device fault")]:
            with self.subTest(message=message):
                env = self.fake_lp(body)
                with self.output_screen(files={"SCHEDULE.DAT": EXAMPLE}, env=env) as s:
                    s.send("P")
                    self.expect_fatal(s, message)
                    self.assertEqual(s.read_file("SCHEDULE.DAT"), EXAMPLE)
        # No lp anywhere on PATH.
        empty = tempfile.mkdtemp(prefix="reel-nolp-")
        self.addCleanup(shutil.rmtree, empty, True)
        with self.output_screen(files={"SCHEDULE.DAT": EXAMPLE}, env={"PATH": empty}) as s:
            s.send("P")
            self.expect_fatal(s, "Device timeout")

    def bad_name(self, name, message, prepare=None):
        with self.output_screen(files={"SCHEDULE.DAT": EXAMPLE}) as s:
            if prepare:
                prepare(s.dir)
            before = snapshot(s.dir)
            self.type_name(s, name)
            self.expect_fatal(s, message)
            self.assertEqual(snapshot(s.dir), before)

    def test_bad_file_names(self):
        self.bad_name("nodir/r.txt", "Path not found")
        self.bad_name("adir", "Path/File access error",
                      lambda d: os.mkdir(os.path.join(d, "adir")))
        self.bad_name("SCHEDULE.DAT", "File already open")
        self.bad_name("HARD.DAT", "File already open",
                      lambda d: os.link(os.path.join(d, "SCHEDULE.DAT"), os.path.join(d, "HARD.DAT")))

    def test_unwritable_file(self):
        if os.geteuid() == 0:
            self.skipTest("running as root: file permissions do not refuse writing")

        def lock(d):
            path = os.path.join(d, "locked.txt")
            with open(path, "wb") as f:
                f.write(b"keep")
            os.chmod(path, stat.S_IRUSR)

        self.bad_name("locked.txt", "Path/File access error", lock)


if __name__ == "__main__":
    unittest.main()
