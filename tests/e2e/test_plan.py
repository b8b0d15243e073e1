"""reelregs plan through the real binary: what it prints, the window and the
timing rules (a table: touching showings, the year's end, both daylight-saving
changes, --from and --to), --must, and --apply (what stays, what goes, a sync
that fails, a kill at random moments, the full-screen program's lock)."""

import os
import random
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness import FAKETIME_LIB, Session, bin_path, crlf
from harness import names

SHIM = bin_path("libreel_fail_once.so")
SEED = int(os.environ.get("REEL_CRASH_SEED") or random.SystemRandom().randrange(1 << 30))


def run(args, directory, now="2026-12-20 10:00:00", tz="UTC", env=None, stdout=subprocess.PIPE):
    full = dict(os.environ)
    full.update({"TZ": tz, "LC_ALL": "C.UTF-8", "LD_PRELOAD": FAKETIME_LIB, "FAKETIME": "@" + now,
                 "FAKETIME_DONT_FAKE_MONOTONIC": "1", "FAKETIME_DONT_RESET": "1"})
    if env and "LD_PRELOAD" in env:
        env = dict(env, LD_PRELOAD=FAKETIME_LIB + ":" + env["LD_PRELOAD"])
    full.update(env or {})
    p = subprocess.run([bin_path("reelregs"), "plan", *args], cwd=directory, env=full,
                       stdout=stdout, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=120)
    return p.returncode, (p.stdout or b"").decode("utf-8"), p.stderr.decode("utf-8")


class PlanCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="reel-plan-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def put(self, data, name="SCHEDULE.DAT"):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def read(self, name="SCHEDULE.DAT"):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()


# Four movies on 24-26 December, one recorder: Lucky Thirteen clashes at both
# its showings, and The Long Road's first showing clashes with Night Harbor.
EXAMPLE = [b"1224 800pm215HBONight Harbor", b"1224 930pm100MAXThe Long Road",
           b"1225 900pm100MAXThe Long Road", b"1224 830pm159SHOLucky Thirteen",
           b"1226 815pm145HBOCasablanca", b"1226 900pm145HBOLUCKY THIRTEEN "]


class PlanOutput(PlanCase):
    def test_the_plan_by_date_then_each_title_left_out_with_its_clashes(self):
        self.put(crlf(EXAMPLE))
        self.assertEqual(run([], self.dir), (1, (
            "December 24 2026\n"
            "  December  24  8:00pm to 10:15pm  HBO Night Harbor\n"
            "\n"
            "December 25 2026\n"
            "  December  25  9:00pm to 10:00pm  MAX The Long Road\n"
            "\n"
            "December 26 2026\n"
            "  December  26  8:15pm to 10:00pm  HBO Casablanca\n"
            "\n"
            "Left out\n"
            "  Lucky Thirteen\n"
            "    December  24  8:30pm to 10:29pm  SHO  clashes with Night Harbor\n"
            "    December  26  9:00pm to 10:45pm  HBO  clashes with Casablanca\n"),
            "reelregs: plan: 3 of 4 titles with 1 recorder (optimal)\n"))
        # With two recorders everything fits: status 0, no "Left out".
        status, out, err = run(["--tuners", "2"], self.dir)
        self.assertEqual((status, err), (0, "reelregs: plan: 4 of 4 titles with 2 recorders (optimal)\n"))
        self.assertNotIn("Left out", out)
        self.assertEqual(self.read(), crlf(EXAMPLE))

    def test_with_n_recorders_a_showing_clashes_with_those_that_fill_them(self):
        # Two recorders: C's showings find A and B taken from 8:45 to 9:30,
        # so they clash with both; D runs beside A alone and clashes with none.
        self.put(crlf([b"1224 800pm200HBOA", b"1224 830pm100MAXB", b"1224 845pm100SHOC",
                       b"1224 845pm100SHOC", b"1224 945pm100ABCD"]))
        status, out, err = run(["--tuners", "2"], self.dir)
        self.assertEqual(status, 1, err)
        self.assertIn("  C\n    December  24  8:45pm to  9:45pm  SHO  clashes with A, B\n"
                      "    December  24  8:45pm to  9:45pm  SHO  clashes with A, B\n", out)

    def test_lines_without_a_showing_or_a_title_are_left_out_with_a_warning(self):
        self.put(crlf([b"1324 800pm215HBOBad month", b"1224 800pm215HBO   ", b"1224 800pm215HBOGood"]))
        self.assertEqual(run([], self.dir), (0, (
            "December 24 2026\n"
            "  December  24  8:00pm to 10:15pm  HBO Good\n"),
            "SCHEDULE.DAT:1: skipped: month: \"13\" is outside 1-12\n"
            "SCHEDULE.DAT:2: skipped: title: empty (a movie needs a name)\n"
            "reelregs: plan: 1 of 1 title with 1 recorder (optimal)\n"))

    def test_the_schedule_may_come_from_standard_input_but_apply_needs_the_file(self):
        self.put(crlf(EXAMPLE))
        with open(os.path.join(self.dir, "SCHEDULE.DAT"), "rb") as f:
            p = subprocess.run([bin_path("reelregs"), "plan", "-f", "-", "--tuners", "2"], stdin=f,
                               capture_output=True, cwd=self.dir,
                               env=dict(os.environ, TZ="UTC", LD_PRELOAD=FAKETIME_LIB,
                                        FAKETIME="@2026-12-20 10:00:00"))
        self.assertEqual((p.returncode, p.stderr), (0, b"reelregs: plan: 4 of 4 titles with 2 recorders (optimal)\n"))
        status, out, err = run(["-f", "-", "--apply"], self.dir)
        self.assertEqual(status, 2)
        self.assertIn("--apply rewrites the schedule file", err)


class PlanTiming(PlanCase):
    def test_the_window_and_the_times_are_those_of_clashes(self):
        cases = [
            # (what, zone, now, arguments, lines, the planned showings as printed)
            ("touching showings share a recorder", "UTC", "2026-12-20 10:00:00", [],
             [b"1224 800pm100HBOA", b"1224 900pm100MAXB"],
             ["December  24  8:00pm to  9:00pm  HBO A", "December  24  9:00pm to 10:00pm  MAX B"]),
            ("12:xx am is after midnight, 12:xx pm after noon", "UTC", "2026-12-20 10:00:00", [],
             [b"12241200pm100HBOA", b"12241200am100MAXB"],
             ["December  24 12:00am to  1:00am  MAX B", "December  24 12:00pm to  1:00pm  HBO A"]),
            # On 30 December a January showing is next year's; one of 29
            # December has ended and is out of the window; D's first
            # showing clashes with C, which runs over midnight into the year.
            ("the year's end", "UTC", "2026-12-30 10:00:00", [],
             [b"0101 800pm100HBOA", b"1229 800pm100HBOB", b"12311130pm100MAXC",
              b"01011200am030SHOD", b"0101 100am030SHOD"],
             ["December  31 11:30pm to 12:30am  MAX C", "January   01  1:00am to  1:30am  SHO D",
              "January   01  8:00pm to  9:00pm  HBO A"]),
            # Clocks go back at 3:00 on 25 October: 2:30 comes twice and is
            # the first of the two, inside A's two real hours from 1:30.
            ("a time the clocks pass twice is the first", "Europe/Berlin", "2026-10-20 10:00:00", [],
             [b"1025 130am200HBOA", b"1025 230am030MAXB", b"1026 800pm030MAXB"],
             ["October   25  1:30am to  2:30am  HBO A", "October   26  8:00pm to  8:30pm  MAX B"]),
            # Clocks go forward at 2:00 on 28 March: 2:30 does not exist and
            # is moved on by the hour skipped, to 3:30, where A has ended.
            ("a time the clocks skip is moved on", "Europe/Berlin", "2027-03-20 10:00:00", [],
             [b"0328 100am130HBOA", b"0328 230am030MAXB", b"0329 800pm030MAXB"],
             ["March     28  1:00am to  3:30am  HBO A", "March     28  3:30am to  4:00am  MAX B"]),
            # Default window: from now. A started before now and is still on.
            ("now is the default start", "UTC", "2026-12-20 10:00:00", [],
             [b"1220 900am200HBOA", b"1220 800am100MAXB"],
             ["December  20  9:00am to 11:00am  HBO A"]),
            # --from: showings that end after that day begins (Z runs into
            # it); --to: those that start by the end of that day.
            ("--from and --to", "UTC", "2026-12-20 10:00:00", ["--from", "2026-12-23", "--to", "2026-12-24"],
             [b"1222 800pm100HBOX", b"1224 800pm100HBOX", b"12221130pm100MAXZ", b"1223 800pm100SHOW",
              b"1225 800pm100ABCY"],
             ["December  22 11:30pm to 12:30am  MAX Z", "December  23  8:00pm to  9:00pm  SHO W",
              "December  24  8:00pm to  9:00pm  HBO X"]),
        ]
        for what, zone, now, args, lines, planned in cases:
            with self.subTest(what):
                self.put(crlf(lines))
                status, out, err = run(args, self.dir, now=now, tz=zone)
                rows = [line.strip() for line in out.splitlines() if line.startswith("  ")]
                self.assertEqual((status, rows), (0, planned), err)


class PlanMust(PlanCase):
    def test_a_must_title_takes_the_place_of_an_earlier_one(self):
        self.put(crlf([b"1224 800pm200HBOA", b"1224 830pm030MAXB"]))
        status, out, err = run([], self.dir)
        self.assertEqual(status, 1)
        self.assertTrue(out.startswith("December 24 2026\n  December  24  8:00pm to 10:00pm  HBO A\n"), out)
        status, out, err = run(["--must", " b "], self.dir)
        self.assertEqual((status, err), (1, "reelregs: plan: 1 of 2 titles with 1 recorder (optimal)\n"))
        self.assertTrue(out.startswith("December 24 2026\n  December  24  8:30pm to  9:00pm  MAX B\n"), out)

    def test_a_must_title_is_matched_in_any_case_of_its_accented_letters(self):
        # The entry form stores Café Müller in code page 437 bytes; --must is
        # typed in UTF-8, in capitals or not.
        self.put(crlf([b"1224 800pm200HBOA", b"1224 830pm030MAXCaf\x82 M\x81ller"]))
        for must in ("CAF\u00c9 M\u00dcLLER", "caf\u00e9 m\u00fcller", "Caf\u00e9 M\u00fcller"):
            with self.subTest(must):
                status, out, err = run(["--must", must], self.dir)
                self.assertEqual((status, err), (1, "reelregs: plan: 1 of 2 titles with 1 recorder (optimal)\n"))
                self.assertIn("MAX Caf\u00e9 M\u00fcller\n", out)
        status, out, err = run(["--must", "CAFE MULLER"], self.dir)
        self.assertEqual(status, 2, err)

    def test_must_titles_that_cannot_all_be_in_are_named_with_their_clash(self):
        # A and B clash at both of B's showings; C clashes with nothing.
        self.put(crlf([b"1224 800pm200HBOA", b"1224 830pm030MAXB", b"1224 900pm030SHOB",
                       b"1225 800pm100HBOC"]))
        self.assertEqual(run(["--must", "C", "--must", "a", "--must", "B"], self.dir), (2, "", (
            "reelregs: plan: --must a, --must B: cannot both be in a plan with 1 recorder\n"
            "reelregs:   A\n"
            "reelregs:     December  24  8:00pm to 10:00pm  HBO  clashes with B\n"
            "reelregs:   B\n"
            "reelregs:     December  24  8:30pm to  9:00pm  MAX  clashes with A\n"
            "reelregs:     December  24  9:00pm to  9:30pm  SHO  clashes with A\n")))
        status, out, err = run(["--must", "Nothing like it"], self.dir)
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(err, "reelregs: --must Nothing like it: no showing of that title ending after "
                              "December 20 2026 10:00am\n")


class PlanApply(PlanCase):
    # Night Harbor is planned on the 24th: its showing of the 26th goes, the
    # one of the 19th (before the window) stays. Lucky Thirteen is left out:
    # both its showings stay. So do a line with no showing and what lies
    # behind the byte 26.
    BEFORE = crlf([b"1219 800pm215HBONight Harbor", b"1224 800pm215HBONight Harbor",
                   b"1224 830pm159SHOLucky Thirteen", b"1324 800pm100HBOBad month",
                   b"1226 830pm215MAXnight harbor", b"1226 900pm145HBOLucky Thirteen",
                   b"1226 815pm145HBOCasablanca"]) + b"\x1ahidden\r\nbehind the mark\x1a"
    AFTER = crlf([b"1219 800pm215HBONight Harbor", b"1224 800pm215HBONight Harbor",
                  b"1224 830pm159SHOLucky Thirteen", b"1324 800pm100HBOBad month",
                  b"1226 900pm145HBOLucky Thirteen", b"1226 815pm145HBOCasablanca"]) + \
        b"\x1ahidden\r\nbehind the mark\x1a"

    def test_apply_removes_the_other_showings_of_the_planned_titles_and_prints_them(self):
        self.put(self.BEFORE)
        with open(os.path.join(self.dir, "removed.dat"), "wb") as removed:
            status, out, err = run(["--apply"], self.dir, stdout=removed)
        self.assertEqual((status, err), (1, "SCHEDULE.DAT:4: skipped: month: \"13\" is outside 1-12\n"
                                            "reelregs: plan: 2 of 3 titles with 1 recorder (optimal); "
                                            "1 line removed from SCHEDULE.DAT\n"))
        self.assertEqual(self.read("removed.dat"), b"1226 830pm215MAXnight harbor\r\n")
        self.assertEqual(self.read(), self.AFTER)
        # Applied again, the plan is the same and nothing more goes.
        status, out, err = run(["--apply"], self.dir)
        self.assertEqual((status, out), (1, ""))
        self.assertIn("; 0 lines removed from SCHEDULE.DAT", err)
        self.assertEqual(self.read(), self.AFTER)

    def test_a_rewrite_whose_sync_fails_leaves_the_schedule_as_it_was(self):
        # The directory's sync after the rename fails: the old file is put
        # back before the failure is reported.
        self.put(self.BEFORE)
        env = {"LD_PRELOAD": SHIM, "REEL_FAIL_CALL": "fsync",
               "REEL_FAIL_FILE": os.path.basename(self.dir), "REEL_FAIL_ERRNO": "5"}
        status, out, err = run(["--apply"], self.dir, env=env)
        self.assertEqual(status, 2, err)
        self.assertIn("reelregs: SCHEDULE.DAT: Input/output error", err)
        self.assertEqual(self.read(), self.BEFORE)
        self.assertEqual(names(self.dir), ["SCHEDULE.DAT"])

    def test_a_failed_rewrite_takes_its_removed_lines_back_off_stdout(self):
        # stdout is a file opened to append (the README's recipe keeps it):
        # what the run added to it goes again, and it says nothing went.
        def sync_fails(test):
            return {"LD_PRELOAD": SHIM, "REEL_FAIL_CALL": "fsync",
                    "REEL_FAIL_FILE": os.path.basename(test.dir), "REEL_FAIL_ERRNO": "5"}

        def second_name(test):
            os.link(os.path.join(test.dir, "SCHEDULE.DAT"), os.path.join(test.dir, "OTHER.DAT"))
            return {}

        cases = [("the directory's sync fails", sync_fails, "Input/output error"),
                 ("a second name", second_name, "has more than one name (hard links); not replaced")]
        for what, prepare, words in cases:
            with self.subTest(what):
                for name in names(self.dir):
                    os.unlink(os.path.join(self.dir, name))
                self.put(self.BEFORE)
                env = prepare(self)
                kept = self.dir + ".removed." + str(cases.index((what, prepare, words)))
                with open(kept, "wb") as f:
                    f.write(b"1201 800pm100HBOFrom before\r\n")
                self.addCleanup(os.unlink, kept)
                with open(kept, "ab") as removed:
                    status, out, err = run(["--apply"], self.dir, env=env, stdout=removed)
                self.assertEqual(status, 2, err)
                self.assertTrue(err.endswith("reelregs: SCHEDULE.DAT: %s; nothing removed\n" % words), err)
                self.assertNotIn("removed from", err)
                self.assertEqual(self.read(), self.BEFORE)
                with open(kept, "rb") as f:
                    self.assertEqual(f.read(), b"1201 800pm100HBOFrom before\r\n")

    def test_apply_killed_at_any_moment_leaves_the_old_schedule_or_the_new_one(self):
        # 3,000 titles, each shown twice a week apart, two hours between
        # showings: the plan takes each first showing and removes the others.
        lines = []
        for k in range(6000):
            title, second = divmod(k, 2)
            slot = title + second * 84 * 7  # 12 slots a day, a week later
            day, hour = divmod(slot, 12)
            month, date = 1 + day // 28, 1 + day % 28
            lines.append(b"%02d%02d%2d00%s100HBOMovie %04d" % (
                month, date, 1 + (hour * 2) % 12 or 12, b"am" if hour < 6 else b"pm", title))
        before = crlf(lines)
        self.put(before)
        status, _, err = run(["--apply"], self.dir, now="2026-12-31 23:59:00")
        self.assertIn(status, (0, 1), err)
        after = self.read()
        self.assertNotEqual(after, before)
        started = time.monotonic()
        self.put(before)
        run(["--apply"], self.dir, now="2026-12-31 23:59:00")
        took = time.monotonic() - started
        rng = random.Random(SEED)
        for round_ in range(10):
            with self.subTest(round=round_, seed=SEED):
                self.put(before)
                full = dict(os.environ, TZ="UTC", LD_PRELOAD=FAKETIME_LIB, FAKETIME="@2026-12-31 23:59:00",
                            FAKETIME_DONT_FAKE_MONOTONIC="1")
                p = subprocess.Popen([bin_path("reelregs"), "plan", "--apply"], cwd=self.dir, env=full,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(rng.uniform(0, took))
                p.send_signal(signal.SIGKILL)
                p.wait(30)
                self.assertIn(self.read(), (before, after))

    def test_apply_is_refused_while_the_full_screen_program_holds_the_schedule(self):
        self.put(self.BEFORE)
        with Session(files={}, workdir=self.dir) as s:
            s.wait_text("Press <ANY KEY> to continue...")
            status, out, err = run(["--apply"], self.dir)
            self.assertEqual((status, out), (2, ""))
            self.assertIn("in use by Reel Register (process %d); nothing changed" % s.proc.pid, err)
            self.assertEqual(self.read(), self.BEFORE)
            # The plan alone takes no lock.
            self.assertEqual(run([], self.dir)[0], 1)


class PlanWorkflow(PlanCase):
    def test_the_readmes_workflow_prints_what_the_readme_shows(self):
        from harness import SOURCE_DIR
        with open(os.path.join(SOURCE_DIR, "README.md")) as f:
            part = f.read().split("### From the listings to the calendar", 1)[1].split("\n### ", 1)[0]
        blocks = part.split("```")[1::2]
        watch, listings, session = blocks[0], blocks[1], blocks[2]
        self.put(watch.lstrip("\n").encode(), "watch.txt")
        self.put(listings.split("\n", 1)[1].encode(), "listings.xml")
        runs = [r.strip("\n").split("\n") for r in session.split("$ ")[1:]]
        self.assertEqual([r[0] for r in runs], [
            "reelregs import --titles watch.txt listings.xml", "reelregs plan",
            "reelregs plan --apply > removed.dat", "cat removed.dat", "cat SCHEDULE.DAT",
            "reelregs export --format ics -o movies.ics"])
        for command, *shown in runs:
            with self.subTest(command):
                if command.startswith("cat "):
                    self.assertEqual(self.read(command[4:]).decode().replace("\r\n", "\n"),
                                     "".join(l + "\n" for l in shown))
                    continue
                words = command.split()[1:]
                target = None
                if ">" in words:
                    target = words[words.index(">") + 1]
                    words = words[:words.index(">")]
                full = dict(os.environ, TZ="Europe/Berlin", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                            LD_PRELOAD=FAKETIME_LIB, FAKETIME="@2026-12-20 10:00:00",
                            FAKETIME_DONT_FAKE_MONOTONIC="1", FAKETIME_DONT_RESET="1")
                out = open(os.path.join(self.dir, target), "wb") if target else subprocess.PIPE
                p = subprocess.run([bin_path("reelregs"), *words], cwd=self.dir, env=full, stdout=out,
                                   stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=60)
                if target:
                    out.close()
                printed = ((p.stdout or b"") + p.stderr).decode().splitlines()
                self.assertEqual(printed, shown)


if __name__ == "__main__":
    unittest.main()
