"""Listings as grabbers and EPG services ship them, through the real packers
(gzip, xz, zip): packed files and pipes are unpacked as they are read, a
truncated archive or another binary start imports nothing; hostile listings
stay within a memory ceiling (setrlimit) and a watchdog; starts a line cannot
hold are skipped with the rule named; every channel clash comes in one
message, and --write-channels writes the file that settles them."""

import os
import resource
import subprocess
import threading
import unittest

from harness import bin_path, crlf
from interchange_support import InterchangeTest, faked_env, listings, run, sanitized_build

HBO = "hbo.example.com"
PROGRAMMES = [
    ("20261226201500 +0100", "20261226220000 +0100", HBO, "Casablanca", "Movie"),
    ("20261227201500 +0100", "20261227220000 +0100", HBO, "Vertigo", "Movie"),
]
LINES = [b"1226 815pm145HBOCasablanca", b"1227 815pm145HBOVertigo"]
# What every failed import says last, and leaves: the schedule as it was.
BEFORE = crlf([b"1224 815pm145HBOTom & Jerry"])


def packed(command, data):
    return subprocess.run(command, input=data, capture_output=True, check=True).stdout


class PackedListingsTest(InterchangeTest):
    def test_gzip_and_xz_are_read_by_their_first_bytes_and_a_cut_archive_imports_nothing(self):
        plain = listings(PROGRAMMES)
        gz = packed(["gzip", "-c"], plain)
        xz = packed(["xz", "-c"], plain)
        two_members = packed(["gzip", "-c"], plain[:200]) + packed(["gzip", "-c"], plain[200:])
        self.put("plain.xml", plain)
        zipped = self.path("listings.zip")
        subprocess.run(["zip", "-q", "-j", zipped, self.path("plain.xml")], check=True)
        with open(zipped, "rb") as f:
            zip_bytes = f.read()
        cases = [  # name, bytes, the message after "NAME: " (None: imported)
            ("epg.xml.gz", gz, None),
            ("epg.xml.xz", xz, None),
            ("named-plain.gz", plain, None),      # the first bytes decide, not the name
            ("no-suffix", xz, None),
            ("two-members.gz", two_members, None),  # as gunzip reads it
            ("cut.gz", gz[:len(gz) // 2], "a truncated gzip archive (it ends too soon)"),
            ("cut-trailer.gz", gz[:-4], "a truncated gzip archive (it ends too soon)"),
            ("cut.xz", xz[:len(xz) // 2], "a truncated xz archive (it ends too soon)"),
            ("cut-footer.xz", xz[:-12], "a truncated xz archive (it ends too soon)"),
            ("damaged.gz", gz[:20] + bytes(b ^ 0xFF for b in gz[20:40]) + gz[40:],
             "a damaged gzip archive"),
            ("epg.zip", zip_bytes, "not XMLTV listings (starts with 50 4b 03 04: packed by zip, "
                                   "which this program does not unpack)"),
            ("epg.bz2", packed(["bzip2", "-c"], plain) if os.path.exists("/usr/bin/bzip2") else
             b"BZh91AY&SY", "not XMLTV listings (starts with 42 5a 68 39: packed by bzip2"),
            ("binary", b"\x00\x01\x02\x03\x04", "not XMLTV listings (starts with 00 01 02 03)"),
        ]
        for name, data, error in cases:
            with self.subTest(name):
                self.put("SCHEDULE.DAT", BEFORE)
                self.put(name, data)
                r = run(["import", name], self.dir)
                if error is None:
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertEqual(r.stderr, b"reelregs: %s: 2 records added\n" % name.encode())
                    self.assertEqual(self.read("SCHEDULE.DAT"), BEFORE + crlf(LINES))
                else:
                    self.assertEqual(r.returncode, 2, r.stderr)
                    self.assertTrue(r.stderr.decode().startswith("reelregs: %s: %s" % (name, error)),
                                    r.stderr)
                    self.assertTrue(r.stderr.endswith(b"; nothing imported\n"), r.stderr)
                    self.assertEqual(self.read("SCHEDULE.DAT"), BEFORE)

    def test_packed_listings_from_a_pipe(self):
        for command in (["gzip", "-c"], ["xz", "-c"]):
            with self.subTest(command[0]):
                self.put("SCHEDULE.DAT", BEFORE)
                with subprocess.Popen(command + [], stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE) as packer:
                    feeder = threading.Thread(target=lambda: (packer.stdin.write(listings(PROGRAMMES)),
                                                              packer.stdin.close()))
                    feeder.start()
                    r = run(["import", "-"], self.dir, stdin=packer.stdout)
                    feeder.join()
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, b"reelregs: standard input: 2 records added\n")
                self.assertEqual(self.read("SCHEDULE.DAT"), BEFORE + crlf(LINES))

    def hostile(self, chunks, ceiling_mb=160, limit_s=120):
        """reelregs import - of the bytes `chunks` yields, fed through a pipe,
        under an address-space ceiling; the watchdog is the timeout."""
        if sanitized_build():
            self.skipTest("a sanitizer build reserves more memory than the ceiling")
        ceiling = ceiling_mb << 20

        def limited():
            resource.setrlimit(resource.RLIMIT_AS, (ceiling, ceiling))

        proc = subprocess.Popen([bin_path("reelregs"), "import", "-"], cwd=self.dir,
                                env=faked_env(), preexec_fn=limited, stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        said = []

        def feed():
            try:
                for chunk in chunks:
                    proc.stdin.write(chunk)
                proc.stdin.close()
            except BrokenPipeError:
                pass  # it stopped reading: what an early refusal does

        feeder = threading.Thread(target=feed)
        reader = threading.Thread(target=lambda: said.append(proc.stderr.read()))
        feeder.start()
        reader.start()
        try:
            # A program that neither ends nor reads fails the test here.
            proc.wait(timeout=limit_s)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            feeder.join()
            reader.join()
            proc.stderr.close()
            try:
                proc.stdin.close()
            except BrokenPipeError:
                pass
        return proc.returncode, said[0]

    def test_hostile_listings_stay_within_a_memory_ceiling(self):
        head = (b'<tv><programme start="20261226201500 +0100" stop="20261226220000 +0100" '
                b'channel="hbo.example.com">')
        tail = b"<category>Movie</category></programme></tv>\n"
        mib = b"x" * (1 << 20)

        def title_of(mb):  # a 1 GiB title, more than the ceiling
            yield head + b"<title>"
            for _ in range(mb):
                yield mib
            yield b"</title>" + tail

        def many_elements(n):  # 10 million titles in one programme
            yield head
            block = b"<title>Vertigo</title>" * 10000
            for _ in range(n // 10000):
                yield block
            yield tail

        def long_attribute(mb):  # a 64 MiB attribute value: one token
            yield b'<tv><programme start="'
            for _ in range(mb):
                yield b"1" * (1 << 20)
            yield b'"/></tv>\n'

        cases = [  # the input, the status, the message
            (title_of(1024), 0, b"reelregs: standard input: 1 record added\n"),
            (many_elements(10_000_000), 0, b"reelregs: standard input: 1 record added\n"),
            (long_attribute(64), 2, b"reelregs: standard input:1:5: a token longer than 1 MiB: "
                                    b"not XMLTV listings; nothing imported\n"),
        ]
        for n, (chunks, status, message) in enumerate(cases):
            with self.subTest(n):
                self.put("SCHEDULE.DAT", BEFORE)
                code, err = self.hostile(chunks)
                self.assertEqual(code, status, err)
                self.assertEqual(err, message)
                added = [b"1226 815pm145HBO" + (b"x" * 32 if n == 0 else b"Vertigo")]
                self.assertEqual(self.read("SCHEDULE.DAT"), BEFORE + (crlf(added) if status == 0 else b""))


class RecordLimitsTest(InterchangeTest):
    def test_starts_a_line_cannot_hold_are_skipped_with_the_rule_named(self):
        # Today is 24 December 2026 in Berlin; the clocks go back on 25
        # October 2026 and 31 October 2027.
        self.put("listings.xml", listings([
            ("20270706201500 +0200", "20270706220000 +0200", HBO, "Summer", "Movie"),
            ("20270623201500 +0200", "20270623220000 +0200", HBO, "June", "Movie"),
            ("20270101201500 +0100", "20270102061500 +0100", HBO, "Ten hours", "Movie"),
        ]))
        r = run(["import", "--to", "2027-12-31", "listings.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, b"reelregs: listings.xml: 1 record added; skipped: 1 more than "
                                   b"half a year away (a line keeps no year), 1 longer than 9:59\n")
        self.assertEqual(self.read("SCHEDULE.DAT"), crlf([b"0623 815pm145HBOJune"]))
        # The second pass of 2:00-3:00 on the night the clocks go back.
        self.put("autumn.xml", listings([
            ("20261025023000 +0200", "20261025040000 +0100", HBO, "First pass", "Movie"),
            ("20261025023000 +0100", "20261025040000 +0100", HBO, "Second pass", "Movie"),
        ]))
        r = run(["import", "--dry-run", "--from", "2026-10-01", "autumn.xml"], self.dir,
                env={"FAKETIME": "@2026-10-20 12:00:00"})
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"1025 230am230HBOFirst pass\n")
        self.assertIn(b"skipped: 1 in the repeated hour of a clock change\n", r.stderr)

    def test_every_clash_in_one_message_and_the_written_channels_settle_them(self):
        channels = [("bbc1.bbc.co.uk", "BBC One"), ("bbc2.bbc.co.uk", "BBC Two"),
                    ("bbc4.bbc.co.uk", "BBC Four"), ("itv1.itv.com", "ITV1"), ("itv2.itv.com", "ITV2"),
                    ("russia1.ru", "\u0420\u043e\u0441\u0441\u0438\u044f 1"), ("ert1.gr", "\u0395\u03a1\u03a41"),
                    ("film4.com", "Film4")]
        programmes = [("20261226201500 +0100", "20261226220000 +0100", cid, "Movie %d" % n, "Movie")
                      for n, (cid, _) in enumerate(channels)]
        self.put("SCHEDULE.DAT", BEFORE)
        self.put("uk.xml", listings(programmes, channels))
        r = run(["import", "uk.xml"], self.dir)
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertEqual(r.stderr.decode(),
                         'reelregs: uk.xml: 5 channels come out as the same channel: "bbc1.bbc.co.uk", '
                         '"bbc2.bbc.co.uk" and "bbc4.bbc.co.uk" as BBC; "itv1.itv.com" and '
                         '"itv2.itv.com" as ITV; name them with --rename ID=ABC or in a --channels '
                         "FILE (--write-channels FILE writes one to edit); nothing imported\n")
        self.assertEqual(self.read("SCHEDULE.DAT"), BEFORE)

        r = run(["import", "--rename", "itv2.itv.com=IT2", "--write-channels", "channels.txt",
                 "uk.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, b"reelregs: uk.xml: 8 channels written to channels.txt (read it "
                                   b"back with --channels channels.txt); nothing imported\n")
        self.assertEqual(self.read("SCHEDULE.DAT"), BEFORE)
        written = self.read("channels.txt").decode()
        self.assertEqual(written.splitlines()[1:], [
            "bbc1.bbc.co.uk BBC  # BBC One", "bbc2.bbc.co.uk BBT  # BBC Two",
            "bbc4.bbc.co.uk BBF  # BBC Four", "itv1.itv.com ITV  # ITV1", "itv2.itv.com IT2  # ITV2",
            "russia1.ru RUS  # \u0420\u043e\u0441\u0441\u0438\u044f 1", "ert1.gr ERT  # \u0395\u03a1\u03a41",
            "film4.com FIL  # Film4"])
        # One edit, one run.
        self.put("channels.txt", written.replace("bbc2.bbc.co.uk BBT", "bbc2.bbc.co.uk BB2").encode())
        r = run(["import", "--channels", "channels.txt", "uk.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, b"reelregs: uk.xml: 8 records added\n")
        names = [line[13:16] for line in self.read("SCHEDULE.DAT").split(b"\r\n")[1:-1]]
        self.assertEqual(names, [b"BBC", b"BB2", b"BBF", b"ITV", b"IT2", b"RUS", b"ERT", b"FIL"])

    def test_the_written_channels_never_take_the_place_of_the_schedule(self):
        self.put("SCHEDULE.DAT", BEFORE)
        self.put("uk.xml", listings(PROGRAMMES))
        os.symlink("SCHEDULE.DAT", self.path("LINK.DAT"))
        for args, name in [([], "SCHEDULE.DAT"), ([], "./SCHEDULE.DAT"), ([], "LINK.DAT"),
                           (["-f", "LINK.DAT"], "SCHEDULE.DAT")]:
            with self.subTest(args=args, name=name):
                r = run(["import", *args, "--write-channels", name, "uk.xml"], self.dir)
                self.assertEqual((r.returncode, r.stdout, r.stderr.decode()),
                                 (2, b"", "reelregs: %s: is the schedule file itself\n" % name))
                self.assertEqual(self.read("SCHEDULE.DAT"), BEFORE)

    def test_the_written_channels_keep_each_channel_on_its_line(self):
        # A display name may hold a line break, an id a blank: neither makes
        # a line of its own that --channels would read back.
        self.put("odd.xml", listings([], [("film4.com", "Film4&#10;film4.com EVL"),
                                          ("a b.example", "Spaced")]))
        r = run(["import", "--write-channels", "channels.txt", "odd.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.read("channels.txt").decode().splitlines()[1:], [
            "film4.com FIL  # Film4 film4.com EVL",
            "# a b.example SPA  # Spaced  (an id with a blank or a control character: not named here)"])
        r = run(["import", "--dry-run", "--channels", "channels.txt", "odd.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_entities_passed_over_are_named_in_a_warning_and_external_ones_never_opened(self):
        self.put("secret", b"SECRET")
        data = listings([("20261226201500 +0100", "20261226220000 +0100", HBO,
                          "Caf&eacute;&nbsp;&secret;", "Movie")])
        data = data.replace(b"<tv>", b'<!DOCTYPE tv SYSTEM "xmltv.dtd" [<!ENTITY secret SYSTEM "%s">]>\n<tv>'
                            % self.path("secret").encode(), 1)
        self.put("listings.xml", data)
        r = run(["import", "--dry-run", "listings.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"1226 815pm145HBOCaf\n")
        self.assertEqual(r.stderr.decode().splitlines()[0],
                         "reelregs: listings.xml: warning: 3 entities passed over, their text left out "
                         "(the parser reads no DTD and opens no external entity): &eacute; 1, &nbsp; 1, "
                         "&secret; (external, not opened) 1")
        # -q: no warning, the summary still.
        r = run(["import", "-q", "--dry-run", "listings.xml"], self.dir)
        self.assertEqual((r.returncode, r.stdout), (0, b"1226 815pm145HBOCaf\n"))
        self.assertEqual(r.stderr, b"reelregs: listings.xml: 1 record to add (dry run)\n")


if __name__ == "__main__":
    unittest.main()
