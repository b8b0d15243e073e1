"""The import's duplicate test keeps no line of the schedule: the schedule is
read once against the showings taken from the listings, so the import's
memory stays that of the listings however large the schedule. Run with its
data memory limited to the schedule's own size, it imports and still finds
the showing the schedule already has (a set of the schedule's lines takes
over one and a half times the file).

Nor does it keep the movies of the listings: past a few MiB they wait in a
temporary file, and a million movies through gzip import in a small part
of the memory their lines took in memory."""

import datetime
import hashlib
import os
import resource
import subprocess
import unittest

from harness import bin_path
from interchange_support import InterchangeTest, faked_env, listings, sanitized_build

LINES = 1_000_000


class ImportMemory(InterchangeTest):
    def test_an_import_into_a_large_schedule_needs_no_more_memory_than_the_file(self):
        if sanitized_build():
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

        done = subprocess.run([bin_path("reelregs"), "import", "listings.xml"], cwd=self.dir, env=faked_env(),
                              preexec_fn=limited, capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, b"reelregs: listings.xml: 1 record added; skipped: 1 duplicate\n")
        self.assertEqual(self.read("SCHEDULE.DAT"), schedule + b"1227 815pm145HBOVertigo\r\n")


MOVIES = 1_000_000
CHANNELS = 60


def write_many_movies(path):
    """MOVIES movies of ten minutes on CHANNELS channels, from the day after
    NOW on (about 116 days), each title its own, piped through gzip."""
    first = datetime.datetime(2026, 12, 25, tzinfo=datetime.timezone(datetime.timedelta(hours=1)))
    slots = -(-MOVIES // CHANNELS) + 1
    stamps = [(first + datetime.timedelta(minutes=10 * n)).strftime("%Y%m%d%H%M%S +0100")
              for n in range(slots)]
    with open(path, "wb") as out:
        gzip = subprocess.Popen(["gzip", "-1"], stdin=subprocess.PIPE, stdout=out)
        head = ['<?xml version="1.0" encoding="UTF-8"?>\n<tv>\n']
        head += [f'<channel id="c{c:02d}.example"><display-name>K{c:02d}</display-name></channel>\n'
                 for c in range(CHANNELS)]
        gzip.stdin.write("".join(head).encode())
        chunk = []
        for i in range(MOVIES):
            slot = i // CHANNELS
            chunk.append(f'<programme start="{stamps[slot]}" stop="{stamps[slot + 1]}" '
                         f'channel="c{i % CHANNELS:02d}.example"><title>Movie {i}</title>'
                         '<category>Movie</category></programme>\n')
            if len(chunk) == 20000:
                gzip.stdin.write("".join(chunk).encode())
                chunk = []
        gzip.stdin.write(("".join(chunk) + "</tv>\n").encode())
        gzip.stdin.close()
        if gzip.wait() != 0:
            raise RuntimeError("gzip failed")


class ManyMovies(InterchangeTest):
    """A million movies: 29 MB of lines, which the import kept in memory
    with their duplicate set (about 230 MB at its peak)."""

    # The address space the import may take, its libraries and stack
    # included: the old import needed 230 MB of it in use, this one runs in 100 MB.
    CEILING = 128 * 1024 * 1024

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if sanitized_build():
            raise unittest.SkipTest("a sanitizer build's memory is no measure of the import's")
        import tempfile
        cls.listings_dir = tempfile.mkdtemp(prefix="reel-many-")
        cls.listings = os.path.join(cls.listings_dir, "listings.xml.gz")
        write_many_movies(cls.listings)

    @classmethod
    def tearDownClass(cls):
        import shutil
        shutil.rmtree(cls.listings_dir, ignore_errors=True)
        super().tearDownClass()

    def import_limited(self, args, env, stdout=subprocess.DEVNULL):
        """Runs reelregs with the listings on standard input and its address
        space limited to CEILING: the status and standard error."""
        def limited():
            resource.setrlimit(resource.RLIMIT_AS, (self.CEILING, self.CEILING))

        with open(self.listings, "rb") as listings:
            done = subprocess.run([bin_path("reelregs")] + args, cwd=self.dir, env=env, stdin=listings,
                                  stdout=stdout, stderr=subprocess.PIPE, preexec_fn=limited, timeout=300)
        return done.returncode, done.stderr

    def test_a_million_movies_import_in_flat_memory(self):
        # The dry run first: the same lines, printed.
        with open(os.path.join(self.dir, "dry"), "wb") as dry:
            status, err = self.import_limited(["import", "--dry-run", "-"], faked_env(), dry)
        self.assertEqual((status, err), (0, b"reelregs: standard input: 1000000 records to add (dry run)\n"))

        status, err = self.import_limited(["import", "-"], faked_env())
        self.assertEqual((status, err), (0, b"reelregs: standard input: 1000000 records added\n"))
        schedule = self.read("SCHEDULE.DAT")
        self.assertEqual(schedule.count(b"\r\n"), MOVIES)
        self.assertTrue(schedule.startswith(b"12251200am010K00Movie 0\r\n12251200am010K01Movie 1\r\n"))
        self.assertTrue(schedule.endswith(b"K39Movie 999999\r\n"), schedule[-60:])
        self.assertEqual(hashlib.sha256(schedule.replace(b"\r\n", b"\n")).hexdigest(),
                         hashlib.sha256(self.read("dry")).hexdigest())

        # Again: every movie is scheduled, each dropped once (the schedule
        # read against the spooled records).
        status, err = self.import_limited(["import", "-"], faked_env())
        self.assertEqual((status, err), (0, b"reelregs: standard input: 0 records added; "
                                            b"skipped: 1000000 duplicates\n"))
        self.assertEqual(self.read("SCHEDULE.DAT"), schedule)

    def test_no_temporary_file_stops_the_import(self):
        missing = os.path.join(self.dir, "no-such-directory")
        status, err = self.import_limited(["import", "-"], faked_env({"TMPDIR": missing}))
        self.assertEqual(status, 2)
        self.assertEqual(err, f"reelregs: {missing}: No such file or directory (the temporary file for "
                              "the movies past the 8 MiB kept in memory; TMPDIR names its directory); "
                              "nothing imported\n".encode())
        self.assertFalse(os.path.exists(os.path.join(self.dir, "SCHEDULE.DAT")))


if __name__ == "__main__":
    unittest.main()
