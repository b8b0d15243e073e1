"""The import's duplicate test keeps no line of the schedule: the schedule is
read once against the showings taken from the listings, so the import's
memory stays that of the listings however large the schedule. Run with its
data memory limited to the schedule's own size, it imports and still finds
the showing the schedule already has (a set of the schedule's lines takes
over one and a half times the file)."""

import os
import resource
import subprocess
import unittest

from harness import FAKETIME_LIB, bin_path
from interchange_support import NOW, ZONE, InterchangeTest, listings

LINES = 1_000_000


def sanitized(path):
    """AddressSanitizer's shadow memory alone is past any such limit."""
    with open(path, "rb") as f:
        return b"__asan_init" in f.read()


class ImportMemory(InterchangeTest):
    def test_an_import_into_a_large_schedule_needs_no_more_memory_than_the_file(self):
        for program in ("reelregs", "reelregs-interchange"):
            if os.path.exists(bin_path(program)) and sanitized(bin_path(program)):
                self.skipTest("a sanitizer build reserves more memory than the limit the test sets")
        already = b"1226 815pm145HBOCasablanca"
        schedule = b"".join(b"0101 800pm100MAXMOVIE %07d\r\n" % n for n in range(LINES)) + already + b"\r\n"
        self.put("SCHEDULE.DAT", schedule)
        self.put("listings.xml", listings([
            ("20261226201500 +0100", "20261226220000 +0100", "hbo.example.com", "Casablanca", "Movie"),
            ("20261227201500 +0100", "20261227220000 +0100", "hbo.example.com", "Vertigo", "Movie"),
        ]))
        limit = len(schedule)

        def limited():
            resource.setrlimit(resource.RLIMIT_DATA, (limit, limit))

        env = dict(os.environ)
        env.update({"TZ": ZONE, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "LD_PRELOAD": FAKETIME_LIB,
                    "FAKETIME": "@" + NOW, "FAKETIME_DONT_FAKE_MONOTONIC": "1", "FAKETIME_DONT_RESET": "1"})
        done = subprocess.run([bin_path("reelregs"), "import", "listings.xml"], cwd=self.dir, env=env,
                              preexec_fn=limited, capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, b"reelregs: listings.xml: 1 record added; skipped: 1 duplicate\n")
        self.assertEqual(self.read("SCHEDULE.DAT"), schedule + b"1227 815pm145HBOVertigo\r\n")


if __name__ == "__main__":
    unittest.main()
