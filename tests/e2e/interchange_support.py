"""What the export and import tests share: reelregs run with the clock fixed
by libfaketime at 24 December 2026, noon in Berlin; the tools of others with
the same zone; small XMLTV listings; a fresh working directory per test."""

import datetime
import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest

from harness import FAKETIME_LIB, bin_path

ZONE = "Europe/Berlin"
NOW = "2026-12-24 12:00:00"  # local time in ZONE
BERLIN_WINTER = datetime.timezone(datetime.timedelta(hours=1))
BERLIN_SUMMER = datetime.timezone(datetime.timedelta(hours=2))
TOOLS_ENV = {"TZ": ZONE, "XMLTV_SUPPLEMENT": "/usr/share/xmltv", "LANG": "C.UTF-8"}


def local(text, zone=BERLIN_WINTER):
    return datetime.datetime.strptime(text, "%Y-%m-%d %H:%M").replace(tzinfo=zone)


# Each well-formed line with the start and end it must get, the title as the
# screens show it (bytes 128-255 through code page 437) and its channel.
SHOWINGS = [
    (b"1224 800pm145HBOTom, Jerry; and \\ back", local("2026-12-24 20:00"), local("2026-12-24 21:45"),
     "Tom, Jerry; and \\ back", "HBO"),
    (b"12241130pm130HBOAcross midnight", local("2026-12-24 23:30"), local("2026-12-25 01:00"),
     "Across midnight", "HBO"),
    (b"12311130pm200ABCNew Year & <party>", local("2026-12-31 23:30"), local("2027-01-01 01:30"),
     "New Year & <party>", "ABC"),
    (b"12251200pm130SHONoon movie", local("2026-12-25 12:00"), local("2026-12-25 13:30"),
     "Noon movie", "SHO"),
    (b"12261200am045MAXMidnight movie", local("2026-12-26 00:00"), local("2026-12-26 00:45"),
     "Midnight movie", "MAX"),
    (b"0328 130am200HBODST spring", local("2027-03-28 01:30"),
     local("2027-03-28 04:30", BERLIN_SUMMER), "DST spring", "HBO"),
    (b"1025 130am200HBODST autumn", local("2026-10-25 01:30", BERLIN_SUMMER),
     local("2026-10-25 02:30"), "DST autumn", "HBO"),
    (b"0105 930pm1304  Caf\x82 cr\x8ame \xe1", local("2027-01-05 21:30"), local("2027-01-05 23:00"),
     "Caf\u00e9 cr\u00e8me \u00df", "4"),
]
BAD = [b"1331 800pm130HBOBad month", b"0230 800pm100HBOFeb 30"]


def faked_env(extra=None):
    """The environment of reelregs with the clock at NOW in ZONE."""
    full = dict(os.environ)
    full.update({"TZ": ZONE, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "LD_PRELOAD": FAKETIME_LIB,
                 "FAKETIME": "@" + NOW, "FAKETIME_DONT_FAKE_MONOTONIC": "1",
                 "FAKETIME_DONT_RESET": "1"})
    full.update(extra or {})
    return full


def sanitized_build():
    """Whether reelregs or its helper was built with AddressSanitizer, whose
    shadow memory alone is past any memory ceiling a test sets."""
    for program in ("reelregs", "reelregs-interchange"):
        if os.path.exists(bin_path(program)):
            with open(bin_path(program), "rb") as f:
                if b"__asan_init" in f.read():
                    return True
    return False


def run(args, cwd, env=None, timeout=120, program=None, stdin=subprocess.DEVNULL):
    """reelregs (or the program at the path `program`) with the clock at NOW
    in ZONE."""
    return subprocess.run([program or bin_path("reelregs")] + list(args), cwd=cwd,
                          env=faked_env(env), capture_output=True, timeout=timeout, stdin=stdin)


def tool(args, cwd, timeout=300):
    full = dict(os.environ)
    full.update(TOOLS_ENV)
    return subprocess.run(args, cwd=cwd, env=full, capture_output=True, timeout=timeout)


def write_khal_config(config, calendar, db):
    """khal's configuration file at the path `config`: the one calendar of
    `calendar` (its [[NAME]] block), dates and times as ISO writes them in
    ZONE, khal's own database at the path `db`."""
    with open(config, "w") as f:
        f.write("[calendars]\n" + textwrap.dedent(calendar) + textwrap.dedent("""\
            [locale]
            timeformat = %%H:%%M
            dateformat = %%Y-%%m-%%d
            longdateformat = %%Y-%%m-%%d
            datetimeformat = %%Y-%%m-%%d %%H:%%M
            longdatetimeformat = %%Y-%%m-%%d %%H:%%M
            default_timezone = %s
            local_timezone = %s
            [sqlite]
            path = %s
            """ % (ZONE, ZONE, db)))


def listings(programmes, channels=(("hbo.example.com", "HBO"),)):
    """A small XMLTV file: channels (id, display name) and programmes
    (start, stop, channel id, title, category)."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<tv>"]
    for cid, name in channels:
        out.append('<channel id="%s"><display-name>%s</display-name></channel>' % (cid, name))
    for start, stop, cid, title, category in programmes:
        out.append('<programme start="%s" stop="%s" channel="%s"><title>%s</title>'
                   "<category>%s</category></programme>" % (start, stop, cid, title, category))
    out.append("</tv>")
    return ("\n".join(out) + "\n").encode()


class InterchangeTest(unittest.TestCase):
    """A fresh working directory, with helpers for its files."""

    PREFIX = "reel-interchange-"

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix=self.PREFIX)
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def put(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()
