"""A rewrite whose rename may not have reached the disk: the directory's sync
after the rename fails (a failing disk says EIO, a full one ENOSPC). Behind a
byte 26 in the middle of the schedule an entry goes in by such a rewrite; when
the sync fails, the old file is put back before the failure is reported, so
an entry reported as failed is not in the file and typing it again never
doubles it. The preloaded library makes the first sync of the schedule's
directory fail."""

import errno
import os
import shutil
import tempfile
import unittest

from harness import FAKETIME_LIB, add_entry, bin_path, crlf, expect_fatal, start_at_main_menu
from harness import names
from interchange_support import listings, run

SHIM = bin_path("libreel_fail_once.so")
# Readers stop at the byte 26; an entry goes before it, by a rewrite.
SCHEDULE = crlf([b"0620 830pm130HBOSTAYS"]) + b"\x1a" + b"the user's own notes\r\n"
CASES = [(errno.EIO, "Device I/O error", "Input/output error"),
         (errno.ENOSPC, "Disk full", "No space left on device")]


def failing_directory_sync(directory, err):
    return {"REEL_FAIL_CALL": "fsync", "REEL_FAIL_FILE": os.path.basename(directory),
            "REEL_FAIL_ERRNO": str(err)}


class UncertainRename(unittest.TestCase):
    def workdir(self):
        d = tempfile.mkdtemp(prefix="reel-rename-")
        self.addCleanup(shutil.rmtree, d, True)
        with open(os.path.join(d, "SCHEDULE.DAT"), "wb") as f:
            f.write(SCHEDULE)
        return d

    def assert_as_before(self, d, *others):
        with open(os.path.join(d, "SCHEDULE.DAT"), "rb") as f:
            self.assertEqual(f.read(), SCHEDULE)
        self.assertEqual(names(d), sorted(["SCHEDULE.DAT", *others]))

    def test_entry_reported_failed_is_not_in_the_file(self):
        for err, message, _ in CASES:
            with self.subTest(errno=errno.errorcode[err]):
                d = self.workdir()
                env = {"LD_PRELOAD": SHIM, **failing_directory_sync(d, err)}
                with start_at_main_menu(workdir=d, env=env) as s:
                    add_entry(s)
                    expect_fatal(self, s, message)
                self.assert_as_before(d, "REELREGS.SCR")

    def test_import_reported_failed_added_nothing(self):
        for err, _, text in CASES:
            with self.subTest(errno=errno.errorcode[err]):
                d = self.workdir()
                with open(os.path.join(d, "listings.xml"), "wb") as f:
                    f.write(listings([("20261226201500 +0100", "20261226220000 +0100", "hbo.example.com",
                                       "Casablanca", "Movie")]))
                env = {"LD_PRELOAD": FAKETIME_LIB + ":" + SHIM, **failing_directory_sync(d, err)}
                done = run(["import", "listings.xml"], d, env=env)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stderr.decode(), "reelregs: SCHEDULE.DAT: %s\n" % text)
                self.assert_as_before(d, "listings.xml")


if __name__ == "__main__":
    unittest.main()
