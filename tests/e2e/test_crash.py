"""Crash tests: the real program, on schedules of 100,000 lines, killed with
SIGKILL at random moments. A confirmed entry is on disk by the time the next
question shows; a sort in place never loses or doubles a line; a purge cut off
anywhere leaves every line whole in SCHEDULE.DAT or OLD.DAT, and the next
purge finishes the job.

The moments are random but the seed is printed, so a failing round can be
replayed with REEL_CRASH_SEED."""

import datetime
import os
import random
import shutil
import signal
import time
import unittest

import harness
from harness import add_entry, children, crlf, purge_keeps, start_at_main_menu, start_purge, wait_for_the_lock

LINES = 100_000
ROUNDS = 12
TODAY = "2026-06-15"
TODAY_DATE = datetime.date(2026, 6, 15)
SEED = int(os.environ.get("REEL_CRASH_SEED") or random.SystemRandom().randrange(1 << 30))

SELECT = "Press the Key of your Selection"


def make_schedule(rng, count):
    """Well-formed records in no order; titles in capitals so that SORT's
    folding of a-z onto A-Z leaves byte order alone."""
    lines = []
    for n in range(count):
        hour = rng.randint(1, 12)
        lines.append(b"%02d%02d%2d%02d%s%d%02d%-3s%s" % (
            rng.randint(1, 12), rng.randint(1, 28), hour, rng.randint(0, 59),
            rng.choice([b"am", b"pm"]), rng.randint(0, 9), rng.randint(1, 59),
            rng.choice([b"HBO", b"4", b"25", b"MAX"]), b"MOVIE %06d" % n))
    return lines


def kill_all(s):
    """SIGKILL to the program and everything it started (its own group); an
    append it had begun is finished by its own process before the lock is
    free."""
    try:
        os.killpg(s.proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    s.proc.wait(10)
    wait_for_the_lock(s.dir)


def wait_until(check, what):
    """Polled every millisecond: the kills are timed against these moments."""
    return harness.wait_until(check, what, timeout=20.0, poll=0.001)


def stray_files(directory, expected):
    return sorted(set(harness.names(directory)) - set(expected) - {"REELREGS.SCR"})


class CrashTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        print("crash seed", SEED, "(REEL_CRASH_SEED replays it)")
        cls.rng = random.Random(SEED)
        cls.lines = make_schedule(cls.rng, LINES)
        cls.original = crlf(cls.lines)

    def test_confirmed_entry_is_on_disk_at_the_next_question(self):
        for n in range(ROUNDS):
            with self.subTest(round=n):
                day = self.rng.randint(1, 9)
                title = b"CRASH ENTRY %d" % n
                record = b"06%02d 830pm130HBO%s\r\n" % (day, title)
                with start_at_main_menu(files={"SCHEDULE.DAT": self.original}, date=TODAY) as s:
                    add_entry(s, title, day)
                    if n % 2 == 0:
                        # Killed the moment the next question is up: the entry is there.
                        s.wait_text("More on this Channel? (Y/N) ", row=18, timeout=20)
                        kill_all(s)
                        self.assertEqual(s.read_file("SCHEDULE.DAT"), self.original + record)
                    else:
                        # Killed at any moment after Y: the entry is whole or absent.
                        time.sleep(self.rng.uniform(0, 0.02))
                        kill_all(s)
                        self.assertIn(s.read_file("SCHEDULE.DAT"),
                                      (self.original, self.original + record))
                    self.assertEqual(stray_files(s.dir, ["SCHEDULE.DAT"]), [])

    def sort_screen(self, data):
        s = start_at_main_menu(files={"SCHEDULE.DAT": data}, date=TODAY)
        s.send("m")
        s.wait_text("MODIFY SCHEDULE")
        s.send("s")
        s.wait_text("SORT SCHEDULE DATA")
        s.wait_text(SELECT, row=24)
        s.wait_quiet(0.05)
        return s

    def test_sort_in_place_never_loses_or_doubles_a_line(self):
        ascending = crlf(sorted(self.lines))

        # A sort run to its end, for the figure of how long one takes.
        with self.sort_screen(self.original) as s:
            inode = os.stat(s.path("SCHEDULE.DAT")).st_ino
            start = time.monotonic()
            s.send("n")
            wait_until(lambda: os.stat(s.path("SCHEDULE.DAT")).st_ino != inode, "the sorted file")
            took = time.monotonic() - start
            s.wait_text(SELECT, row=24)
            self.assertEqual(s.read_file("SCHEDULE.DAT"), ascending)
            kill_all(s)

        outcomes = {"untouched": 0, "sorted": 0}
        for n in range(ROUNDS):
            with self.subTest(round=n):
                with self.sort_screen(self.original) as s:
                    s.send("n")
                    if n % 3 == 2:
                        # Only the interpreter dies; the program carries on.
                        child = wait_until(lambda: children(s.proc.pid), "the interpreter")[0]
                        time.sleep(self.rng.uniform(0, took))
                        try:
                            os.kill(child, signal.SIGKILL)
                        except ProcessLookupError:
                            pass
                        wait_until(lambda: not children(s.proc.pid), "the interpreter's end")
                        # Killed, it failed: the program waits for a key
                        # (unless the sort was done before the kill).
                        wait_until(lambda: "Press <ANY KEY> to continue..." in s.text(24)
                                   or "Chronological" not in s.screen_text(), "the key prompt or the sort screen")
                        if "Press <ANY KEY>" in s.text(24):
                            s.send(" ")
                        s.wait_text("SORT SCHEDULE DATA")
                        s.wait_text(SELECT, row=24)
                        s.send("q")
                        s.wait_text("MODIFY SCHEDULE")
                        s.send("qqy")
                        self.assertEqual(s.wait_exit(), 0)
                        self.assertTrue(s.restored())
                    elif n % 3 == 1:
                        # An ending signal: the program hands it to the
                        # interpreter, which leaves no new file behind.
                        time.sleep(self.rng.uniform(0, took * 1.3))
                        s.signal(signal.SIGTERM)
                        self.assertEqual(s.wait_exit(), -signal.SIGTERM)
                        self.assertTrue(s.restored())
                        # The interpreter runs in a session of its own and may
                        # outlive the program (held up, it gets a second); it
                        # holds the schedule's lock until it ends.
                        wait_for_the_lock(s.dir)
                        self.assertEqual(stray_files(s.dir, ["SCHEDULE.DAT"]), [])
                    else:
                        time.sleep(self.rng.uniform(0, took * 1.3))
                        kill_all(s)
                    data = s.read_file("SCHEDULE.DAT")
                    # Either the old file or the whole sorted one: never a mix.
                    self.assertIn(data, (self.original, ascending))
                    outcomes["untouched" if data == self.original else "sorted"] += 1
                    left = stray_files(s.dir, ["SCHEDULE.DAT"])
                    # A new file the kill left behind is one of the rewrite's.
                    self.assertTrue(all(name.startswith("SCHEDULE.DAT.") and name.endswith(".new")
                                        for name in left), left)
        print("sort kills:", outcomes, "one sort took %.3f s" % took)

    def test_purge_cut_off_anywhere_loses_nothing_and_the_next_one_finishes(self):
        kept = crlf([line for line in self.lines if purge_keeps(line, TODAY_DATE)])

        # A purge run to its end, for the figure of how long one takes.
        with start_at_main_menu(files={"SCHEDULE.DAT": self.original}, date=TODAY) as s:
            start_purge(s)
            start = time.monotonic()
            s.wait_text("MAIN MENU", timeout=30)
            took = time.monotonic() - start
            self.assertEqual(s.read_file("SCHEDULE.DAT"), kept)
            self.assertFalse(s.has_file("OLD.DAT"))
            kill_all(s)

        states = {}
        for n in range(ROUNDS):
            with self.subTest(round=n):
                with start_at_main_menu(files={"SCHEDULE.DAT": self.original}, date=TODAY) as s:
                    start_purge(s)
                    time.sleep(self.rng.uniform(0, took * 1.3))
                    kill_all(s)
                    schedule = s.read_file("SCHEDULE.DAT") if s.has_file("SCHEDULE.DAT") else None
                    old = s.read_file("OLD.DAT") if s.has_file("OLD.DAT") else None
                    state = {(self.original, None): "before the rename",
                             (None, self.original): "renamed, copy not in place",
                             (kept, self.original): "copy in place, OLD.DAT not deleted",
                             (kept, None): "finished"}.get((schedule, old))
                    self.assertIsNotNone(state, "SCHEDULE.DAT %s bytes, OLD.DAT %s bytes" % (
                        None if schedule is None else len(schedule), None if old is None else len(old)))
                    states[state] = states.get(state, 0) + 1
                    workdir = s.dir
                    s.own_dir = False

                # The next purge, in the same directory, completes.
                try:
                    with start_at_main_menu(workdir=workdir, date=TODAY) as s:
                        start_purge(s)
                        s.wait_text("MAIN MENU", timeout=30)
                        s.send("qy")
                        self.assertEqual(s.wait_exit(), 0)
                        self.assertEqual(s.read_file("SCHEDULE.DAT"), kept)
                        if state == "copy in place, OLD.DAT not deleted":
                            # Both files present: the old one goes when the
                            # purge had marked it as its own before the kill
                            # (the next start finishes that purge), and is
                            # left as it was when the kill came before the mark.
                            if s.has_file("OLD.DAT"):
                                self.assertEqual(s.read_file("OLD.DAT"), self.original)
                        else:
                            self.assertFalse(s.has_file("OLD.DAT"))
                        # A new file the kill left behind went at start-up.
                        self.assertEqual(stray_files(workdir, ["SCHEDULE.DAT", "OLD.DAT"]), [])
                finally:
                    shutil.rmtree(workdir, ignore_errors=True)
        print("purge kills:", states, "one purge took %.3f s" % took)


if __name__ == "__main__":
    unittest.main()
