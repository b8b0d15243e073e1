"""reelregs export, judged by the programs of others: Python's icalendar and
calcurse read the .ics, tv_validate_file and tv_sort the .xml. The schedule
covers midnight, New Year, both daylight-saving changes in Berlin, noon and
midnight, and titles with commas, semicolons, backslashes, & and < and bytes
128-255."""

import datetime
import os
import unittest
import xml.etree.ElementTree as ET

import icalendar

from harness import crlf
from interchange_support import BAD, SHOWINGS, InterchangeTest, run, tool


class ExportTest(InterchangeTest):
    def put_schedule(self):
        lines = [s[0] for s in SHOWINGS]
        lines.insert(3, BAD[0])
        lines.append(BAD[1])
        self.put("SCHEDULE.DAT", crlf(lines))
        return self.read("SCHEDULE.DAT")

    def check_skip_warnings(self, stderr):
        text = stderr.decode()
        # The FILE:LINE form editors jump to, at the start of its line, as
        # clashes writes it.
        self.assertRegex(text, r"(?m)^SCHEDULE\.DAT:4: skipped: month")
        self.assertRegex(text, r"(?m)^SCHEDULE\.DAT:10: skipped: date")
        self.assertEqual(text.count("skipped"), 2, text)

    def test_ics_is_read_by_python_icalendar_and_calcurse(self):
        before = self.put_schedule()
        r = run(["export", "--format", "ics", "-o", "movies.ics"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"")
        self.check_skip_warnings(r.stderr)
        self.assertEqual(self.read("SCHEDULE.DAT"), before)
        data = self.read("movies.ics")

        # CR LF everywhere, lines folded at 75 octets.
        self.assertTrue(data.endswith(b"\r\n"))
        for line in data.split(b"\r\n"):
            self.assertNotIn(b"\n", line)
            self.assertLessEqual(len(line), 75, line)

        calendar = icalendar.Calendar.from_ical(data)
        self.assertEqual(str(calendar["VERSION"]), "2.0")
        self.assertIn("PRODID", calendar)
        events = calendar.walk("VEVENT")
        self.assertEqual(len(events), len(SHOWINGS))
        for event, (line, start, end, title, channel) in zip(events, SHOWINGS):
            self.assertEqual(str(event["SUMMARY"]), title)
            self.assertEqual(str(event["LOCATION"]), channel)
            self.assertEqual(event.decoded("DTSTART"), start, title)
            self.assertEqual(event.decoded("DTEND"), end, title)
            self.assertIn(channel, str(event["DESCRIPTION"]))
            self.assertIn("DTSTAMP", event)
        uids = [str(e["UID"]) for e in events]
        self.assertEqual(len(set(uids)), len(uids))

        # The same schedule exports with the same UIDs; stdout gives the same
        # calendar as the file.
        again = run(["export", "--format", "ics"], self.dir)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual([str(e["UID"]) for e in icalendar.Calendar.from_ical(again.stdout).walk("VEVENT")],
                         uids)

        home = self.path("calcurse")
        os.mkdir(home)
        r = tool(["calcurse", "-D", home, "-i", self.path("movies.ics")], self.dir)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn(b"%d apps" % len(SHOWINGS), r.stdout)
        r = tool(["calcurse", "-D", home, "-Q", "--from", "10/01/2026", "--days", "200",
                  "--format-apt", "%(start:%Y-%m-%d %H:%M)|%(end:%Y-%m-%d %H:%M)|%m\\n"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        # Local wall-clock times in the zone; a showing across midnight is
        # listed on both days.
        listed = {tuple(l.split("|")) for l in r.stdout.decode().splitlines() if "|" in l}
        self.assertEqual(listed, {(s.strftime("%Y-%m-%d %H:%M"), e.strftime("%Y-%m-%d %H:%M"), t)
                                  for _, s, e, t, _ in SHOWINGS})

    def test_xmltv_passes_tv_validate_file_and_tv_sort_reads_it(self):
        # A line without a title has a showing, but XMLTV wants a title.
        self.put_schedule()
        with open(self.path("SCHEDULE.DAT"), "ab") as f:
            f.write(b"1226 815pm145HBO  \r\n")
        before = self.read("SCHEDULE.DAT")
        r = run(["export", "--format", "xmltv", "-o", "movies.xml"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("SCHEDULE.DAT:11: skipped: title: empty", r.stderr.decode())
        self.check_skip_warnings(r.stderr.replace(b"SCHEDULE.DAT:11: skipped", b""))
        self.assertEqual(self.read("SCHEDULE.DAT"), before)

        r = tool(["tv_validate_file", self.path("movies.xml")], self.dir)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        r = tool(["tv_sort", "--output", self.path("sorted.xml"), self.path("movies.xml")], self.dir)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

        def minutes(length):
            # tv_sort writes whole hours as units="hours".
            scale = {"seconds": 1 / 60, "minutes": 1, "hours": 60}[length.get("units")]
            return str(int(int(length.text) * scale))

        def programmes(name):
            tree = ET.parse(self.path(name))
            names = {c.get("id"): c.findtext("display-name") for c in tree.getroot().iter("channel")}
            return sorted((datetime.datetime.strptime(p.get("start"), "%Y%m%d%H%M%S %z"),
                           datetime.datetime.strptime(p.get("stop"), "%Y%m%d%H%M%S %z"),
                           names[p.get("channel")], p.findtext("title"), p.findtext("category"),
                           minutes(p.find("length")))
                          for p in tree.getroot().iter("programme"))

        expected = sorted((s, e, c, t, "Movie", str(int((e - s).total_seconds()) // 60))
                          for _, s, e, t, c in SHOWINGS)
        self.assertEqual(programmes("movies.xml"), expected)
        self.assertEqual(programmes("sorted.xml"), expected)
        # Each time carries the zone offset of its own instant.
        text = self.read("movies.xml").decode("utf-8")
        self.assertIn('start="20270328013000 +0100" stop="20270328043000 +0200"', text)
        self.assertIn('start="20261025013000 +0200" stop="20261025023000 +0100"', text)


if __name__ == "__main__":
    unittest.main()
