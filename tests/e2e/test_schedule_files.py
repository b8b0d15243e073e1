"""The schedule file as people really keep it on Linux: whatever lies behind
a byte 26 survives every write; a symbolic link stays a link and its file
gets the entries; a rewrite by another member of a group keeps the file's
owner, group and mode; a write whose sync or close fails is undone before it
is reported; a schedule that is not a regular file is refused before anything
is read or written.

The owner tests run as root and switch users with setpriv; they are skipped,
with the reason, where that is not possible."""

import errno
import os
import shutil
import socket
import subprocess
import tempfile
import unittest

from harness import (INTRO, add_entry, bin_path, crlf, expect_fatal, start_at_main_menu,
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
            ("a lone CR before the mark", LATE + b"0620 EDITED\r\x1a" + TAIL,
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


def tempdir(test, prefix):
    d = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, d, True)
    return d


class Links(unittest.TestCase):
    def linked(self, data):
        """A work directory whose SCHEDULE.DAT is a relative link to
        sched.dat in a store directory (holding data, or missing when None)."""
        store, work = tempdir(self, "reel-store-"), tempdir(self, "reel-work-")
        real = os.path.join(store, "sched.dat")
        if data is not None:
            with open(real, "wb") as f:
                f.write(data)
        link = os.path.relpath(real, work)
        os.symlink(link, os.path.join(work, "SCHEDULE.DAT"))
        return store, work, real, link

    def test_a_linked_schedule_stays_a_link_through_every_write(self):
        data = LATE + GONE + EARLY
        marked = data + b"\x1a" + TAIL
        cases = [("entry", data, entered, data + ENTRY), ("purge", data, purged, LATE + EARLY),
                 ("sort", data, sorted_and_back, GONE + EARLY + LATE),
                 # the append's own rewrite, for the records behind a byte 26
                 ("entry before a mark", marked, entered, data + ENTRY + b"\x1a" + TAIL)]
        for name, data, action, after in cases:
            with self.subTest(action=name):
                store, work, real, link = self.linked(data)
                os.chmod(real, 0o640)
                with start_at_main_menu(workdir=work, date=TODAY) as s:
                    # The sort waits for the file the link leads to.
                    if action is sorted_and_back:
                        inode = os.stat(real).st_ino
                        sort(s)
                        wait_until(lambda: os.stat(real).st_ino != inode, "the sorted file")
                        s.send("qq")
                        s.wait_text("MAIN MENU")
                    else:
                        action(s)
                self.assertEqual(os.readlink(os.path.join(work, "SCHEDULE.DAT")), link)
                with open(real, "rb") as f:
                    self.assertEqual(f.read(), after)
                self.assertEqual(os.stat(real).st_mode & 0o7777, 0o640)
                self.assertEqual(sorted(os.listdir(work)), ["REELREGS.SCR", "SCHEDULE.DAT"])
                self.assertEqual(os.listdir(store), ["sched.dat"])

    def test_a_dangling_link_stays_and_gets_its_file(self):
        store, work, real, link = self.linked(None)
        with start_at_main_menu(workdir=work, date=TODAY) as s:
            purged(s)
            # Nothing to purge: the link is not renamed away, no file is made.
            self.assertEqual(os.readlink(s.path("SCHEDULE.DAT")), link)
            self.assertEqual(sorted(os.listdir(work)), ["REELREGS.SCR", "SCHEDULE.DAT"])
            self.assertEqual(os.listdir(store), [])
            entered(s)
        self.assertEqual(os.readlink(os.path.join(work, "SCHEDULE.DAT")), link)
        with open(real, "rb") as f:
            self.assertEqual(f.read(), ENTRY)


SETPRIV = shutil.which("setpriv")
OWNER, MEMBER, GROUP = 4301, 4302, 4300


def as_user(uid, groups=()):
    """Session arguments that run the program as uid (its own group, plus the
    given supplementary groups)."""
    extra = ["--groups=" + ",".join(str(g) for g in groups)] if groups else ["--clear-groups"]
    return {"program": SETPRIV,
            "args": ["--reuid=%d" % uid, "--regid=%d" % uid, *extra, "--", bin_path("reelregs")]}


class Owners(unittest.TestCase):
    # No faked date here: libfaketime's shared clock cannot cross from root
    # to another user. The tests look at the file's attributes, not its lines.
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("needs root, to run the program as two users of one group")
        if not SETPRIV:
            self.skipTest("needs setpriv, to run the program as another user")
        probe = subprocess.run([SETPRIV, "--reuid=%d" % MEMBER, "--regid=%d" % MEMBER, "--clear-groups",
                                "--", "test", "-x", bin_path("reelregs")])
        if probe.returncode != 0:
            self.skipTest("user %d cannot run the programs in %s" % (MEMBER, os.path.dirname(bin_path("reelregs"))))

    def shared(self):
        """A directory of the group, writable by it, holding the owner's
        group-writable schedule."""
        d = tempdir(self, "reel-shared-")
        shutil.copy(INTRO, d)
        os.chown(d, 0, GROUP)
        os.chmod(d, 0o775)
        path = os.path.join(d, "SCHEDULE.DAT")
        with open(path, "wb") as f:
            f.write(LATE + GONE + EARLY)
        os.chown(path, OWNER, GROUP)
        os.chmod(path, 0o664)
        return d, path

    def test_a_rewrite_by_a_member_keeps_group_and_mode_and_the_owner_still_writes(self):
        for name, action in (("purge", purged), ("sort", sorted_and_back)):
            with self.subTest(action=name):
                d, path = self.shared()
                with start_at_main_menu(workdir=d, **as_user(MEMBER, [GROUP])) as s:
                    action(s)
                st = os.stat(path)
                self.assertEqual((st.st_gid, st.st_mode & 0o7777), (GROUP, 0o664))
                # The owner's next entry goes in.
                with start_at_main_menu(workdir=d, **as_user(OWNER, [GROUP])) as s:
                    entered(s)
                with open(path, "rb") as f:
                    self.assertTrue(f.read().endswith(b"830pm130HBONEW ENTRY\r\n"))

    def test_a_rewrite_by_root_keeps_the_owner_too(self):
        for name, action in (("purge", purged), ("sort", sorted_and_back)):
            with self.subTest(action=name):
                d, path = self.shared()
                with start_at_main_menu(workdir=d) as s:
                    action(s)
                st = os.stat(path)
                self.assertEqual((st.st_uid, st.st_gid, st.st_mode & 0o7777), (OWNER, GROUP, 0o664))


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


def bound_socket(test):
    """Makes a listening Unix socket at a path, closed with the test."""
    def make(path):
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        test.addCleanup(sock.close)
        sock.bind(path)
    return make


class NotARegularFile(unittest.TestCase):
    def workdir(self):
        d = tempfile.mkdtemp(prefix="reel-sched-")
        self.addCleanup(shutil.rmtree, d, True)
        return d

    def test_fifo_or_device_is_refused_and_nothing_hangs(self):
        kinds = [("fifo", lambda path: os.mkfifo(path)),
                 ("device through a link", lambda path: os.symlink("/dev/zero", path)),
                 ("socket", bound_socket(self))]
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

    def test_a_loop_of_links_is_a_path_error(self):
        for name, action in ACTIONS:
            with self.subTest(action=name):
                d = self.workdir()
                os.symlink("LOOP.DAT", os.path.join(d, "SCHEDULE.DAT"))
                os.symlink("SCHEDULE.DAT", os.path.join(d, "LOOP.DAT"))
                with start_at_main_menu(workdir=d, date=TODAY) as s:
                    action(s)
                    expect_fatal(self, s, "Path not found")
                self.assertEqual(sorted(os.listdir(d)), ["LOOP.DAT", "REELREGS.SCR", "SCHEDULE.DAT"])


if __name__ == "__main__":
    unittest.main()
