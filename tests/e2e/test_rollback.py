"""Kills that reach the writers of the schedule at the worst moments: an
append is all or nothing for any set of processes killed (the program, the
writer it forks, both, the program's group), and a purge killed as it deletes
OLD.DAT has that OLD.DAT deleted by the next start. After each kill the next
holder of the lock finds the file either as it was or as the write left it
whole, byte for byte (the padding of bytes 26 included).

The kills come from the preloaded shim that cuts a long write in two, and
from strace's fault injection at the exact system call."""

import datetime
import os
import shutil
import signal
import subprocess
import unittest

from harness import (INTRO, add_entry, bin_path, crlf, names, start_at_main_menu,
                     start_purge, wait_for_the_lock, MORE_ON_CHANNEL)
from interchange_support import FAKETIME_LIB, InterchangeTest, listings, run

STRACE = shutil.which("strace")
SIGNAL_SHIM = bin_path("libreel_signal_in_write.so")
FAIL_SHIM = bin_path("libreel_fail_once.so")
PADDED = b"0101 800am130HBOA\r\n\x1a\x1a\x1a\x1a"


def programmes(count):
    start = datetime.datetime(2026, 12, 25, 0, 0, tzinfo=datetime.timezone.utc)
    channels = [("c%d.example" % n, "C%d" % n) for n in range(4)]
    shows = []
    for i in range(count):
        t = start + datetime.timedelta(minutes=i // 4 * 5)
        shows.append((t.strftime("%Y%m%d%H%M%S +0000"),
                      (t + datetime.timedelta(minutes=90)).strftime("%Y%m%d%H%M%S +0000"),
                      channels[i % 4][0], "Movie %d" % i, "Movie"))
    return listings(shows, channels)


def strace(*inject, follow=True):
    """The strace command line that kills at the system call `inject` names
    (in the processes the program starts too, when `follow`)."""
    return [STRACE, "-qq", *(["-f"] if follow else []), "-o", "/dev/null", *inject]


class Workdir(InterchangeTest):
    PREFIX = "reel-rollback-"

    def read(self, name="SCHEDULE.DAT"):
        try:
            return super().read(name)
        except FileNotFoundError:
            return None

    def next_writer(self):
        """A writer that adds nothing (an import of no movies): it takes the
        lock, and holding it carries out what a killed writer left."""
        self.put("none.xml", listings([]))
        done = run(["import", "none.xml"], self.dir)
        self.assertEqual(done.returncode, 0, done.stderr)
        os.unlink(self.path("none.xml"))


class KilledAppend(Workdir):
    def test_an_import_killed_in_its_long_write_is_old_or_new(self):
        self.put("listings.xml", programmes(2000))
        r = run(["import", "--dry-run", "listings.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        new = PADDED[:-4] + crlf([l.encode() for l in r.stdout.decode().splitlines()])
        old = PADDED
        # Who the shim kills when half of the records are written, and what
        # the next writer finds.
        for who, after in [("program", new), ("group", new), ("writer", old), ("both", old)]:
            with self.subTest(killed=who):
                self.put("SCHEDULE.DAT", old)
                env = {"LD_PRELOAD": FAKETIME_LIB + ":" + SIGNAL_SHIM, "REEL_SIGNAL_DIR": self.dir,
                       "REEL_SIGNAL_AT": "4096", "REEL_SIGNAL": str(int(signal.SIGKILL)),
                       "REEL_SIGNAL_TO": who}
                # In a session of its own: the group killed is the program's.
                r = run(["-w", bin_path("reelregs"), "import", "listings.xml"], self.dir, env=env,
                        program=shutil.which("setsid"))
                self.assertNotEqual(r.returncode, 0, r.stderr)
                wait_for_the_lock(self.dir)
                # A reader finds the file old or new too: with no program on
                # the schedule it carries the record out before it reads.
                r = run(["check"], self.dir)
                self.assertEqual(self.read(), after, r.stderr)
                self.next_writer()
                self.assertEqual(self.read(), after)
                self.assertEqual(names(self.dir), ["SCHEDULE.DAT", "listings.xml"])

    @unittest.skipUnless(STRACE, "needs strace")
    def test_a_kill_at_the_exact_call_of_an_append_is_old_or_new(self):
        self.put("listings.xml", programmes(8))
        r = run(["import", "--dry-run", "listings.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        new = PADDED[:-4] + crlf([l.encode() for l in r.stdout.decode().splitlines()])
        schedule = self.path("SCHEDULE.DAT")
        # The program killed as it forks its writer, the padding already cut
        # (only the record can bring it back); the writer killed at its write,
        # and the program as it takes the append back (strace counts the
        # calls of each process).
        cases = [("program at the writer's fork", ["-e", "inject=clone,clone3,fork,vfork:signal=KILL"],
                  PADDED[:-4]),
                 ("writer at its write", ["-P", schedule, "-e", "inject=write:signal=KILL:when=1"], PADDED[:-4])]
        for what, inject, left in cases:
            with self.subTest(killed=what):
                self.put("SCHEDULE.DAT", PADDED)
                r = run(strace(*inject)[1:] + [bin_path("reelregs"), "import", "listings.xml"],
                        self.dir, program=STRACE)
                self.assertNotEqual(r.returncode, 0, r.stderr)
                wait_for_the_lock(self.dir)
                self.assertEqual(self.read(), left)
                self.next_writer()
                self.assertEqual(self.read(), PADDED)
                # Once more, unharmed: the whole import.
                r = run(["import", "listings.xml"], self.dir)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(self.read(), new)

    @unittest.skipUnless(STRACE, "needs strace")
    def test_reelcmd_killed_in_the_middle_of_an_append_is_rolled_back(self):
        self.put("BIG.TXT", b"0102 900pm130HBOMore\r\n" * 5000)
        self.put("SCHEDULE.DAT", b"0101 800am130HBOA\r\n\x1a")
        # The first write of the output to SCHEDULE.DAT, its byte 26 cut.
        done = subprocess.run(
            strace("-P", self.path("SCHEDULE.DAT"), "-e", "inject=write:signal=KILL:when=1")
            + [bin_path("reelcmd"), "/C", "TYPE BIG.TXT >> SCHEDULE.DAT"],
            cwd=self.dir, capture_output=True, timeout=60)
        self.assertEqual(done.returncode, -signal.SIGKILL, done.stderr)
        self.assertEqual(self.read(), b"0101 800am130HBOA\r\n")
        self.next_writer()
        self.assertEqual(self.read(), b"0101 800am130HBOA\r\n\x1a")

    def test_a_failed_directory_sync_after_the_first_entry_takes_it_back(self):
        # The lock file is there from an earlier run: the first sync of the
        # directory this run makes is the one after the new schedule file.
        self.next_writer()
        shutil.copy(INTRO, self.dir)
        env = {"LD_PRELOAD": FAIL_SHIM, "REEL_FAIL_CALL": "fsync",
               "REEL_FAIL_FILE": os.path.basename(self.dir), "REEL_FAIL_ERRNO": "5"}
        with start_at_main_menu(workdir=self.dir, env=env) as s:
            add_entry(s)
            s.wait_text("Device I/O error in line", timeout=20)
        self.assertIsNone(self.read())
        self.assertEqual(names(self.dir), ["REELREGS.SCR"])


def dated(day, rest):
    return b"%02d%02d" % (day.month, day.day) + rest


@unittest.skipUnless(STRACE, "needs strace")
class KilledEntry(Workdir):
    def test_the_entry_forms_append_killed_as_it_forks_its_writer_is_rolled_back(self):
        # The writer's fork (the commands start through posix_spawn, by
        # clone3), after the padding is cut.
        shutil.copy(INTRO, self.dir)
        self.put("SCHEDULE.DAT", PADDED)
        inject = ["-e", "inject=clone,fork:signal=KILL"]
        with start_at_main_menu(workdir=self.dir, program=STRACE,
                                args=strace(*inject, follow=False)[1:] + [bin_path("reelregs")]) as s:
            add_entry(s)
            s.wait_exit()
        self.assertEqual(self.read(), PADDED[:-4])
        with start_at_main_menu(workdir=self.dir):
            pass
        self.assertEqual(self.read(), PADDED)


@unittest.skipUnless(STRACE, "needs strace")
class KilledPurge(Workdir):
    # The real date: the faked clock's library unlinks a semaphore of its own
    # now and then, which the injection at unlink would take for OLD.DAT's.
    TODAY = datetime.date.today()
    SCHEDULE = (dated(TODAY - datetime.timedelta(days=1), b" 830pm159HBOYesterday\r\n")
                + dated(TODAY, b" 9:05am045HBOToday\r\n"))
    PURGED = dated(TODAY, b" 9:05am045HBOToday\r\n")

    def purge_killed(self, inject):
        shutil.copy(INTRO, self.dir)
        self.put("SCHEDULE.DAT", self.SCHEDULE)
        with start_at_main_menu(workdir=self.dir, program=STRACE,
                                args=strace(*inject, follow=False)[1:] + [bin_path("reelregs")]) as s:
            start_purge(s)
            s.wait_exit()

    def test_a_purge_killed_as_it_deletes_old_dat_is_finished_by_the_next_start(self):
        # The purge's one unlink is OLD.DAT's.
        self.purge_killed(["-e", "inject=unlink:signal=KILL"])
        self.assertEqual(self.read(), self.PURGED)
        self.assertEqual(self.read("OLD.DAT"), self.SCHEDULE)
        with start_at_main_menu(workdir=self.dir):
            pass
        self.assertEqual(self.read(), self.PURGED)
        self.assertEqual(names(self.dir), ["REELREGS.SCR", "SCHEDULE.DAT"])

    def test_a_purge_killed_before_its_new_file_is_in_place_keeps_the_old_schedule(self):
        # The new file's rename over SCHEDULE.DAT (the first, to OLD.DAT, is
        # a renameat2).
        self.purge_killed(["-e", "inject=renameat:signal=KILL"])
        self.assertIsNone(self.read())
        self.assertEqual(self.read("OLD.DAT"), self.SCHEDULE)
        with start_at_main_menu(workdir=self.dir):
            pass
        self.assertEqual(self.read(), self.SCHEDULE)
        self.assertEqual(names(self.dir), ["REELREGS.SCR", "SCHEDULE.DAT"])

    def test_an_old_dat_the_program_did_not_leave_stays(self):
        shutil.copy(INTRO, self.dir)
        self.put("SCHEDULE.DAT", self.SCHEDULE)
        self.put("OLD.DAT", b"0101 the user's own\r\n")
        with start_at_main_menu(workdir=self.dir):
            pass
        self.assertEqual(self.read("OLD.DAT"), b"0101 the user's own\r\n")


class StartUpCleaning(Workdir):
    def test_the_start_removes_a_leftover_new_file_of_a_rewrite(self):
        shutil.copy(INTRO, self.dir)
        self.put("SCHEDULE.DAT", KilledPurge.PURGED)
        self.put("SCHEDULE.DAT.0123456789ab.new", KilledPurge.SCHEDULE)
        with start_at_main_menu(workdir=self.dir):
            pass
        self.assertEqual(names(self.dir), ["REELREGS.SCR", "SCHEDULE.DAT"])
        self.assertEqual(self.read(), KilledPurge.PURGED)


@unittest.skipUnless(os.geteuid() == 0 and shutil.which("unshare"),
                     "needs root and unshare, for a read-only bind mount")
class ReadOnlyFileSystem(Workdir):
    def test_a_lone_old_dat_on_a_read_only_file_system_is_the_schedule_the_report_shows(self):
        # A purge cut off after its rename, on a disk since mounted read-only:
        # OLD.DAT cannot get its name back, and is read as the readers read it.
        shutil.copy(INTRO, self.dir)
        self.put("OLD.DAT", b"1226 815pm145HBOCasablanca\r\n")
        script = 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && cd "$0" && exec "$1"'
        with start_at_main_menu(workdir=self.dir, date="2026-12-20", program=shutil.which("unshare"),
                                args=["-m", "sh", "-c", script, self.dir, bin_path("reelregs")]) as s:
            s.send("o")
            s.wait_text("Select Output Device or Quit for Main Menu", row=24)
            s.send("s")
            s.wait_text("Casablanca")
        self.assertEqual(names(self.dir), ["OLD.DAT", "REELREGS.SCR"])


if __name__ == "__main__":
    unittest.main()
