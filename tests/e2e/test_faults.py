"""Failures of the file system under the real program: a full disk, a schedule
file that may not be written, a directory that may not be written, and report
destinations that cannot be opened or written. Each ends with the fatal error
report and its message, exit status 0, the terminal given back, and no
schedule data changed or lost.

A full disk is a tmpfs of 16 KiB mounted for the test (root only). A file or
directory that may not be written needs a user the permissions apply to: as
root the program runs as "nobody" through setpriv; an immutable file
(chattr +i) is tried as well."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import (INTRO, add_entry, expect_fatal, bin_path, crlf, failed_sort, snapshot,
                     start_at_main_menu, start_purge as purge)
from harness import names

TODAY = "2026-06-15"
NOBODY = 65534
SETPRIV = shutil.which("setpriv")
CHATTR = shutil.which("chattr")
IS_ROOT = os.geteuid() == 0

OUTPUT_PROMPT = "Select Output Device or Quit for Main Menu"
SELECT = "Press the Key of your Selection"

RECORDS = [b"0620 830pm130HBOSTAYS %02d" % n for n in range(20)] + [b"0601 9:00am045MAXGOES"]
SCHEDULE = crlf(RECORDS)
KEPT = crlf(RECORDS[:-1])


def report_to(s, name):
    s.send("o")
    s.wait_text(OUTPUT_PROMPT, row=24)
    s.send("f")
    s.wait_text("Enter Filename", row=24)
    s.wait_quiet(0.05)
    s.send(name if len(name) >= 12 else name + "\r")


class Faults(unittest.TestCase):
    def expect_fatal(self, s, message):
        expect_fatal(self, s, message)

    def workdir(self, owner=None, mode=0o755):
        d = tempfile.mkdtemp(prefix="reel-fault-")
        self.addCleanup(shutil.rmtree, d, True)
        shutil.copy(INTRO, os.path.join(d, "REELREGS.SCR"))
        if owner is not None:
            os.chown(d, owner, owner)
        os.chmod(d, mode)
        return d

    def unprivileged(self):
        """Keyword arguments of a session that file permissions apply to."""
        if not IS_ROOT:
            return {}
        if not SETPRIV:
            self.skipTest("running as root without setpriv: permissions would not refuse writing")
        # The build may sit where that user cannot reach it (a private
        # temporary directory): then there is nothing to run as that user.
        probe = subprocess.run([SETPRIV, "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
                                "--clear-groups", "--", "test", "-x", bin_path("reelcmd")])
        if probe.returncode != 0:
            self.skipTest("user %d cannot run the programs in %s" % (NOBODY, os.path.dirname(bin_path("reelcmd"))))
        # An absolute program path stands as it is beside the build directory.
        return {"program": SETPRIV,
                "args": ["--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "--",
                         bin_path("reelregs")]}

    # -- a full disk ------------------------------------------------------------
    def full_disk(self, schedule=None):
        """A 16 KiB tmpfs holding the introduction and the schedule, the rest
        of it filled up; returns its directory."""
        if not IS_ROOT:
            self.skipTest("a full disk needs a tmpfs mounted for the test, and only root may mount one")
        d = tempfile.mkdtemp(prefix="reel-full-")
        self.addCleanup(shutil.rmtree, d, True)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16k,mode=755", "tmpfs", d],
                              capture_output=True)
        if done.returncode != 0:
            self.skipTest("mount of a tmpfs refused: %s" % done.stderr.decode().strip())
        self.addCleanup(subprocess.run, ["umount", "-l", d], capture_output=True)
        shutil.copy(INTRO, os.path.join(d, "REELREGS.SCR"))
        if schedule is not None:
            with open(os.path.join(d, "SCHEDULE.DAT"), "wb") as f:
                f.write(schedule)
        fd = os.open(os.path.join(d, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while True:
                os.write(fd, b"\0" * 512)
        except OSError:
            pass
        finally:
            os.close(fd)
        return d

    def test_full_disk_entry_keeps_the_file_as_it_was(self):
        # A schedule that ends 10 bytes short of its page: the record starts to
        # fit, then the disk is full in the middle of it.
        head = SCHEDULE * (4086 // len(SCHEDULE))
        data = head + b"0620 830pm130HBO" + b"P" * (4086 - len(head) - 18) + b"\r\n"
        self.assertEqual(len(data), 4086)
        d = self.full_disk(data)
        with start_at_main_menu(workdir=d, date=TODAY) as s:
            add_entry(s)
            self.expect_fatal(s, "Disk full")
        with open(os.path.join(d, "SCHEDULE.DAT"), "rb") as f:
            self.assertEqual(f.read(), data)

    def test_full_disk_first_entry_creates_no_file(self):
        d = self.full_disk()
        with start_at_main_menu(workdir=d, date=TODAY) as s:
            add_entry(s)
            self.expect_fatal(s, "Disk full")
        self.assertEqual(names(d), ["REELREGS.SCR", "filler"])

    def test_full_disk_sort_then_report_file(self):
        d = self.full_disk(SCHEDULE)
        before = snapshot(d)
        with start_at_main_menu(workdir=d, date=TODAY) as s:
            # SORT's own message stays until a key; the program goes on, the file as it was.
            failed_sort(s, "Disk full")
            self.assertEqual(snapshot(d), before)
            report_to(s, "REPORT.TXT")
            self.expect_fatal(s, "Disk full")
        # The report file itself may stay behind, cut short; the schedule is whole.
        after = snapshot(d)
        after.pop("REPORT.TXT", None)
        self.assertEqual(after, before)

    def test_full_disk_purge_keeps_every_line_and_the_next_purge_finishes(self):
        d = self.full_disk(SCHEDULE)
        with start_at_main_menu(workdir=d, date=TODAY) as s:
            purge(s)
            self.expect_fatal(s, "Disk full")
        files = snapshot(d)
        # The whole schedule is still in one of the two files, unchanged.
        self.assertIn(SCHEDULE, (files.get("SCHEDULE.DAT"), files.get("OLD.DAT")))
        os.unlink(os.path.join(d, "filler"))
        with start_at_main_menu(workdir=d, date=TODAY) as s:
            purge(s)
            s.wait_text("MAIN MENU")
            s.send("qy")
            self.assertEqual(s.wait_exit(), 0)
        files = snapshot(d)
        self.assertEqual(sorted(files), ["REELREGS.SCR", "SCHEDULE.DAT"])
        self.assertEqual(files["SCHEDULE.DAT"], KEPT)

    # -- a schedule file that may not be written ----------------------------------
    def test_immutable_schedule_file(self):
        if not IS_ROOT or not CHATTR:
            self.skipTest("chattr +i needs root and chattr")
        d = self.workdir()
        path = os.path.join(d, "SCHEDULE.DAT")
        with open(path, "wb") as f:
            f.write(SCHEDULE)
        done = subprocess.run([CHATTR, "+i", path], capture_output=True)
        if done.returncode != 0:
            self.skipTest("this file system refuses chattr +i: %s" % done.stderr.decode().strip())
        self.addCleanup(subprocess.run, [CHATTR, "-i", path], capture_output=True)
        before = snapshot(d)
        for action in (add_entry, purge):
            with self.subTest(action=action.__name__):
                with start_at_main_menu(workdir=d, date=TODAY) as s:
                    action(s)
                    self.expect_fatal(s, "Path/File access error")
                self.assertEqual(snapshot(d), before)

    def test_read_only_schedule_file(self):
        # The entry and the purge refuse it alike (as the sort does), and the
        # purge renames nothing.
        session = self.unprivileged()
        for action in (add_entry, purge):
            with self.subTest(action=action.__name__):
                d = self.workdir(owner=NOBODY if IS_ROOT else None)
                path = os.path.join(d, "SCHEDULE.DAT")
                with open(path, "wb") as f:
                    f.write(SCHEDULE)
                if IS_ROOT:
                    os.chown(path, NOBODY, NOBODY)
                os.chmod(path, 0o444)
                before = snapshot(d)
                with start_at_main_menu(workdir=d, **session) as s:
                    action(s)
                    self.expect_fatal(s, "Path/File access error")
                self.assertEqual(snapshot(d), before)

    # -- a directory that may not be written ----------------------------------------
    def test_directory_without_write_permission(self):
        session = self.unprivileged()
        cases = [
            ("purge", SCHEDULE, purge, "Path/File access error"),
            ("first entry", None, add_entry, "Path/File access error"),
            ("report file", SCHEDULE, lambda s: report_to(s, "REPORT.TXT"), "Path/File access error"),
        ]
        for name, data, action, message in cases:
            with self.subTest(case=name):
                d = self.workdir()
                if data is not None:
                    path = os.path.join(d, "SCHEDULE.DAT")
                    with open(path, "wb") as f:
                        f.write(data)
                    os.chmod(path, 0o666)
                os.chmod(d, 0o555)
                before = snapshot(d)
                with start_at_main_menu(workdir=d, **session) as s:
                    action(s)
                    self.expect_fatal(s, message)
                self.assertEqual(snapshot(d), before)
                os.chmod(d, 0o755)

    # -- report destinations ---------------------------------------------------------
    def test_report_destinations_that_fail(self):
        for name, message in [("nodir/r.txt", "Path not found"), ("/dev/full", "Disk full")]:
            with self.subTest(destination=name):
                d = self.workdir()
                with open(os.path.join(d, "SCHEDULE.DAT"), "wb") as f:
                    f.write(SCHEDULE)
                before = snapshot(d)
                with start_at_main_menu(workdir=d, date=TODAY) as s:
                    report_to(s, name)
                    self.expect_fatal(s, message)
                self.assertEqual(snapshot(d), before)


if __name__ == "__main__":
    unittest.main()
