"""reelregs export --format vdir: one .ics per event in a directory, as khal
and vdirsyncer keep calendars. A second export touches only what changed
(vdirsyncer takes a file's mtime for its etag) and removes only its own
files; khal reads the collection, and vdirsyncer pushes it to a Radicale
server started here, which ends with exactly the export's events."""

import contextlib
import fcntl
import http.client
import os
import re
import socket
import subprocess
import tempfile
import textwrap
import unittest
import xml.etree.ElementTree as ET

import icalendar

from harness import crlf, wait_until
from interchange_support import InterchangeTest, run, tool, write_khal_config

LINES = [b"1224 800pm145HBOChristmas Eve", b"1226 900pm100SHOBoxing Day",
         b"0102 800pm200ABCNew Year", b"0105 930pm130   No channel"]
# The schedule a week on: the first line runs longer, Boxing Day is purged,
# one line is new.
LATER = [b"1224 800pm215HBOChristmas Eve", LINES[2], LINES[3], b"0110 700pm130MAXLater on"]
OLD = (1500000000, 1500000000)  # an mtime no export of now can give a file


def summary(r):
    return re.findall(r"(?m)^reelregs: export: (.*)$", r.stderr.decode())


class VdirCase(InterchangeTest):
    def export(self, *args, env=None, to="movies"):
        return run(["export", "--format", "vdir", "-o", to] + list(args), self.dir, env=env)

    def items(self):
        """The .ics files of the collection: name -> (bytes, mtime in ns)."""
        found = {}
        for name in os.listdir(self.path("movies")):
            if name.endswith(".ics"):
                st = os.stat(self.path("movies/" + name))
                found[name] = (self.read("movies/" + name), st.st_mtime_ns)
        return found

    def events(self):
        """The collection's events of this program by file: (UID, SUMMARY,
        DTSTART, DTEND)."""
        found = {}
        for name, (data, _) in self.items().items():
            calendar = icalendar.Calendar.from_ical(data)
            [event] = calendar.walk("VEVENT")
            if str(event["UID"]) + ".ics" != name:
                continue
            self.assertEqual(len(calendar.subcomponents), 1, name)
            found[name] = (str(event["UID"]), str(event["SUMMARY"]),
                           event.decoded("DTSTART").isoformat(), event.decoded("DTEND").isoformat())
        return found


class VdirTest(VdirCase):
    def test_a_second_export_touches_only_what_changed_and_only_its_own_files(self):
        self.put("SCHEDULE.DAT", crlf(LINES))
        r = self.export()
        self.assertEqual((r.returncode, summary(r)), (0, ["4 added, 0 changed, 0 removed, 0 unchanged"]),
                         r.stderr)
        first = self.events()
        for name, (uid, _, _, _) in first.items():
            self.assertEqual(name, uid + ".ics")
            self.assertTrue(uid.endswith("@reelregs"))
        # Files of others stay whatever their names; so does a file named
        # like one of ours whose UID is another's. A new file a killed
        # export left is cleared.
        others = {"other.ics": b"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x@example.com\r\n"
                               b"END:VEVENT\r\nEND:VCALENDAR\r\n",
                  "19990101T0000-0000000000000000-0@reelregs.ics":
                      b"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:someone-else\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
                  "notes.txt": b"mine\n"}
        for name, data in others.items():
            self.put("movies/" + name, data)
        self.put("movies/%s.0123456789ab.new" % next(iter(first)), b"half")
        for name in self.items():
            os.utime(self.path("movies/" + name), ns=(OLD[0] * 10**9, OLD[1] * 10**9))
        before = self.items()

        self.put("SCHEDULE.DAT", crlf(LATER))
        r = self.export()
        self.assertEqual((r.returncode, summary(r)), (0, ["1 added, 1 changed, 1 removed, 2 unchanged"]),
                         r.stderr)
        after = self.items()
        events = self.events()
        by_title = {e[1]: (name, e) for name, e in events.items()}
        first_by_title = {e[1]: (name, e) for name, e in first.items()}
        # The longer showing is the same event, rewritten under its name.
        name, event = by_title["Christmas Eve"]
        self.assertEqual(name, first_by_title["Christmas Eve"][0])
        self.assertEqual(event[3], "2026-12-24T21:15:00+00:00")
        self.assertNotEqual(after[name], before[name])
        # Unchanged events keep their bytes and their mtime.
        for title in ["New Year", "No channel"]:
            name = by_title[title][0]
            self.assertEqual(after[name], before[name], title)
        self.assertNotIn(first_by_title["Boxing Day"][0], after)
        self.assertIn("Later on", by_title)
        for name, data in others.items():
            self.assertEqual(self.read("movies/" + name), data)
        self.assertEqual(sorted(n for n in os.listdir(self.path("movies")) if not n.endswith(".ics")),
                         ["color", "displayname", "notes.txt"])

        # Once more with nothing changed: nothing is written.
        again = self.items()
        r = self.export()
        self.assertEqual((r.returncode, summary(r)), (0, ["0 added, 0 changed, 0 removed, 4 unchanged"]))
        self.assertEqual(self.items(), again)

    def test_a_window_reminders_and_the_calendars_name(self):
        self.put("SCHEDULE.DAT", crlf(LINES))
        cases = [
            # arguments, summary, titles in the collection afterwards
            ([], "4 added, 0 changed, 0 removed, 0 unchanged",
             {"Christmas Eve", "Boxing Day", "New Year", "No channel"}),
            (["--from", "2026-12-25", "--to", "2027-01-02"], "0 added, 0 changed, 2 removed, 2 unchanged",
             {"Boxing Day", "New Year"}),
            (["--alarm", "10"], "2 added, 2 changed, 0 removed, 0 unchanged",
             {"Christmas Eve", "Boxing Day", "New Year", "No channel"}),
            (["--name", "Films on TV"], "0 added, 4 changed, 0 removed, 0 unchanged",
             {"Christmas Eve", "Boxing Day", "New Year", "No channel"}),
        ]
        for args, text, titles in cases:
            with self.subTest(args=args):
                r = self.export(*args)
                self.assertEqual((r.returncode, summary(r)), (0, [text]), r.stderr)
                self.assertEqual({e[1] for e in self.events().values()}, titles)
                alarms = [len(icalendar.Calendar.from_ical(d).walk("VALARM")) for d, _ in self.items().values()]
                self.assertEqual(set(alarms), {1 if args == ["--alarm", "10"] else 0})
        # The name is written when asked and when missing, the colour when
        # missing: what the user set stays.
        self.assertEqual(self.read("movies/displayname"), b"Films on TV")
        self.put("movies/color", b"#ff0000")
        self.export()
        self.assertEqual(self.read("movies/displayname"), b"Films on TV")
        self.assertEqual(self.read("movies/color"), b"#ff0000")
        os.remove(self.path("movies/displayname"))
        self.export()
        self.assertEqual(self.read("movies/displayname"), b"Reel Register")

    def test_the_same_line_is_another_event_in_another_year(self):
        line = [b"0112 815pm145HBOCasablanca"]
        # When each export runs, whether both give the line the same year,
        # and what the second does to the first's file.
        cases = [
            ("2026-12-24 12:00:00", "2027-01-11 12:00:00", True,
             "0 added, 0 changed, 0 removed, 1 unchanged"),
            ("2027-01-04 12:00:00", "2028-01-04 12:00:00", False,
             "1 added, 0 changed, 1 removed, 0 unchanged"),
        ]
        for first, second, same, text in cases:
            with self.subTest(first=first, second=second):
                self.put("SCHEDULE.DAT", crlf(line))
                r = self.export(env={"FAKETIME": "@" + first})
                self.assertEqual(r.returncode, 0, r.stderr)
                [before] = self.events().values()
                r = self.export(env={"FAKETIME": "@" + second})
                self.assertEqual((r.returncode, summary(r)), (0, [text]), r.stderr)
                [after] = self.events().values()
                # The UID begins with the showing's date and its year.
                self.assertEqual(after[0][:8], after[2][:10].replace("-", ""))
                self.assertEqual(after[2][:4], "2027" if same else "2028")
                self.assertEqual(before[0] == after[0], same)
                for name in os.listdir(self.path("movies")):
                    os.remove(self.path("movies/" + name))

    def test_it_reads_as_every_reader_does_with_no_lock(self):
        # Between the purge's two renames the old file holds the schedule:
        # the export reads it and leaves it where it is (only a writer gives
        # it its name back).
        self.put("OLD.DAT", crlf(LINES))
        # The schedule's lock held, as by the full-screen program.
        fd = os.open(self.dir, os.O_RDONLY)
        self.addCleanup(os.close, fd)
        fcntl.flock(fd, fcntl.LOCK_EX)
        r = self.export()
        self.assertEqual((r.returncode, summary(r)), (0, ["4 added, 0 changed, 0 removed, 0 unchanged"]),
                         r.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), ["OLD.DAT", "movies"])

    def test_refusals_leave_the_collection_as_it_was(self):
        self.put("SCHEDULE.DAT", crlf(LINES))
        self.put("file", b"")
        cases = [
            (["export", "--format", "vdir"], "--format vdir needs -o DIR (the collection's directory)"),
            (["export", "--format", "ics", "--name", "X"], "--name is for --format vdir (the name of its calendar)"),
            (["export", "--format", "vdir", "-o", "movies", "--name", "a\tb"], "--name holds a control character"),
            (["export", "--format", "xmltv", "--alarm", "5"],
             "--alarm is for --format ics and vdir (XMLTV has no reminders)"),
        ]
        for args, text in cases:
            with self.subTest(args=args):
                r = run(args, self.dir)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stderr.decode().splitlines()[0], "reelregs: " + text)
        self.assertFalse(os.path.exists(self.path("movies")))
        r = run(["export", "--format", "vdir", "-o", "file"], self.dir)
        self.assertEqual((r.returncode, r.stderr.decode()), (2, "reelregs: file: Not a directory\n"))
        r = run(["-f", "NONE.DAT", "export", "--format", "vdir", "-o", "movies"], self.dir)
        self.assertEqual(r.returncode, 2)
        self.assertFalse(os.path.exists(self.path("movies")))
        # One export at a time into a collection.
        os.mkdir(self.path("movies"))
        fd = os.open(self.path("movies"), os.O_RDONLY)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX)
            r = self.export()
            self.assertEqual((r.returncode, r.stderr.decode()),
                             (2, "reelregs: movies: another export is writing it; nothing changed\n"))
        finally:
            os.close(fd)
        self.assertEqual(os.listdir(self.path("movies")), [])
        # A missing parent is made, as khal's ~/.calendars may be missing.
        r = run(["export", "--format", "vdir", "-o", "cal/endars/movies"], self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(len([n for n in os.listdir(self.path("cal/endars/movies")) if n.endswith(".ics")]), 4)
        # Nothing to export: the collection loses this program's events.
        self.put("SCHEDULE.DAT", b"")
        r = run(["export", "--format", "vdir", "-o", "cal/endars/movies"], self.dir)
        self.assertEqual((r.returncode, r.stderr.decode()),
                         (1, "reelregs: SCHEDULE.DAT: no showing to export\n"
                             "reelregs: export: 0 added, 0 changed, 4 removed, 0 unchanged\n"))

    def khal(self, *args):
        config = self.path("khal.conf")
        write_khal_config(config, """\
            [[reelregs]]
            path = %s/*
            type = discover
            readonly = True
            """ % self.path("calendars"), self.path("khal.db"))
        r = tool(["khal", "-c", config] + list(args), self.dir)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        return [l for l in r.stdout.decode().splitlines() if l.strip()]

    def test_khal_reads_the_collection_as_it_changes(self):
        listing = ["list", "--day-format", "", "--format", "{start} {end} {title} [{location}]",
                   "2026-12-20", "30d"]
        rounds = [
            (LINES, ["2026-12-24 20:00 2026-12-24 21:45 Christmas Eve [HBO]",
                     "2026-12-26 21:00 2026-12-26 22:00 Boxing Day [SHO]",
                     "2027-01-02 20:00 2027-01-02 22:00 New Year [ABC]",
                     "2027-01-05 21:30 2027-01-05 23:00 No channel []"]),
            (LATER, ["2026-12-24 20:00 2026-12-24 22:15 Christmas Eve [HBO]",
                     "2027-01-02 20:00 2027-01-02 22:00 New Year [ABC]",
                     "2027-01-05 21:30 2027-01-05 23:00 No channel []",
                     "2027-01-10 19:00 2027-01-10 20:30 Later on [MAX]"]),
        ]
        for lines, expected in rounds:
            self.put("SCHEDULE.DAT", crlf(lines))
            r = self.export(to="calendars/movies")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(self.khal(*listing), expected)
        # khal names the calendar by the collection's displayname.
        self.assertEqual(self.khal("printcalendars"), ["Reel Register"])


def free_port():
    with contextlib.closing(socket.socket()) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Radicale:
    """A Radicale server on 127.0.0.1 with no authentication, its storage in
    `folder`, answering once it listens; stopped by stop()."""

    def __init__(self, folder):
        self.port = free_port()
        self.log = open(os.path.join(folder, "radicale.log"), "wb")
        self.process = subprocess.Popen(
            ["radicale", "--config", "", "--server-hosts", "127.0.0.1:%d" % self.port,
             "--auth-type", "none", "--rights-type", "owner_only",
             "--storage-filesystem-folder", os.path.join(folder, "collections")],
            stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        wait_until(self.answers, "radicale to answer on port %d" % self.port, timeout=60)

    def answers(self):
        if self.process.poll() is not None:
            raise AssertionError("radicale ended: " + open(self.log.name).read())
        try:
            self.request("OPTIONS", "/")
            return True
        except OSError:
            return False

    def request(self, method, path, body=None, headers=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            c.request(method, path, body=body, headers=headers or {})
            r = c.getresponse()
            return r.status, r.read()
        finally:
            c.close()

    def events(self, collection):
        """The events of a calendar on the server: UID -> (SUMMARY, DTSTART, DTEND)."""
        status, body = self.request("PROPFIND", collection, headers={"Depth": "1"},
                                    body=b'<propfind xmlns="DAV:"><prop><getetag/></prop></propfind>')
        assert status == 207, (status, body)
        found = {}
        for href in ET.fromstring(body).iter("{DAV:}href"):
            if not href.text.endswith(".ics"):
                continue
            status, data = self.request("GET", href.text)
            assert status == 200, (status, href.text)
            [event] = icalendar.Calendar.from_ical(data).walk("VEVENT")
            found[str(event["UID"])] = (str(event["SUMMARY"]), event.decoded("DTSTART").isoformat(),
                                        event.decoded("DTEND").isoformat())
        return found

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=60)
        self.log.close()


class CaldavTest(VdirCase):
    def test_vdirsyncer_keeps_a_caldav_server_true_to_the_export(self):
        folder = tempfile.mkdtemp(prefix="radicale-", dir=self.dir)
        server = Radicale(folder)
        self.addCleanup(server.stop)
        self.assertEqual(server.request("MKCOL", "/user/")[0], 201)
        self.assertEqual(server.request("MKCALENDAR", "/user/movies/")[0], 201)
        # The pair of the manual page: the export's collection, read-only,
        # wins every conflict.
        config = self.path("vdirsyncer.conf")
        with open(config, "w") as f:
            f.write(textwrap.dedent("""\
                [general]
                status_path = "%s"

                [pair movies]
                a = "movies_local"
                b = "movies_remote"
                collections = null
                conflict_resolution = "a wins"

                [storage movies_local]
                type = "filesystem"
                path = "%s"
                fileext = ".ics"
                read_only = true

                [storage movies_remote]
                type = "caldav"
                url = "http://127.0.0.1:%d/user/movies/"
                """ % (self.path("status"), self.path("movies"), server.port)))

        def vdirsyncer(*args):
            r = tool(["vdirsyncer", "-c", config] + list(args), self.dir)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

        for round_, lines in enumerate([LINES, LATER]):
            self.put("SCHEDULE.DAT", crlf(lines))
            r = self.export()
            self.assertEqual(r.returncode, 0, r.stderr)
            if round_ == 0:
                vdirsyncer("discover")
            vdirsyncer("sync")
            exported = {uid: rest for uid, *rest in self.events().values()}
            self.assertEqual({uid: tuple(rest) for uid, rest in exported.items()},
                             server.events("/user/movies/"), "round %d" % round_)
        self.assertEqual(len(exported), 4)


if __name__ == "__main__":
    unittest.main()
