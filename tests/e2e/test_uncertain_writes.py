"""A write of the schedule whose sync or close fails (as a real disk reports
EIO or ENOSPC late) is undone before it is reported."""

import errno
import os
import unittest

from harness import add_entry, bin_path, expect_fatal, start_at_main_menu
from harness import names

LATE = b"0701 830pm130HBOLATE\r\n"
EARLY = b"0620 830pm130HBOEARLY\r\n"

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
                        self.assertEqual(names(s.dir),
                                         ["REELREGS.SCR"] + ([] if data is None else ["SCHEDULE.DAT"]))


if __name__ == "__main__":
    unittest.main()
