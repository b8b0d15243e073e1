"""reelregs week through the real binary: golden pictures of a small week
(a crowded evening over two recorders, a showing across midnight, a crowded
hour across the night the clocks go back, a title that does not fit, one
outside ASCII)
at 80 and 132 columns, plain and in colour on a real pseudo-terminal, in UTF-8
and in the C locale; the SVG image rendered by rsvg-convert; the empty week
and the usage errors.

The golden pictures are in tests/golden/week_NAME.txt, the escape byte
written as \\e; REEL_UPDATE_GOLDEN=1 takes them afresh."""

import fcntl
import os
import pty
import re
import shutil
import struct
import subprocess
import tempfile
import termios
import unittest
import xml.etree.ElementTree as ET

from harness import FAKETIME_LIB, SOURCE_DIR, bin_path, crlf

# Thursday 22 to Wednesday 28 October 2026 in Berlin, where the clocks go back
# from 3:00 to 2:00 in the night to Sunday 25 October.
WEEK = [
    b"1022 800pm200HBONight Harbor",
    b"1022 830pm130MAXThe Long Road",
    b"1022 900pm100SHOLucky Thirteen",
    b"1022 915pm045CBSCasablanca",
    b"10231130pm200TMCMidnight Express",
    b"1025 130am215AMCFall Back Feature",
    b"1025 100am200HBONight Owl",
    b"1025 200am100SHOTwice Two",
    b"1026 700pm030ABCThe Extraordinarily Long Title of a Very Short Film",
    b"1026 730pm015NBCNewsreel",
    b"1027 900pm100HBONight Harbor",
    b"1027 930pm100SHOLucky Thirteen",
    b"1028 800pm200TMCAm\x82lie",
]
TITLES = ["Night Harbor", "The Long Road", "Lucky Thirteen", "Casablanca", "Midnight Express",
          "Fall Back Feature", "Night Owl", "Twice Two", "The Extraordinarily Long Title of a Very Short Film", "Newsreel",
          "Am\u00e9lie"]
WEEK_ARGS = ["--from", "2026-10-22", "--tuners", "2"]
GOLDEN = os.path.join(SOURCE_DIR, "tests", "golden")


def environment(locale, extra=None):
    env = {k: v for k, v in os.environ.items() if k not in ("COLUMNS", "NO_COLOR", "LANG", "LC_CTYPE")}
    env.update({"TZ": "Europe/Berlin", "LC_ALL": locale, "LD_PRELOAD": FAKETIME_LIB,
                "FAKETIME": "@2026-10-21 10:00:00", "FAKETIME_DONT_FAKE_MONOTONIC": "1",
                "FAKETIME_DONT_RESET": "1", "TERM": "xterm"})
    env.update(extra or {})
    return env


def run(args, directory, locale="C.UTF-8", env=None):
    """reelregs week with stdout a pipe: (status, stdout bytes, stderr text)."""
    p = subprocess.run([bin_path("reelregs"), "week", *args], cwd=directory,
                       env=environment(locale, env), capture_output=True,
                       stdin=subprocess.DEVNULL, timeout=120)
    return p.returncode, p.stdout, p.stderr.decode()


def run_on_terminal(args, directory, columns, locale="C.UTF-8", env=None):
    """reelregs week with stdout a pseudo-terminal of `columns` columns:
    (status, what reached the terminal)."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, columns, 0, 0))
    attrs = termios.tcgetattr(slave)
    attrs[1] &= ~termios.OPOST  # the bytes as written, LF not made CR LF
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    p = subprocess.Popen([bin_path("reelregs"), "week", *args], cwd=directory,
                         env=environment(locale, env), stdin=subprocess.DEVNULL, stdout=slave,
                         stderr=subprocess.PIPE)
    os.close(slave)
    got = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the last writer has gone
            break
        if not chunk:
            break
        got += chunk
    os.close(master)
    p.stderr.read()
    p.stderr.close()
    return p.wait(timeout=120), got


def golden(test, name, got):
    path = os.path.join(GOLDEN, "week_%s.txt" % name)
    shown = got.decode("utf-8", "backslashreplace").replace("\x1b", "\\e")
    if os.environ.get("REEL_UPDATE_GOLDEN"):
        with open(path, "w", encoding="utf-8") as f:
            f.write(shown)
    with open(path, encoding="utf-8") as f:
        test.assertEqual(shown, f.read(), "the picture differs from %s" % path)


class WeekCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="reel-week-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        with open(os.path.join(self.dir, "SCHEDULE.DAT"), "wb") as f:
            f.write(crlf(WEEK))


class TextPictures(WeekCase):
    # name, locale, extra arguments, environment; on a pipe (plain, COLUMNS
    # or 80 wide) or on a terminal of that many columns.
    CASES = [
        ("utf8_80", "C.UTF-8", ["--hours", "18-03"], {}, None),
        ("utf8_132_default_hours", "C.UTF-8", [], {"COLUMNS": "132"}, None),
        ("c_80_plan", "C", ["--hours", "18-03", "--plan"], {}, None),
        ("c_132", "C", ["--hours", "18-03"], {"COLUMNS": "132"}, None),
        ("utf8_132_colour_plan", "C.UTF-8", ["--hours", "18-03", "--plan"], {}, 132),
        ("utf8_80_colour", "C.UTF-8", ["--hours", "18-03"], {}, 80),
        ("c_80_colour_plan", "C", ["--hours", "18-03", "--plan"], {}, 80),
    ]

    def test_golden_pictures(self):
        for name, locale, args, env, terminal in self.CASES:
            with self.subTest(name=name):
                if terminal:
                    status, out = run_on_terminal(WEEK_ARGS + args, self.dir, terminal, locale, env)
                    self.assertIn(b"\x1b[", out)
                else:
                    status, out, err = run(WEEK_ARGS + args, self.dir, locale, env)
                    self.assertEqual(err, "")
                    self.assertNotIn(b"\x1b", out)
                self.assertEqual(status, 0)
                golden(self, name, out)

    def test_no_colour_with_NO_COLOR_on_a_dumb_terminal_or_into_a_file(self):
        _, plain, _ = run(WEEK_ARGS + ["--hours", "18-03"], self.dir, env={"COLUMNS": "132"})
        for env, args in [({"NO_COLOR": "1"}, []), ({"TERM": "dumb"}, []), ({}, ["-o", "WEEK.TXT"])]:
            with self.subTest(env=env, args=args):
                status, out = run_on_terminal(WEEK_ARGS + ["--hours", "18-03"] + args, self.dir, 132,
                                              env=env)
                self.assertEqual(status, 0)
                if args:
                    self.assertEqual(out, b"")
                    with open(os.path.join(self.dir, "WEEK.TXT"), "rb") as f:
                        out = f.read()
                self.assertEqual(out, plain)

    def test_the_picture_is_as_wide_as_asked_and_never_narrower_than_80(self):
        for columns, width in [("132", 132), ("200", 200), ("40", 80)]:
            with self.subTest(columns=columns):
                _, out, _ = run(WEEK_ARGS + ["--hours", "18-03"], self.dir, env={"COLUMNS": columns})
                lines = out.decode().splitlines()
                axis = [l for l in lines if l.startswith(" " * 10 + "\u2514")]
                self.assertEqual(len(axis), 7)
                self.assertEqual({len(l) for l in axis}, {width})


class SvgPicture(WeekCase):
    def test_rsvg_convert_renders_it_without_a_word_and_its_texts_hold_the_titles(self):
        status, out, err = run(WEEK_ARGS + ["--hours", "18-03", "--plan", "--format", "svg",
                                            "-o", "week.svg"], self.dir)
        self.assertEqual((status, out, err), (0, b"", ""))
        svg = os.path.join(self.dir, "week.svg")
        png = os.path.join(self.dir, "week.png")
        p = subprocess.run(["rsvg-convert", "-o", png, svg], capture_output=True, timeout=120)
        self.assertEqual((p.returncode, p.stdout, p.stderr), (0, b"", b""))
        with open(png, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        root = ET.parse(svg).getroot()
        ns = "{http://www.w3.org/2000/svg}"
        self.assertEqual((root.get("width"), root.get("height")), ("297mm", "210mm"))
        texts = [t.text or "" for t in root.iter(ns + "text")]
        for title in TITLES:
            with self.subTest(title=title):
                # Whole in its bar, or cut there and whole in the legend.
                self.assertTrue(any(t == title or t.endswith(" " + title) for t in texts), texts)
        self.assertIn("plan: 10 of 11 titles with 2 recorders (optimal)", texts)
        tooltips = [t.text for t in root.iter(ns + "title")]
        self.assertIn("Sun Oct 25 1:30am-2:45am AMC Fall Back Feature", tooltips)


class SameAsClashesAndPlan(WeekCase):
    """The crowded stretches are the clashes of `reelregs clashes`, and the
    showings drawn full are the plan of `reelregs plan`, read back from the
    SVG's tooltips."""

    def tool(self, args):
        p = subprocess.run([bin_path("reelregs"), *args], cwd=self.dir, env=environment("C.UTF-8"),
                           capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
        return p.stdout.decode(), p.stderr.decode()

    def svg(self):
        status, out, err = run(WEEK_ARGS + ["--hours", "18-06", "--plan", "--format", "svg"], self.dir)
        self.assertEqual((status, err), (0, ""))
        return ET.fromstring(out)

    def test_the_crowded_stretches_are_the_clashes(self):
        clashes, _ = self.tool(["clashes", "--tuners", "2"])
        expected = [(month[:3], day, start, end) for month, day, start, end in re.findall(
            r"^(\w+) (\d\d) \d{4} (\S+) to (?:\w+ \d\d \d{4} )?(\S+)$", clashes, flags=re.M)]
        # Across the night the clocks go back: 2:00am to 2:00am, an hour,
        # on the Sunday it falls on (drawn in Saturday's band).
        self.assertIn(("Oct", "25", "2:00am", "2:00am"), expected)
        ns = "{http://www.w3.org/2000/svg}"
        got = [m.groups() for t in self.svg().iter(ns + "title")
               for m in [re.match(r"^\w+ (\w+) (\d\d) (\S+)-(\S+) over 2 at once$", t.text)] if m]
        self.assertEqual(got, expected)

    def test_the_showings_drawn_full_are_the_plan(self):
        plan, err = self.tool(["plan", "--tuners", "2", "--from", "2026-10-22", "--to", "2026-10-28"])
        expected = sorted(re.findall(r"^  \w+ +\d\d +(\S+) to +\S+  (\S{3}) (.*)$", plan, flags=re.M))
        self.assertEqual(len(expected), 10)  # Twice Two is left out
        ns = "{http://www.w3.org/2000/svg}"
        root = self.svg()
        got = []
        for g in root.iter(ns + "g"):
            rect = g.find(ns + "rect")
            m = re.match(r"^\w+ \w+ \d\d (\S+)-\S+ (\S{3}) (.*)$", g.find(ns + "title").text)
            if m and rect.get("stroke-dasharray") is None:
                got.append(m.groups())
        self.assertEqual(sorted(got), expected)
        texts = [t.text for t in root.iter(ns + "text")]
        self.assertIn(err.strip().replace("reelregs: ", ""), texts)


class EmptyWeekAndErrors(WeekCase):
    def test_a_week_without_showings_is_one_line_and_status_1(self):
        for args in [["--from", "2027-01-10"], ["--from", "2026-10-22", "--hours", "3-6"]]:
            with self.subTest(args=args):
                status, out, err = run(args + ["-o", "week.svg", "--format", "svg"], self.dir)
                self.assertEqual((status, out), (1, b""))
                self.assertEqual(len(err.splitlines()), 1)
                self.assertRegex(err, r"^reelregs: SCHEDULE.DAT: no showing (from|on) ")
                self.assertFalse(os.path.exists(os.path.join(self.dir, "week.svg")))

    def test_bad_values_are_usage_errors_with_status_2(self):
        for args, text in [
            (["--hours", "25-03"], "--hours 25-03: two whole hours from 0 to 24"),
            (["--hours", "18"], "--hours 18: two whole hours from 0 to 24"),
            (["--hours", "6-6:30"], "--hours 6-6:30: two whole hours from 0 to 24"),
            (["--from", "2026-02-31"], "--from"),
            (["--days", "0"], "--days"),
            (["--format", "png"], "--format"),
            (["--tuners", "x"], "--tuners"),
        ]:
            with self.subTest(args=args):
                status, out, err = run(args, self.dir)
                self.assertEqual((status, out), (2, b""))
                self.assertTrue(err.startswith("reelregs: "), err)
                self.assertIn(text, err)

    def test_the_picture_never_takes_the_place_of_the_schedule(self):
        os.symlink("SCHEDULE.DAT", os.path.join(self.dir, "LINK.DAT"))
        for args, name in [(["-o", "SCHEDULE.DAT"], "SCHEDULE.DAT"),
                           (["-o", "./SCHEDULE.DAT", "--format", "svg"], "./SCHEDULE.DAT"),
                           (["-o", "LINK.DAT"], "LINK.DAT"),
                           (["-f", "LINK.DAT", "-o", "SCHEDULE.DAT"], "SCHEDULE.DAT")]:
            with self.subTest(args=args):
                status, out, err = run(WEEK_ARGS + args, self.dir)
                self.assertEqual((status, out, err),
                                 (2, b"", "reelregs: %s: is the schedule file itself\n" % name))
                with open(os.path.join(self.dir, "SCHEDULE.DAT"), "rb") as f:
                    self.assertEqual(f.read(), crlf(WEEK))

    def test_a_schedule_that_is_not_there_is_a_file_error(self):
        status, out, err = run(["-f", "NOPE.DAT"], self.dir)
        self.assertEqual((status, out), (2, b""))
        self.assertEqual(err, "reelregs: NOPE.DAT: No such file or directory\n")


if __name__ == "__main__":
    unittest.main()
