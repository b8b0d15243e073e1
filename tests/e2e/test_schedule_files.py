"""The schedule file as people really keep it on Linux: whatever lies behind
a byte 26 survives every write; a symbolic link stays a link and its file
gets the entries, a loop of links is a path error; a rewrite by another
member of a group keeps the file's owner, group and mode.

The owner tests run as root and switch users with setpriv; they are skipped,
with the reason, where that is not possible."""

import os
import shutil
import subprocess
import unittest

from harness import INTRO, bin_path, crlf, expect_fatal, start_at_main_menu, wait_until
from harness import names
from schedule_support import ACTIONS, TODAY, entered, purged, sort, sorted_and_back, tempdir

ENTRY = b"0605 830pm130HBONEW ENTRY\r\n"
GONE = b"0601 9:00am045MAXGONE\r\n"   # before today: the purge drops it
LATE = b"0701 830pm130HBOLATE\r\n"
EARLY = b"0620 830pm130HBOEARLY\r\n"
TAIL = crlf([b"0801 830pm130HBOTAIL %04d" % n for n in range(1000)])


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
                        self.assertEqual(names(s.dir), ["REELREGS.SCR", "SCHEDULE.DAT"])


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
                self.assertEqual(names(work), ["REELREGS.SCR", "SCHEDULE.DAT"])
                self.assertEqual(names(store), ["sched.dat"])

    def test_a_dangling_link_stays_and_gets_its_file(self):
        store, work, real, link = self.linked(None)
        with start_at_main_menu(workdir=work, date=TODAY) as s:
            purged(s)
            # Nothing to purge: the link is not renamed away, no file is made.
            self.assertEqual(os.readlink(s.path("SCHEDULE.DAT")), link)
            self.assertEqual(names(work), ["REELREGS.SCR", "SCHEDULE.DAT"])
            self.assertEqual(names(store), [])
            entered(s)
        self.assertEqual(os.readlink(os.path.join(work, "SCHEDULE.DAT")), link)
        with open(real, "rb") as f:
            self.assertEqual(f.read(), ENTRY)

    def test_a_loop_of_links_is_a_path_error(self):
        for name, action in ACTIONS:
            with self.subTest(action=name):
                d = tempdir(self, "reel-sched-")
                os.symlink("LOOP.DAT", os.path.join(d, "SCHEDULE.DAT"))
                os.symlink("SCHEDULE.DAT", os.path.join(d, "LOOP.DAT"))
                with start_at_main_menu(workdir=d, date=TODAY) as s:
                    action(s)
                    expect_fatal(self, s, "Path not found")
                self.assertEqual(names(d), ["LOOP.DAT", "REELREGS.SCR", "SCHEDULE.DAT"])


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


if __name__ == "__main__":
    unittest.main()
