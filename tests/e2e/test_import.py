"""reelregs import of XMLTV listings: the round trip from an XMLTV export,
duplicates, dry runs, malformed listings, the full-screen program's lock and
a kill in the middle of an import."""

import datetime
import os
import signal
import subprocess
import time
import unittest

from harness import FAKETIME_LIB, Session, bin_path, crlf, wait_for_the_lock
from interchange_support import NOW, ZONE, InterchangeTest, faked_env, listings, run
from harness import names


class ImportTest(InterchangeTest):
    def test_xmltv_export_imported_into_an_empty_schedule_gives_the_lines_back(self):
        inside = [b"1224 800pm145HBOTom, Jerry; and \\ back", b"12241130pm130HBOAcross midnight",
                  b"12311130pm200ABCNew Year & <party>", b"12251200pm130SHONoon movie",
                  b"12261200am045MAXMidnight movie", b"0328 130am200HBODST spring",
                  b"0101 115am9594  Into the new year", b"0522 700pm030C7 Late May",
                  b"1224 800pm145HBOTom, Jerry; and \\ back, again"]
        outside = [b"1224 930am100HBOEnded this morning", b"1025 130am200HBOLast October",
                   b"0601 800pm100HBOBeyond 150 days"]
        lines = inside[:3] + outside[:1] + inside[3:6] + outside[1:] + inside[6:]
        self.put("SCHEDULE.DAT", crlf(lines))
        r = run(["export", "--format", "xmltv", "-o", "listings.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)

        target = self.path("empty")
        os.mkdir(target)
        r = run(["import", "-f", os.path.join(target, "SCHEDULE.DAT"), self.path("listings.xml")],
                self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        # The XMLTV export is in time order, as tv_sort writes it.
        in_time_order = [inside[0], inside[8], inside[1], inside[3], inside[4], inside[2],
                         inside[6], inside[5], inside[7]]
        with open(os.path.join(target, "SCHEDULE.DAT"), "rb") as f:
            self.assertEqual(f.read(), crlf(in_time_order))
        summary = r.stderr.decode()
        self.assertIn("%d records added" % len(inside), summary)
        self.assertIn("1 already ended", summary)
        self.assertIn("2 outside the dates", summary)

    def test_import_skips_what_the_schedule_has_and_dry_run_writes_nothing(self):
        self.put("listings.xml", listings([
            ("20261224201500 +0100", "20261224220000 +0100", "hbo.example.com", "Tom &amp; Jerry", "Movie"),
            ("20261225203000 +0100", "20261225220000 +0100", "hbo.example.com", "News", "News"),
            ("20261226120000 +0100", "20261226133000 +0100", "hbo.example.com", "  Am\u00e9lie  ", "Film"),
        ]))
        self.put("SCHEDULE.DAT", crlf([b"1224 815pm145HBOTom & Jerry"]))
        r = run(["import", "--dry-run", "listings.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"12261200pm130HBOAmelie\n")
        self.assertEqual(self.read("SCHEDULE.DAT"), crlf([b"1224 815pm145HBOTom & Jerry"]))

        r = run(["import", "listings.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr.decode(),
                         "reelregs: listings.xml: 1 record added; skipped: 1 not a movie, 1 duplicate\n")
        expected = crlf([b"1224 815pm145HBOTom & Jerry", b"12261200pm130HBOAmelie"])
        self.assertEqual(self.read("SCHEDULE.DAT"), expected)
        r = run(["import", "--all", "listings.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("1 record added; skipped: 2 duplicate", r.stderr.decode())
        self.assertEqual(self.read("SCHEDULE.DAT"), expected + crlf([b"1225 830pm130HBONews"]))

    def test_the_channel_option_takes_one_value_before_the_listings_file(self):
        self.put("listings.xml", listings([
            ("20261226201500 +0100", "20261226220000 +0100", "hbo.example.com", "Casablanca", "Movie"),
            ("20261227201500 +0100", "20261227220000 +0100", "arte.example.com", "Amelie", "Film"),
        ], channels=(("hbo.example.com", "HBO"), ("arte.example.com", "arte"))))
        cases = [  # the options, the lines printed
            (["--channel", "arte.example.com=A7"], b"1227 815pm145A7 Amelie\n"),
            (["--channel=arte.example.com=A7"], b"1227 815pm145A7 Amelie\n"),
            (["--channel", "hbo.example.com", "--channel", "arte.example.com"],
             b"1226 815pm145HBOCasablanca\n1227 815pm145ARTAmelie\n"),
        ]
        for options, lines in cases:
            with self.subTest(options):
                r = run(["import", "--dry-run"] + options + ["listings.xml"], self.dir)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, lines)

    def test_the_title_option_matches_accented_letters_in_any_case(self):
        self.put("listings.xml", listings([
            ("20261226201500 +0100", "20261226220000 +0100", "hbo.example.com", "Am\u00e9lie", "Movie"),
            ("20261227201500 +0100", "20261227220000 +0100", "hbo.example.com", "\u00c9COLE", "Movie"),
            ("20261228201500 +0100", "20261228220000 +0100", "hbo.example.com", "\u6620\u753b 2", "Movie"),
        ]))
        cases = [  # --title TEXT, the lines printed
            ("ame", b"1226 815pm145HBOAmelie\n"),
            ("AM\u00c9", b"1226 815pm145HBOAmelie\n"),
            ("\u00e9cole", b"1227 815pm145HBOECOLE\n"),
            ("\u6620\u753b", b"1228 815pm145HBO?? 2\n"),
        ]
        for text, lines in cases:
            with self.subTest(text):
                r = run(["import", "--dry-run", "--title", text, "listings.xml"], self.dir)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, lines)

    def test_a_watch_list_takes_every_showing_of_its_titles_as_title_would(self):
        self.put("listings.xml", listings([
            ("20261226201500 +0100", "20261226220000 +0100", "hbo.example.com", "Am\u00e9lie", "Movie"),
            ("20261227201500 +0100", "20261227220000 +0100", "hbo.example.com", "Casablanca", "Movie"),
            ("20261228201500 +0100", "20261228220000 +0100", "hbo.example.com", "AMELIE", "Movie"),
            ("20261229201500 +0100", "20261229220000 +0100", "hbo.example.com", "Vertigo", "Movie"),
        ]))
        # UTF-8 with CR LF, a blank line, blanks and a tab around a title.
        self.put("watch.txt", "am\u00e9lie\r\n\r\n \tcasa\t \r\n".encode())
        r = run(["import", "--dry-run", "--titles", "watch.txt", "listings.xml"], self.dir)
        self.assertEqual((r.returncode, r.stdout),
                         (0, b"1226 815pm145HBOAmelie\n1227 815pm145HBOCasablanca\n1228 815pm145HBOAMELIE\n"),
                         r.stderr)
        self.assertIn(b"1 title not matching", r.stderr)
        # --title adds one more.
        r = run(["import", "--dry-run", "--titles", "watch.txt", "--title", "vert", "listings.xml"], self.dir)
        self.assertEqual(r.stdout.count(b"\n"), 4, r.stderr)
        self.put("empty.txt", b"\r\n  \r\n")
        for args, err in [(["--titles", "empty.txt"], "reelregs: empty.txt: no title in it (one title a line)\n"),
                          (["--titles", "missing.txt"], "reelregs: missing.txt: No such file or directory\n")]:
            with self.subTest(args):
                r = run(["import", *args, "listings.xml"], self.dir)
                self.assertEqual((r.returncode, r.stderr.decode()), (2, err))
        self.assertFalse(os.path.exists(self.path("SCHEDULE.DAT")))

    def test_the_summary_counts_each_reason_in_its_own_number(self):
        max_ = ("max.example.com", "MAX")
        self.put("listings.xml", listings([
            ("20261226201500 +0100", "20261226220000 +0100", "hbo.example.com", "Casablanca", "Movie"),
            ("20261226201500 +0100", "20261226220000 +0100", "max.example.com", "Vertigo", "Movie"),
            ("20261227201500 +0100", "20261227220000 +0100", "max.example.com", "Vertigo", "Movie"),
            ("20261227201500 +0100", "20261227220000 +0100", "hbo.example.com", "Vertigo", "Movie"),
            ("20261228201500 +0100", "20261228220000 +0100", "hbo.example.com", "Metropolis", "Movie"),
            ("20261229201500 +0100", "20261229220000 +0100", "hbo.example.com", "Casablanca", "Movie"),
        ], [("hbo.example.com", "HBO"), max_]))
        self.put("watch.txt", b"Casablanca\nVertigo\n")
        for extra, skipped in [
            (["--title", "Vertigo"], "3 titles not matching"),
            (["--titles", "watch.txt"], "1 title not matching"),
            (["--channel", "hbo.example.com", "--title", "Casablanca"],
             "2 other channels, 2 titles not matching"),
            (["--channel", "max.example.com"], "4 other channels"),
            (["--channel", "hbo.example.com", "--titles", "watch.txt"],
             "2 other channels, 1 title not matching"),
        ]:
            with self.subTest(extra=extra):
                r = run(["import", "--dry-run", *extra, "listings.xml"], self.dir)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertTrue(r.stderr.decode().endswith("; skipped: %s\n" % skipped), r.stderr)

    def test_malformed_or_clashing_listings_write_nothing(self):
        self.put("SCHEDULE.DAT", crlf([b"1224 815pm145HBOTom & Jerry"]))
        good = ('<programme start="20261224201500 +0100" stop="20261224220000 +0100" '
                'channel="a.example"><title>A</title><category>Movie</category></programme>\n')
        cases = [
            (b'<?xml version="1.0"?>\n<tv>\n' + good.encode() + b"<programme start=\"x\">\n</tv>\n",
             "bad.xml:5:3: not well-formed XML: mismatched tag"),
            (b"<tv>\n" + good.encode() + good.encode()[:40], "bad.xml:3:"),
            (b"<listings/>\n", "bad.xml:1:1: not an XMLTV file"),
            (b"<tv><channel id=\"a.example\"><display-name>Das Erste</display-name></channel>"
             b"<channel id=\"b.example\"><display-name>Das Vierte</display-name></channel>\n" +
             good.encode() + good.replace("a.example", "b.example").encode() + b"</tv>\n",
             '"a.example" and "b.example" as DAS'),
        ]
        for data, words in cases:
            self.put("bad.xml", data)
            r = run(["import", "bad.xml"], self.dir)
            self.assertEqual(r.returncode, 2, r.stderr)
            self.assertIn(words, r.stderr.decode())
            self.assertIn("nothing imported", r.stderr.decode())
            self.assertEqual(r.stdout, b"")
            self.assertEqual(self.read("SCHEDULE.DAT"), crlf([b"1224 815pm145HBOTom & Jerry"]))
        r = run(["import", "missing.xml"], self.dir)
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stderr, b"reelregs: missing.xml: No such file or directory\n")

    def test_import_while_the_full_screen_program_runs_changes_nothing(self):
        before = crlf([b"1224 815pm145HBOTom & Jerry"])
        self.put("listings.xml", listings([
            ("20261226120000 +0100", "20261226133000 +0100", "hbo.example.com", "New", "Movie")]))
        with Session(files={"SCHEDULE.DAT": before}, workdir=self.dir) as s:
            s.wait_text("Press <ANY KEY> to continue...")
            r = run(["import", "listings.xml"], self.dir)
            self.assertEqual(r.returncode, 2, r.stderr)
            self.assertIn("in use", r.stderr.decode())
            self.assertIn(str(s.proc.pid), r.stderr.decode())
            self.assertEqual(self.read("SCHEDULE.DAT"), before)

    def test_an_import_waiting_for_its_listings_holds_no_lock(self):
        # The first import reads its listings from a FIFO before it locks the
        # schedule: while it waits for them, a second import adds the same
        # showing, and the first then finds it there.
        self.put("listings.xml", listings([
            ("20261226120000 +0100", "20261226133000 +0100", "hbo.example.com", "New", "Movie")]))
        os.mkfifo(self.path("feed.xml"))
        first = subprocess.Popen([bin_path("reelregs"), "import", "feed.xml"], cwd=self.dir,
                                 stderr=subprocess.PIPE, env=faked_env())
        try:
            # Opening the FIFO for writing waits until the first import has
            # it open for reading.
            with open(self.path("feed.xml"), "wb") as feed:
                r = run(["import", "listings.xml"], self.dir)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, b"reelregs: listings.xml: 1 record added\n")
                feed.write(self.read("listings.xml"))
            _, err = first.communicate(timeout=30)
        finally:
            if first.poll() is None:
                first.kill()
                first.wait()
        self.assertEqual(first.returncode, 0, err)
        self.assertEqual(err, b"reelregs: feed.xml: 0 records added; skipped: 1 duplicate\n")
        self.assertEqual(self.read("SCHEDULE.DAT"), crlf([b"12261200pm130HBONew"]))

    def test_a_signal_in_the_middle_of_the_append_leaves_whole_lines(self):
        # The shim sends the signal when half of the first long write to a
        # file of the directory is done, as the system stops a long write
        # between two pages: an ending signal waits until the append is
        # whole, and SIGKILL does not reach the process that writes it.
        channels = [("c%d.example" % n, "C%d" % n) for n in range(4)]
        start = datetime.datetime(2026, 12, 25, 0, 0, tzinfo=datetime.timezone.utc)
        programmes = []
        for i in range(2000):
            t = start + datetime.timedelta(minutes=i // 4 * 5)
            programmes.append((t.strftime("%Y%m%d%H%M%S +0000"),
                               (t + datetime.timedelta(minutes=90)).strftime("%Y%m%d%H%M%S +0000"),
                               channels[i % 4][0], "Movie %d" % i, "Movie"))
        self.put("listings.xml", listings(programmes, channels))
        r = run(["import", "--dry-run", "listings.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        everything = [l.encode() for l in r.stdout.decode().splitlines()]
        self.assertEqual(len(everything), 2000)
        before = crlf([b"1224 815pm145HBOTom & Jerry"])
        shim = {"LD_PRELOAD": FAKETIME_LIB + ":" + bin_path("libreel_signal_in_write.so"),
                "REEL_SIGNAL_DIR": self.dir, "REEL_SIGNAL_AT": "4096"}
        for sig, after in [(signal.SIGTERM, before + crlf(everything)),
                           (signal.SIGHUP, before + crlf(everything)),
                           (signal.SIGINT, before + crlf(everything)),
                           (signal.SIGKILL, before + crlf(everything))]:
            with self.subTest(signal=sig.name):
                self.put("SCHEDULE.DAT", before)
                shim["REEL_SIGNAL"] = str(int(sig))
                r = run(["import", "listings.xml"], self.dir, env=shim)
                self.assertEqual(r.returncode, -sig, r.stderr)
                wait_for_the_lock(self.dir)
                self.assertEqual(self.read("SCHEDULE.DAT"), after)
                self.assertEqual(names(self.dir), ["SCHEDULE.DAT", "listings.xml"])
                r = run(["import", "listings.xml"], self.dir)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(self.read("SCHEDULE.DAT"), before + crlf(everything))

    def test_a_killed_import_leaves_whole_lines_and_a_second_run_adds_the_rest(self):
        # 40,000 movies on 40 channels, one every three minutes on each.
        channels = [("c%02d.example" % n, "C%02d" % n) for n in range(40)]
        programmes = []
        start = datetime.datetime(2026, 12, 25, 0, 0, tzinfo=datetime.timezone.utc)
        for i in range(40000):
            t = start + datetime.timedelta(minutes=i // 40 * 3)
            programmes.append((t.strftime("%Y%m%d%H%M%S +0000"),
                               (t + datetime.timedelta(minutes=90)).strftime("%Y%m%d%H%M%S +0000"),
                               channels[i % 40][0], "Movie %d" % i, "Movie"))
        self.put("listings.xml", listings(programmes, channels))
        began = time.monotonic()
        r = run(["import", "--dry-run", "listings.xml"], self.dir)
        took = time.monotonic() - began
        self.assertEqual(r.returncode, 0, r.stderr)
        everything = [l.encode() for l in r.stdout.decode().splitlines()]
        self.assertEqual(len(everything), 40000)
        wanted = set(everything)

        full = dict(os.environ)
        full.update({"TZ": ZONE, "LD_PRELOAD": FAKETIME_LIB, "FAKETIME": "@" + NOW,
                     "FAKETIME_DONT_FAKE_MONOTONIC": "1", "FAKETIME_DONT_RESET": "1"})
        # Kills spread over the time a whole run takes: some before the
        # append, some during or after it.
        for fraction, sig in [(0.0, signal.SIGKILL), (0.5, signal.SIGKILL), (0.8, signal.SIGTERM),
                              (0.9, signal.SIGKILL), (1.0, signal.SIGTERM), (1.1, signal.SIGKILL)]:
            delay = fraction * took
            if os.path.exists(self.path("SCHEDULE.DAT")):
                os.unlink(self.path("SCHEDULE.DAT"))
            p = subprocess.Popen([bin_path("reelregs"), "import", "listings.xml"], cwd=self.dir,
                                 env=full, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(delay)
            p.send_signal(sig)
            p.wait()
            # An append under way is finished by its own process first.
            wait_for_the_lock(self.dir)
            data = self.read("SCHEDULE.DAT") if os.path.exists(self.path("SCHEDULE.DAT")) else b""
            self.assertTrue(data == b"" or data.endswith(b"\r\n"), (delay, sig, data[-60:]))
            got = data.split(b"\r\n")[:-1]
            self.assertTrue(set(got) <= wanted, (delay, sig))
            r = run(["import", "listings.xml"], self.dir)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(self.read("SCHEDULE.DAT"), crlf(everything), (delay, sig))


if __name__ == "__main__":
    unittest.main()
