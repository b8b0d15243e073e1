"""The schedule file as people really keep it on Linux: whatever lies behind
a byte 26 survives every write; a write whose sync or close fails is undone
before it is reported; a schedule that is not a regular file is refused
before anything is read or written."""

import errno
import os
import shutil
import tempfile
import unittest

from harness import (add_entry, bin_path, crlf, expect_fatal, start_at_main_menu,
                     start_purge, wait_until, MORE_ON_CHANNEL)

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


def sorted_and_back(s):
    """A normal sort run to its end (the sorted file renamed into place),
    back at the main menu."""
    inode = os.stat(s.path("SCHEDULE.DAT")).st_ino
    sort(s)
    wait_until(lambda: os.stat(s.path("SCHEDULE.DAT")).st_ino != inode, "the sorted file")
    # Typed while the command ends, the keys wait for the sort screen.
    s.send("q")
    s.wait_text("MODIFY SCHEDULE")
    s.send("q")
    s.wait_text("MAIN MENU")


def entered(s):
    add_entry(s)
    s.wait_text(MORE_ON_CHANNEL, row=18)


def purged(s):
    start_purge(s)
    s.wait_text("MAIN MENU")


ENTRY = b"0605 830pm130HBONEW ENTRY\r\n"
GONE = b"0601 9:00am045MAXGONE\r\n"   # before today: the purge drops it
LATE = b"0701 830pm130HBOLATE\r\n"
EARLY = b"0620 830pm130HBOEARLY\r\n"
TAIL = crlf([b"0801 830pm130HBOTAIL %04d" % n for n in range(1000)])


ACTIONS = [("entry", add_entry), ("purge", start_purge), ("report", report_on_screen),
           ("sort", sort), ("type", modify("t")), ("edit", modify("e"))]


class EndMarks(unittest.TestCase):
    def test_nothing_behind_a_byte_26_is_destroyed(self):
        # (file before, after an entry, after a purge, after a sort)
        cases = [
            ("no mark", LATE + GONE + EARLY, LATE + GONE + EARLY + ENTRY,
             LATE + EARLY, GONE + EARLY + LATE),
            ("mark last", LATE + GONE + EARLY + b"\x1a", LATE + GONE + EARLY + ENTRY,
             LATE + EARLY + b"\x1a", GONE + EARLY + LATE + b"\x1a"),
            ("padding", LATE + GONE + EARLY + b"\x1a" * 300, LATE + GONE + EARLY + ENTRY,
             LATE + EARLY + b"\x1a" * 300, GONE + EARLY + LATE + b"\x1a" * 300),
            ("records behind the mark", LATE + GONE + EARLY + b"\x1a" + TAIL,
             LATE + GONE + EARLY + ENTRY + b"\x1a" + TAIL,
             LATE + EARLY + b"\x1a" + TAIL, GONE + EARLY + LATE + b"\x1a" + TAIL),
            ("mark after a line without its end", LATE + b"0620 EDITED\x1a" + TAIL,
             LATE + b"0620 EDITED\r\n" + ENTRY + b"\x1a" + TAIL,
             LATE + b"0620 EDITED\r\n\x1a" + TAIL, b"0620 EDITED\r\n" + LATE + b"\x1a" + TAIL),
            ("mark first", b"\x1a" + TAIL, ENTRY + b"\x1a" + TAIL, b"\x1a" + TAIL, b"\x1a" + TAIL),
        ]
        for name, before, *afters in cases:
            for (action, after) in zip(("entry", "purge", "sort"), afters):
                with self.subTest(case=name, action=action):
                    step = {"entry": entered, "purge": purged, "sort": sorted_and_back}[action]
                    with start_at_main_menu(files={"SCHEDULE.DAT": before}, date=TODAY) as s:
                        step(s)
                        self.assertEqual(s.read_file("SCHEDULE.DAT"), after)
                        self.assertEqual(sorted(os.listdir(s.dir)), ["REELREGS.SCR", "SCHEDULE.DAT"])


SHIM = bin_path("libreel_fail_once.so")


class UncertainWrites(unittest.TestCase):
    def test_failed_sync_or_close_of_an_entry_is_undone_before_the_report(self):
        # A real disk reports EIO or ENOSPC late, at the sync or the close;
        # the preloaded library makes the first one of SCHEDULE.DAT fail.
        before = LATE + EARLY
        cases = [("fsync", errno.EIO, "Device I/O error"), ("close", errno.EIO, "Device I/O error"),
                 ("fsync", errno.ENOSPC, "Disk full"), ("close", errno.ENOSPC, "Disk full")]
        for call, err, message in cases:
            for kind, data in (("existing", before), ("padded", before + b"\x1a\x1a"),
                               ("first entry", None)):
                with self.subTest(call=call, errno=errno.errorcode[err], schedule=kind):
                    env = {"LD_PRELOAD": SHIM, "REEL_FAIL_CALL": call,
                           "REEL_FAIL_FILE": "SCHEDULE.DAT", "REEL_FAIL_ERRNO": str(err)}
                    files = {} if data is None else {"SCHEDULE.DAT": data}
                    with start_at_main_menu(files=files, env=env) as s:
                        add_entry(s)
                        expect_fatal(self, s, message)
                        if data is None:
                            self.assertFalse(s.has_file("SCHEDULE.DAT"))
                        else:
                            self.assertEqual(s.read_file("SCHEDULE.DAT"), data)
                        self.assertEqual(sorted(os.listdir(s.dir)),
                                         ["REELREGS.SCR"] + ([] if data is None else ["SCHEDULE.DAT"]))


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
