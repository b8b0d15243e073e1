"""One full-screen program per schedule, and what a program cut off leaves
behind. A second program on the schedule of a running one (the same
directory, or the same file reached through a link) refuses before it touches
any file or the terminal; the lock goes with the process, SIGKILL included.
Start-up removes the program's own leftover temporary files beside the
schedule, and nothing else."""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from harness import INTRO, Session, add_entry, crlf, start_at_main_menu, MORE_ON_CHANNEL
from harness import names

TODAY = "2026-06-15"
RECORDS = crlf([b"0620 830pm130HBOSTAYS", b"0701 9:00am045MAXALSO"])


def refusal(pid):
    return b"Reel Register is already running on SCHEDULE.DAT (process %d)\r\n" % pid


def listing(directory):
    """Names in the directory with their bytes, or a link's target."""
    found = {}
    for name in names(directory):
        path = os.path.join(directory, name)
        if os.path.islink(path):
            found[name] = "-> " + os.readlink(path)
        else:
            with open(path, "rb") as f:
                found[name] = f.read()
    return found


def dead_pid():
    """The id of a process that has ended."""
    p = subprocess.Popen(["true"])
    p.wait()
    return p.pid


class OneInstance(unittest.TestCase):
    def workdir(self):
        d = tempfile.mkdtemp(prefix="reel-inst-")
        self.addCleanup(shutil.rmtree, d, True)
        return d

    def assert_refused(self, workdir, holder):
        before = listing(workdir)
        with Session(workdir=workdir, intro=False) as second:
            self.assertEqual(second.wait_exit(), 1)
            # One line on stderr and nothing else: no escape sequence, the
            # terminal's modes as they were, no file touched.
            self.assertEqual(bytes(second.raw), refusal(holder))
            self.assertTrue(second.restored())
        self.assertEqual(listing(workdir), before)

    def test_second_program_in_the_same_directory_refuses(self):
        d = self.workdir()
        with start_at_main_menu(workdir=d, files={"SCHEDULE.DAT": RECORDS}, date=TODAY) as first:
            # As in the middle of the first one's purge: the schedule is in
            # OLD.DAT alone. The second one must not take it back.
            os.rename(first.path("SCHEDULE.DAT"), first.path("OLD.DAT"))
            self.assert_refused(d, first.proc.pid)
            os.rename(first.path("OLD.DAT"), first.path("SCHEDULE.DAT"))
            # The first one goes on undisturbed.
            add_entry(first)
            first.wait_text(MORE_ON_CHANNEL, row=18)
            self.assertEqual(first.read_file("SCHEDULE.DAT"),
                             RECORDS + b"0605 830pm130HBONEW ENTRY\r\n")

    def test_second_program_on_the_same_file_through_a_link_refuses(self):
        store, other = self.workdir(), self.workdir()
        # Before the first entry the link dangles: its file's directory counts.
        os.symlink(os.path.join(store, "SCHEDULE.DAT"), os.path.join(other, "SCHEDULE.DAT"))
        shutil.copy(INTRO, other)
        for first_dir, second_dir in ((store, other), (other, store)):
            with self.subTest(first=os.path.basename(first_dir)):
                with start_at_main_menu(workdir=first_dir, date=TODAY) as first:
                    self.assert_refused(second_dir, first.proc.pid)

    def test_no_stale_lock_after_sigkill(self):
        d = self.workdir()
        with start_at_main_menu(workdir=d, files={"SCHEDULE.DAT": RECORDS}, date=TODAY) as first:
            first.proc.send_signal(signal.SIGKILL)
            first.proc.wait(10)
        with start_at_main_menu(workdir=d, date=TODAY) as again:
            again.send("qy")
            self.assertEqual(again.wait_exit(), 0)

    def test_programs_in_different_directories_run_side_by_side(self):
        with start_at_main_menu(workdir=self.workdir(), date=TODAY) as one:
            with start_at_main_menu(workdir=self.workdir(), date=TODAY) as two:
                for s in (two, one):
                    s.send("qy")
                    self.assertEqual(s.wait_exit(), 0)


class StrayFiles(unittest.TestCase):
    def test_start_up_removes_only_its_own_leftovers(self):
        live = os.getpid()
        ours = ["SCHEDULE.DAT.0123456789ab.new", "SCHEDULE.DAT.fedcba987654.new",
                ".SCHEDULE.DAT.%d-0" % dead_pid(), ".SCHEDULE.DAT.%d-17" % dead_pid()]
        theirs = ["SCHEDULE.DAT.bak", "SCHEDULE.DAT.0123456789ab.old", "SCHEDULE.DAT.0123.new",
                  "SCHEDULE.DAT.0123456789AB.new", ".SCHEDULE.DAT.notes", ".SCHEDULE.DAT.12-x",
                  # a rewrite under way in a command interpreter started elsewhere
                  ".SCHEDULE.DAT.%d-0" % live,
                  "REPORT.TXT.0123456789ab.new", "OTHER.DAT.0123456789ab.new"]
        files = {"SCHEDULE.DAT": RECORDS}
        files.update({name: RECORDS for name in ours + theirs})
        with start_at_main_menu(files=files, date=TODAY) as s:
            left = names(s.dir)
            self.assertEqual(left, sorted(["REELREGS.SCR", "SCHEDULE.DAT"] + theirs))
            self.assertEqual(s.read_file("SCHEDULE.DAT"), RECORDS)


if __name__ == "__main__":
    unittest.main()
