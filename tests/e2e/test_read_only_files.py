"""A file without any write bit (0444) is read-only for every user, root
too: each writer refuses it with the message it gives anyone the system
refuses ("Permission denied"; reelcmd's "Path/File access error"), and the
file keeps its bytes. Run as root, this is the program's own refusal; run as
another user, the system's."""

import os
import shutil
import tempfile
import unittest

from harness import add_entry, crlf, expect_fatal, names, run_interpreter, start_at_main_menu
from interchange_support import listings, run

# Two showings of one movie, another movie: plan --apply would remove one.
SCHEDULE = crlf([b"1226 800pm130HBOCasablanca", b"1227 800pm130HBOCasablanca",
                 b"1228 800pm130HBOVertigo"])
LISTINGS = listings([("20261229201500 +0100", "20261229220000 +0100", "hbo.example.com",
                      "Rear Window", "Movie")])


class ReadOnlyFiles(unittest.TestCase):
    def workdir(self):
        d = tempfile.mkdtemp(prefix="reel-read-only-")
        self.addCleanup(shutil.rmtree, d, True)
        return d

    def read_only(self, d, name, data):
        path = os.path.join(d, name)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, 0o444)
        return path

    def test_every_writer_refuses_a_file_nobody_may_write(self):
        cases = [
            # (writer, the file it writes, the run, the message on stderr)
            ("plan --apply", "SCHEDULE.DAT", lambda d: run(["plan", "--apply"], d),
             b"reelregs: SCHEDULE.DAT: Permission denied"),
            ("report -o", "out.txt", lambda d: run(["report", "-o", "out.txt"], d),
             b"reelregs: out.txt: Permission denied"),
            ("import", "SCHEDULE.DAT", lambda d: run(["import", "listings.xml"], d),
             b"reelregs: SCHEDULE.DAT: Permission denied"),
            ("reelcmd SORT over its input", "SCHEDULE.DAT",
             lambda d: run_interpreter("SORT <SCHEDULE.DAT >SCHEDULE.DAT", d),
             b"Path/File access error - SCHEDULE.DAT"),
            ("reelcmd >>", "out.txt", lambda d: run_interpreter("TYPE SCHEDULE.DAT >>out.txt", d),
             b"Path/File access error - out.txt"),
        ]
        for writer, name, action, message in cases:
            with self.subTest(writer=writer):
                d = self.workdir()
                with open(os.path.join(d, "listings.xml"), "wb") as f:
                    f.write(LISTINGS)
                if name != "SCHEDULE.DAT":
                    with open(os.path.join(d, "SCHEDULE.DAT"), "wb") as f:
                        f.write(SCHEDULE)
                path = self.read_only(d, name, SCHEDULE)
                done = action(d)
                self.assertNotEqual(done.returncode, 0, done.stderr)
                self.assertIn(message, done.stderr)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), SCHEDULE)
                self.assertEqual(os.stat(path).st_mode & 0o7777, 0o444)
                self.assertEqual(names(d), ["SCHEDULE.DAT", "listings.xml"] +
                                 (["out.txt"] if name == "out.txt" else []))

    def test_the_entry_form_ends_with_the_fatal_report(self):
        d = self.workdir()
        path = self.read_only(d, "SCHEDULE.DAT", SCHEDULE)
        with start_at_main_menu(workdir=d) as s:
            add_entry(s)
            expect_fatal(self, s, "Path/File access error")
        with open(path, "rb") as f:
            self.assertEqual(f.read(), SCHEDULE)


if __name__ == "__main__":
    unittest.main()
