"""The schedule file as people really keep it on Linux: a schedule that is
not a regular file is refused before anything is read or written."""

import os
import shutil
import tempfile
import unittest

from harness import add_entry, expect_fatal, start_at_main_menu, start_purge

TODAY = "2026-06-15"


def report_on_screen(s):
    s.send("o")
    s.wait_text("Select Output Device or Quit for Main Menu", row=24)
    s.send("s")


def modify(key):
    def action(s):
        s.send("m")
        s.wait_text("MODIFY SCHEDULE")
        s.send(key)
    return action


def sort(s):
    modify("s")(s)
    s.wait_text("SORT SCHEDULE DATA")
    s.send("n")


ACTIONS = [("entry", add_entry), ("purge", start_purge), ("report", report_on_screen),
           ("sort", sort), ("type", modify("t")), ("edit", modify("e"))]


class NotARegularFile(unittest.TestCase):
    def workdir(self):
        d = tempfile.mkdtemp(prefix="reel-sched-")
        self.addCleanup(shutil.rmtree, d, True)
        return d

    def test_fifo_or_device_is_refused_and_nothing_hangs(self):
        kinds = [("fifo", lambda path: os.mkfifo(path)),
                 ("device through a link", lambda path: os.symlink("/dev/zero", path))]
        for kind, make in kinds:
            for name, action in ACTIONS:
                with self.subTest(schedule=kind, action=name):
                    d = self.workdir()
                    path = os.path.join(d, "SCHEDULE.DAT")
                    make(path)
                    with start_at_main_menu(workdir=d, date=TODAY) as s:
                        action(s)
                        expect_fatal(self, s, "Path/File access error")
                    # Nothing renamed or made beside it.
                    self.assertEqual(sorted(os.listdir(d)), ["REELREGS.SCR", "SCHEDULE.DAT"])
                    self.assertFalse(os.path.isfile(path))


if __name__ == "__main__":
    unittest.main()
