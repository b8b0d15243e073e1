"""reelregs import of listings as grabbers write them: the real-shaped files
of tests/fixtures/listings (numbered channels, ISO-8859-2, BST times,
programmes without a stop), each first read by XMLTV's own tv_validate_file;
channel renames; listings from a pipe; zone names and encodings it cannot
read; the schedule's own XMLTV export imported back."""

import os
import subprocess
import unittest

from harness import SOURCE_DIR, crlf
from interchange_support import InterchangeTest, run, tool

FIXTURES = os.path.join(SOURCE_DIR, "tests", "fixtures", "listings")

UK_RENAMES = ["--rename", "bbc1.bbc.co.uk=BB1", "--rename", "bbc2.bbc.co.uk=bb2"]
JUNE = ["--from", "2027-06-01", "--to", "2027-06-30"]
UK_LINES = [b"06121000pm200BB1The Remains of the Day", b"06121030pm145BB2Brief Encounter",
            b"0612 700pm205FILPaddington 2", b"0613 900pm200ITVLove Actually",
            b"06141200am200ITVThe Italian Job"]


def fixture(name):
    return os.path.join(FIXTURES, name)


class FixtureTest(InterchangeTest):
    # Each file, the options, the lines the import takes (Berlin time, on
    # 24 December 2026 at noon) and its summary's skipped part.
    CASES = [
        ("numbered-channels.xml", [],
         [b"1225 200am200KTVIt's a Wonderful Life", b"1225 300am230AMCDie Hard",
          b"1225 530am230AMCIndiana Jones and the Temple of", b"1226 100am200KXAMiracle on 34th Street",
          b"1225 800pm1503SADer kleine Lord", b"12251000pm20013TStirb langsam"],
         "skipped: 1 not a movie"),
        ("iso-8859-2.xml", [],
         [b"1224 810pm155M1 A Pal utcai fiuk", b"1225 730pm130DUNUvegtigris",
          b"1226 900pm230DUNKoszivu ember fiai"],
         "skipped: 2 not a movie"),
        ("bst-times.xml", UK_RENAMES + JUNE, UK_LINES, "skipped: 1 not a movie"),
        ("no-stop.xml", [],
         [b"1224 515pm250YLETuntematon sotilas", b"1224 600pm210MTVJoulupukki ja noitarumpu"],
         "skipped: 4 not a movie, 1 no playing time, 1 longer than 9:59"),
    ]

    def test_each_file_is_valid_xmltv_and_imports_as_grabbers_mean_it(self):
        for name, options, lines, skipped in self.CASES:
            with self.subTest(name):
                r = tool(["tv_validate_file", fixture(name)], self.dir)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                r = run(["import", "--dry-run"] + options + [fixture(name)], self.dir)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, b"".join(l + b"\n" for l in lines))
                self.assertIn("%d records to add (dry run); %s\n" % (len(lines), skipped),
                              r.stderr.decode())

    def test_without_a_stop_a_programme_lasts_as_tv_sort_fills_it_in(self):
        # tv_sort writes the stop of each programme as the next start on its
        # channel; the import takes the same playing times (the night's film
        # runs 13 hours by tv_sort's reckoning: longer than a record holds).
        r = tool(["tv_sort", "--output", self.path("sorted.xml"), fixture("no-stop.xml")], self.dir)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        ours = run(["import", "--dry-run", fixture("no-stop.xml")], self.dir)
        sorted_ = run(["import", "--dry-run", self.path("sorted.xml")], self.dir)
        self.assertEqual(sorted_.returncode, 0, sorted_.stderr)
        self.assertEqual(ours.stdout, sorted_.stdout)
        for r in (ours, sorted_):
            self.assertIn("1 no playing time, 1 longer than 9:59", r.stderr.decode())


class ChannelTest(InterchangeTest):
    def import_uk(self, *options):
        return run(["import", "--dry-run"] + JUNE + list(options) + [fixture("bst-times.xml")], self.dir)

    def test_a_clash_is_settled_by_renames_that_drop_no_channel(self):
        r = self.import_uk()
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn('channels come out as the same channel: "bbc1.bbc.co.uk" and "bbc2.bbc.co.uk" as BBC; '
                      "name them with --rename ID=ABC or in a --channels FILE", r.stderr.decode())
        self.put("channels.txt", b"# UK channels for the import\n\n"
                                 b"bbc1.bbc.co.uk   BB1\n"
                                 b"  bbc2.bbc.co.uk\tbb2\r\n"
                                 b"# film4.film4.com F4\n")
        cases = [  # the options, the lines taken
            (UK_RENAMES, UK_LINES),
            (["--channels", self.path("channels.txt")], UK_LINES),
            # One rename settles it; the other keeps its own name.
            (["--rename", "bbc2.bbc.co.uk=BB2"], [b"06121000pm200BBCThe Remains of the Day"] + UK_LINES[1:]),
            # --channel selects as well as names.
            (["--channel", "bbc1.bbc.co.uk=BB1", "--channel", "bbc2.bbc.co.uk=BB2"], UK_LINES[:2]),
            (["--channel", "film4.film4.com", "--rename", "film4.film4.com=F4"],
             [b"0612 700pm205F4 Paddington 2"]),
        ]
        for options, lines in cases:
            with self.subTest(options):
                r = self.import_uk(*options)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, b"".join(l + b"\n" for l in lines))

    def test_bad_renames_are_usage_errors(self):
        cases = [  # the channels file (or None), the options, the words of the message
            (None, ["--rename", "bbc1.bbc.co.uk"], "--rename bbc1.bbc.co.uk: ID=ABC"),
            (None, ["--rename", "=BB1"], "no channel id before '='"),
            (None, ["--rename", "bbc1.bbc.co.uk=ABCD"], "1 to 3 printable ASCII characters"),
            (b"bbc1.bbc.co.uk\n", ["--channels", "channels.txt"],
             "channels.txt:1: 'bbc1.bbc.co.uk' names no channel"),
            (b"# fine\nbbc1.bbc.co.uk BB1\nbbc2.bbc.co.uk FOUR\n", ["--channels", "channels.txt"],
             "channels.txt:3: the channel 'FOUR' is 1 to 3 printable ASCII characters"),
            (None, ["--channels", "missing.txt"], "missing.txt: No such file or directory"),
        ]
        for data, options, words in cases:
            with self.subTest(options):
                if data is not None:
                    self.put("channels.txt", data)
                r = self.import_uk(*options)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(words, r.stderr.decode())
                self.assertEqual(r.stdout, b"")


class PipeTest(InterchangeTest):
    def test_listings_from_a_pipe(self):
        from_file = run(["import", "--dry-run", fixture("numbered-channels.xml")], self.dir)
        with open(fixture("numbered-channels.xml"), "rb") as stdin:
            from_pipe = run(["import", "--dry-run", "-"], self.dir, stdin=stdin)
        self.assertEqual(from_pipe.returncode, 0, from_pipe.stderr)
        self.assertEqual(from_pipe.stdout, from_file.stdout)
        self.assertTrue(from_pipe.stderr.decode().startswith("reelregs: standard input: 6 records"))

        # Through a real pipe into the schedule.
        p = subprocess.Popen(["cat", fixture("numbered-channels.xml")], stdout=subprocess.PIPE)
        r = run(["import", "-"], self.dir, stdin=p.stdout)
        p.stdout.close()
        p.wait()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.read("SCHEDULE.DAT"), crlf(from_file.stdout.splitlines()))


class UnreadableTest(InterchangeTest):
    def test_unknown_zones_and_encodings_are_named(self):
        channel = '<channel id="c.example"><display-name>HBO</display-name></channel>'
        programme = ('<programme start="%s" stop="%s" channel="c.example"><title>T</title>'
                     "<category>Movie</category></programme>")
        self.put("zones.xml", ("<tv>" + channel +
                               programme % ("20261226200000 CEST", "20261226210000 CEST") +
                               programme % ("20261226200000 XYZT", "20261226210000 XYZT") +
                               programme % ("20261227200000 XYZT", "20261227210000 XYZT") +
                               "</tv>").encode())
        r = run(["import", "--dry-run", "zones.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"1226 700pm100HBOT\n")
        self.assertEqual(r.stderr.decode(),
                         "reelregs: zones.xml: 1 record to add (dry run); skipped: 2 unknown zone XYZT\n")

        for encoding in ["Shift_JIS", "EBCDIC-US", "UTF-7"]:
            with self.subTest(encoding):
                self.put("enc.xml", ('<?xml version="1.0" encoding="%s"?>\n<tv/>\n' % encoding).encode())
                r = run(["import", "enc.xml"], self.dir)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertEqual(r.stderr.decode(),
                                 "reelregs: enc.xml:1:31: unsupported encoding %s; nothing imported\n"
                                 % encoding)
                self.assertFalse(os.path.exists(self.path("SCHEDULE.DAT")))

    def test_a_category_word_of_ones_own(self):
        self.put("l.xml", b'<tv><channel id="c.example"><display-name>HBO</display-name></channel>'
                          b'<programme start="20261226200000 +0100" stop="20261226210000 +0100" '
                          b'channel="c.example"><title>T</title><category>Western</category></programme></tv>')
        self.assertEqual(run(["import", "--dry-run", "l.xml"], self.dir).stdout, b"")
        r = run(["import", "--dry-run", "--category", "western", "--category", "Krimi", "l.xml"], self.dir)
        self.assertEqual(r.stdout, b"1226 800pm100HBOT\n")


class RoundTripTest(InterchangeTest):
    def test_the_schedules_own_export_imports_back_as_duplicates(self):
        # Titles whose cut to 32 characters ends in a blank or a no-break
        # space, and titles padded with Unicode spaces.
        titles = ["Indiana Jones and the Temple of Doom", "Indiana Jones and the Temple of\u00a0Doom",
                  "\u2003Die Hard\u00a0", "Harry Potter and the Philosopher's Stone"]
        body = "".join(
            '<programme start="202612%02d200000 +0100" stop="202612%02d220000 +0100" channel="c.example">'
            "<title>%s</title><category>Movie</category></programme>" % (25 + i, 25 + i, t)
            for i, t in enumerate(titles))
        self.put("l.xml", ('<tv><channel id="c.example"><display-name>HBO</display-name></channel>'
                           + body + "</tv>").encode())
        r = run(["import", "l.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        for line in self.read("SCHEDULE.DAT").split(b"\r\n")[:-1]:
            self.assertFalse(line.endswith(b" "), line)
        self.assertEqual(run(["export", "--format", "xmltv", "-o", "back.xml"], self.dir).returncode, 0)
        before = self.read("SCHEDULE.DAT")
        r = run(["import", "back.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("0 records added; skipped: 4 duplicate", r.stderr.decode())
        self.assertEqual(self.read("SCHEDULE.DAT"), before)
        r = run(["clashes"], self.dir)
        self.assertEqual(r.returncode, 0, r.stdout)


if __name__ == "__main__":
    unittest.main()
