"""What calendar users expect of reelregs export, and the rules that the
export, clashes and check share: one instant for one line whatever came
before it, one rule for 29 February, a window of dates, categories and
reminders, XMLTV in tv_sort's order, no file for an empty export, and the
schedule read from a pipe. Judged by python-icalendar, khal, calcurse,
tv_validate_file and tv_sort."""

import datetime
import os
import re
import textwrap
import unittest

import icalendar

from harness import crlf
from harness import names
from interchange_support import InterchangeTest, run, tool, write_khal_config

UTC = datetime.timezone.utc


def events(data):
    """The VEVENT blocks of an iCalendar file, each as its lines without the
    DTSTAMP (the clock moves between two runs), by UID."""
    found = {}
    for block in re.findall(rb"BEGIN:VEVENT\r\n.*?END:VEVENT\r\n", data, re.S):
        lines = [l for l in block.split(b"\r\n") if not l.startswith(b"DTSTAMP:")]
        uid = next(l for l in lines if l.startswith(b"UID:"))
        found[uid] = lines
    return found


class OneInstantTest(InterchangeTest):
    # Each zone: lines the clocks pass twice or skip, the instant each must
    # have (the first of a repeated time; a skipped one moved on by the
    # skip), and lines of every season to read before them.
    ZONES = [
        ("Europe/Berlin", [(b"1025 230am100BERRepeated", "20261025T003000Z"),
                           (b"0328 230am100BERSkipped", "20270328T013000Z")]),
        ("America/New_York", [(b"1101 130am100NY Repeated", "20261101T053000Z"),
                              (b"0314 230am100NY Skipped", "20270314T073000Z")]),
        ("Australia/Lord_Howe", [(b"0404 145am100LH Repeated", "20270403T144500Z"),
                                 (b"1004 215am100LH Skipped", "20261003T154500Z")]),
    ]
    SEASONS = [b"0115 230am100WINWinter", b"0715 230am100SUMSummer", b"1025 130am100OCTBefore",
               b"1101 100am100NOVAfter", b"0404 100am100APRApril", b"0328 330am100MARMarch"]

    def test_a_line_exports_as_one_instant_alone_and_after_lines_of_every_season(self):
        for zone, cases in self.ZONES:
            for line, instant in cases:
                with self.subTest(zone=zone, line=line):
                    self.put("SCHEDULE.DAT", crlf([line]))
                    alone = run(["export", "--format", "ics"], self.dir, env={"TZ": zone})
                    self.assertEqual(alone.returncode, 0, alone.stderr)
                    self.put("SCHEDULE.DAT", crlf(self.SEASONS + [line]))
                    after = run(["export", "--format", "ics"], self.dir, env={"TZ": zone})
                    self.assertEqual(after.returncode, 0, after.stderr)
                    [(uid, lines)] = [e for e in events(alone.stdout).items()]
                    self.assertEqual(events(after.stdout)[uid], lines)
                    self.assertIn(b"DTSTART:" + instant.encode(), lines)
                    start = icalendar.Calendar.from_ical(alone.stdout).walk("VEVENT")[0].decoded("DTSTART")
                    self.assertEqual(start, datetime.datetime.strptime(instant, "%Y%m%dT%H%M%SZ")
                                     .replace(tzinfo=UTC))

    def test_clashes_finds_the_same_clash_whatever_came_before(self):
        # 2:00 summer time to 3:00 summer time, and 2:30 taken as the first
        # 2:30 (summer time): they overlap by half an hour.
        pair = [b"1025 200am100HBOFirst", b"1025 230am030BERRepeated"]
        for before in [[], [b"0715 800pm100SUMSummer"], [b"0115 800pm100WINWinter"],
                       [b"1025 330am100OCTLater"]]:
            with self.subTest(before=before):
                self.put("SCHEDULE.DAT", crlf(before + pair))
                r = run(["clashes"], self.dir)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn(b"HBO First", r.stdout)
                self.assertIn(b"BER Repeated", r.stdout)


class LeapDayTest(InterchangeTest):
    def test_check_clashes_and_export_judge_29_february_alike(self):
        line = b"0229 800pm100HBOLeap"
        reason = "date: 29 February falls in no year next to 2026"
        self.put("SCHEDULE.DAT", crlf([line]))
        cases = [  # the subcommand, its status, what it says of line 1
            (["check"], 1, "SCHEDULE.DAT:1: " + reason, "stdout"),
            (["clashes"], 0, "SCHEDULE.DAT:1: skipped: " + reason, "stderr"),
            (["export", "--format", "ics"], 1, "SCHEDULE.DAT:1: skipped: " + reason, "stderr"),
            (["export", "--format", "xmltv"], 1, "SCHEDULE.DAT:1: skipped: " + reason, "stderr"),
        ]
        for args, status, words, stream in cases:
            with self.subTest(args=args):
                r = run(args, self.dir)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertIn(words, getattr(r, stream).decode())
        # Seen in 2027, the leap day of 2028 is near enough for all three.
        later = {"FAKETIME": "@2027-12-24 12:00:00"}
        self.assertEqual(run(["check"], self.dir, env=later).returncode, 0)
        r = run(["clashes"], self.dir, env=later)
        self.assertEqual((r.returncode, b"skipped" in r.stderr), (0, False), r.stderr)
        r = run(["export", "--format", "ics"], self.dir, env=later)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(b"DTSTART:20280229T190000Z", r.stdout)


class CalendarExportTest(InterchangeTest):
    LINES = [b"1220 800pm130HBOBefore", b"1224 800pm145HBOChristmas Eve",
             b"1226 900pm100ABCBoxing Day", b"0102 800pm200SHONew Year"]

    def export(self, *args):
        self.put("SCHEDULE.DAT", crlf(self.LINES))
        return run(["export", "--format", "ics"] + list(args), self.dir)

    def test_a_window_of_dates_with_categories_and_reminders(self):
        cases = [  # the options, the titles exported, the reminder's trigger
            ([], ["Before", "Christmas Eve", "Boxing Day", "New Year"], None),
            (["--from", "2026-12-24"], ["Christmas Eve", "Boxing Day", "New Year"], None),
            (["--to", "2026-12-26"], ["Before", "Christmas Eve", "Boxing Day"], None),
            (["--from", "today", "--to", "tomorrow"], ["Christmas Eve"], None),
            (["--from", "2026-12-25", "--to", "2027-01-02", "--alarm", "15"],
             ["Boxing Day", "New Year"], datetime.timedelta(minutes=-15)),
            (["--alarm", "0"], ["Before", "Christmas Eve", "Boxing Day", "New Year"],
             datetime.timedelta(0)),
        ]
        everything = icalendar.Calendar.from_ical(self.export().stdout).walk("VEVENT")
        uid_of = {str(e["SUMMARY"]): str(e["UID"]) for e in everything}
        for args, titles, trigger in cases:
            with self.subTest(args=args):
                r = self.export(*args)
                self.assertEqual(r.returncode, 0, r.stderr)
                found = icalendar.Calendar.from_ical(r.stdout).walk("VEVENT")
                self.assertEqual([str(e["SUMMARY"]) for e in found], titles)
                for e in found:
                    self.assertEqual(e["CATEGORIES"].cats, ["Movie"])
                    # A window keeps each showing's UID.
                    self.assertEqual(str(e["UID"]), uid_of[str(e["SUMMARY"])])
                    alarms = e.walk("VALARM")
                    if trigger is None:
                        self.assertEqual(alarms, [])
                        continue
                    self.assertEqual(len(alarms), 1)
                    self.assertEqual(str(alarms[0]["ACTION"]), "DISPLAY")
                    self.assertEqual(alarms[0].decoded("TRIGGER"), trigger)
                    self.assertEqual(str(alarms[0]["DESCRIPTION"]), str(e["SUMMARY"]))

    def test_bad_windows_and_reminders_are_usage_errors(self):
        cases = [
            (["--from", "2026-12-26", "--to", "2026-12-24"], "--from is after --to"),
            (["--from", "2026-02-30"], "--from"),
            (["--alarm", "-5"], "--alarm"),
            (["--alarm", "10081"], "--alarm"),
            (["--format", "xmltv", "--alarm", "15"], "--alarm is for --format ics"),
        ]
        for args, words in cases:
            with self.subTest(args=args):
                r = self.export(*args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(words, r.stderr.decode())
                self.assertEqual(r.stdout, b"")

    def test_nothing_to_export_writes_nothing_and_says_so(self):
        cases = [  # the schedule, the options, the message
            ([], [], "reelregs: SCHEDULE.DAT: no showing to export; nothing written\n"),
            ([b"1331 800pm100HBOBad month"], [],
             'SCHEDULE.DAT:1: skipped: month: "13" is outside 1-12\n'
             "reelregs: SCHEDULE.DAT: no showing to export; nothing written\n"),
            (self.LINES, ["--from", "2027-02-01"],
             "reelregs: SCHEDULE.DAT: no showing to export in the dates asked (4 outside them); "
             "nothing written\n"),
        ]
        for lines, args, text in cases:
            for fmt in ["ics", "xmltv"]:
                with self.subTest(lines=lines, args=args, format=fmt):
                    self.put("SCHEDULE.DAT", crlf(lines))
                    r = run(["export", "--format", fmt, "-o", "out.file"] + args, self.dir)
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.assertEqual(r.stderr.decode(), text)
                    self.assertFalse(os.path.exists(self.path("out.file")))
                    self.assertEqual(names(self.dir), ["SCHEDULE.DAT"])
                    r = run(["export", "--format", fmt] + args, self.dir)
                    self.assertEqual((r.returncode, r.stdout), (1, b""))

    def khal(self, *args):
        config = self.path("khal.conf")
        if not os.path.exists(config):
            os.mkdir(self.path("khal-calendar"))
            write_khal_config(config, """\
                [[movies]]
                path = %s
                type = calendar
                """ % self.path("khal-calendar"), self.path("khal.db"))
        return tool(["khal", "-c", config] + list(args), self.dir)

    def test_khal_updates_on_a_second_import_and_calcurse_doubles(self):
        # The schedule exported, then again with one more line: khal keeps
        # each showing once (it goes by UID), calcurse twice (it does not).
        self.put("SCHEDULE.DAT", crlf(self.LINES[1:3]))
        self.assertEqual(run(["export", "--format", "ics", "-o", "first.ics"], self.dir).returncode, 0)
        self.put("SCHEDULE.DAT", crlf(self.LINES[1:4]))
        self.assertEqual(run(["export", "--format", "ics", "-o", "second.ics"], self.dir).returncode, 0)

        for name in ["first.ics", "second.ics"]:
            r = self.khal("import", "--batch", "-a", "movies", self.path(name))
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        r = self.khal("list", "--day-format", "", "--format", "{start} {end} {title}",
                      "2026-12-20", "30d")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual([l for l in r.stdout.decode().splitlines() if l.strip()],
                         ["2026-12-24 20:00 2026-12-24 21:45 Christmas Eve",
                          "2026-12-26 21:00 2026-12-26 22:00 Boxing Day",
                          "2027-01-02 20:00 2027-01-02 22:00 New Year"])

        home = self.path("calcurse")
        os.mkdir(home)
        for name in ["first.ics", "second.ics"]:
            r = tool(["calcurse", "-D", home, "-i", self.path(name)], self.dir)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        r = tool(["calcurse", "-D", home, "-Q", "--from", "12/20/2026", "--days", "30",
                  "--format-apt", "%m\\n"], self.dir)
        titles = [l for l in r.stdout.decode().splitlines() if l and not l.endswith(":")]
        self.assertEqual(sorted(titles), ["Boxing Day", "Boxing Day", "Christmas Eve",
                                          "Christmas Eve", "New Year"])


class XmltvOrderTest(InterchangeTest):
    def test_the_xmltv_export_is_in_the_order_tv_sort_writes(self):
        # Out of time order in the file, equal starts on several channels,
        # equal starts with different stops, a showing in the repeated hour.
        lines = [b"1226 900pm100ABCLater", b"1224 800pm145ZDFSame start, channel Z",
                 b"1224 800pm145ABCSame start, channel A", b"1224 800pm030HBOShorter",
                 b"1025 230am100BERRepeated", b"0101 100am100HBONew Year",
                 b"1224 800pm145ABCSame start, channel A, later line"]
        self.put("SCHEDULE.DAT", crlf(lines))
        r = run(["export", "--format", "xmltv", "-o", "movies.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        r = tool(["tv_validate_file", self.path("movies.xml")], self.dir)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        r = tool(["tv_sort", "--output", self.path("sorted.xml"), self.path("movies.xml")], self.dir)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

        def order(name):
            text = self.read(name).decode("utf-8")
            return re.findall(r'<programme start="([^"]+)" stop="([^"]+)" channel="([^"]+)">\s*'
                              r"<title>([^<]*)</title>", text)

        ours = order("movies.xml")
        self.assertEqual(ours, order("sorted.xml"))
        self.assertEqual([p[3] for p in ours],
                         ["Repeated", "Shorter", "Same start, channel A",
                          "Same start, channel A, later line", "Same start, channel Z", "Later",
                          "New Year"])


class StandardInputTest(InterchangeTest):
    def test_the_subcommands_that_only_read_take_the_schedule_from_a_pipe(self):
        data = crlf([b"1224 800pm145HBOTom", b"1224 900pm100ABCClash", b"1331 800pm100HBOBad",
                     b"1224 800pm145HBOTom"]) + b"\x1a junk"
        self.put("SCHEDULE.DAT", data)
        for args in [["check"], ["clashes"], ["report"], ["export", "--format", "ics"],
                     ["export", "--format", "xmltv"], ["next"]]:
            with self.subTest(args=args):
                from_file = run(args, self.dir)
                with open(self.path("SCHEDULE.DAT"), "rb") as stdin:
                    from_pipe = run(args + ["-f", "-"], self.path("."), stdin=stdin)
                self.assertEqual(from_pipe.returncode, from_file.returncode, from_pipe.stderr)
                self.assertEqual(from_pipe.stderr.decode(),
                                 from_file.stderr.decode().replace("SCHEDULE.DAT", "standard input"))
                # The DTSTAMP is the clock's, which moves between two runs.
                stamp = re.compile(rb"DTSTAMP:\d+T\d+Z")
                self.assertEqual(stamp.sub(b"", from_pipe.stdout).replace(b"standard input", b"SCHEDULE.DAT"),
                                 stamp.sub(b"", from_file.stdout))
        self.assertEqual(names(self.dir), ["SCHEDULE.DAT"])

    def test_import_does_not_take_the_schedule_from_a_pipe(self):
        self.put("listings.xml", b"<tv/>")
        r = run(["import", "-f", "-", "listings.xml"], self.dir)
        self.assertEqual(r.returncode, 2)
        self.assertIn("-f -: import adds to the schedule file", r.stderr.decode())


if __name__ == "__main__":
    unittest.main()
