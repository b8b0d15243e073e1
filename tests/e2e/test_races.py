"""Writers and readers at the same moment, in bounded loops: the tools that
only read the schedule take no lock, so a purge may be between its renames
while they open it (the schedule then sits in OLD.DAT alone, whole, and they
read it there); an import appends at the end of the file as it is when the
lines are written, so lines another writer appended meanwhile (a shell's
`>>`, a script) stay. No timing is asserted: each loop runs a fixed number of
rounds and every round must come out right."""

import datetime
import os
import threading
import unittest

from harness import crlf
from interchange_support import InterchangeTest, listings, run

# Dated after the tools' fixed today (24 December 2026): a purge keeps them.
LINES = [b"12%02d%2d%02dpm130HBOMOVIE %04d" % (25 + n % 6, 1 + n % 12, n % 60, n) for n in range(300)]
READERS = [(["report", "-o", "out.txt"], "out.txt"),
           (["export", "--format", "xmltv", "-o", "out.xml"], "out.xml"),
           (["check"], None)]
ROUNDS = 120


class ReadersDuringAPurge(InterchangeTest):
    def purge_loop(self, stop, rounds):
        """The purge's file steps over and over, keeping every line: the
        schedule renamed to OLD.DAT, the new file written beside it and renamed
        into place, OLD.DAT deleted."""
        schedule, old = self.path("SCHEDULE.DAT"), self.path("OLD.DAT")
        data = crlf(LINES)
        while not stop.is_set():
            os.rename(schedule, old)
            with open(schedule + ".new", "wb") as f:
                f.write(data)
            os.rename(schedule + ".new", schedule)
            os.unlink(old)
            rounds[0] += 1

    def test_readers_read_the_whole_schedule_while_a_purge_loop_runs(self):
        self.put("SCHEDULE.DAT", crlf(LINES))
        expected = []
        for args, out in READERS:
            done = run(args, self.dir)
            self.assertEqual(done.returncode, 0, done.stderr)
            expected.append(self.read(out) if out else done.stdout)
        stop, rounds = threading.Event(), [0]
        purger = threading.Thread(target=self.purge_loop, args=(stop, rounds))
        purger.start()
        try:
            for n in range(ROUNDS):
                for (args, out), want in zip(READERS, expected):
                    done = run(args, self.dir)
                    with self.subTest(round=n, reader=args[0]):
                        self.assertEqual(done.returncode, 0, done.stderr)
                        self.assertEqual(self.read(out) if out else done.stdout, want)
        finally:
            stop.set()
            purger.join()
        self.assertGreater(rounds[0], 0)


class AppendersAppend(InterchangeTest):
    def test_an_import_keeps_the_lines_another_writer_appends_meanwhile(self):
        # A schedule large enough that the import's look for a byte 26 takes
        # a while; another writer appends all along.
        base = crlf(LINES * 200)
        self.put("SCHEDULE.DAT", base)
        stop, written = threading.Event(), []

        def other_writer():
            fd = os.open(self.path("SCHEDULE.DAT"), os.O_WRONLY | os.O_APPEND)
            try:
                while not stop.is_set():
                    line = b"0101 800pm100MAXOTHER %06d\r\n" % len(written)
                    os.write(fd, line)
                    written.append(line)
                    stop.wait(0.0002)
            finally:
                os.close(fd)

        writer = threading.Thread(target=other_writer)
        writer.start()
        imported = []
        try:
            for n in range(20):
                day = datetime.date(2026, 12, 25) + datetime.timedelta(days=n)
                self.put("listings.xml", listings([(day.strftime("%Y%m%d") + "201500 +0100",
                                                    day.strftime("%Y%m%d") + "220000 +0100",
                                                    "hbo.example.com", "Imported %02d" % n, "Movie")]))
                done = run(["import", "listings.xml"], self.dir)
                self.assertEqual(done.returncode, 0, done.stderr)
                imported.append(day.strftime("%m%d").encode() + b" 815pm145HBOImported %02d\r\n" % n)
        finally:
            stop.set()
            writer.join()
        data = self.read("SCHEDULE.DAT")
        self.assertTrue(data.startswith(base))
        lines = data[len(base):].splitlines(keepends=True)
        self.assertEqual(sorted(lines), sorted(written + imported))


if __name__ == "__main__":
    unittest.main()
