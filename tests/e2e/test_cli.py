"""`reelregs` with arguments: the command-line tools report, check and clashes,
--help and --version, through the real binary. Each run checks the status,
stdout and stderr, and that the schedule file is byte for byte as before."""

import os
import pty
import re
import shutil
import stat
import subprocess
import tempfile
import threading
import time
import unittest

from harness import FAKETIME_LIB, SOURCE_DIR, bin_path, crlf, snapshot, start_at_main_menu
from harness import names

HINT = "reelregs: try 'reelregs --help' for more information\n"
NO_SCHEDULE = "reelregs: no SCHEDULE.DAT here yet: add a movie in reelregs, or reelregs import LISTINGS\n"
# What check says the tools do with a date that does not exist.
NONEXISTENT_DATE_NOTE = ("the purge and the report take the line as it stands; a report window, list, clashes, "
                         "next, plan and export leave it out")


def run(args, files=None, date="2026-12-24", tz="UTC", cwd=None, env=None, stdout=None):
    """Runs reelregs ARGS in a fresh directory holding `files`; returns
    (status, stdout bytes, stderr text, directory). The directory's files are
    checked unchanged by the caller through `unchanged`."""
    directory = cwd or tempfile.mkdtemp(prefix="reel-cli-")
    for name, data in (files or {}).items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)
    full_env = dict(os.environ)
    full_env.pop("TZ", None)
    if tz is not None:
        full_env["TZ"] = tz
    if date is not None:
        full_env.update({"LD_PRELOAD": FAKETIME_LIB, "FAKETIME": "@%s 10:00:00" % date,
                         "FAKETIME_DONT_RESET": "1"})
    full_env.update(env or {})
    p = subprocess.run([bin_path("reelregs"), *args], cwd=directory, env=full_env,
                       stdout=stdout or subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=60, stdin=subprocess.DEVNULL)
    return p.returncode, p.stdout or b"", p.stderr.decode("utf-8"), directory


class CliCase(unittest.TestCase):
    def tool(self, args, files=None, written=(), **kwargs):
        """Runs the tool; the files given are checked unchanged afterwards,
        except those `written`; the rest of the directory is self.left."""
        status, out, err, directory = run(args, files, **kwargs)
        self.addCleanup(shutil.rmtree, directory, True)
        self.directory = directory
        # Nothing read is ever changed, and nothing is left beside it.
        after = snapshot(directory)
        for name, data in (files or {}).items():
            if name not in written:
                self.assertEqual(after.pop(name), data, "%s changed" % name)
        self.left = after
        return status, out, err


def manual_page():
    with open(os.path.join(SOURCE_DIR, "docs", "reelregs.1")) as f:
        return f.read()


def roff_to_text(line):
    """A SYNOPSIS line of the manual page as plain words."""
    line = re.sub(r"^\.(B|I|BR|RB|IR|RI)\s+", "", line)
    line = line.replace("\\-", "-").replace('"', "")
    return " ".join(line.split())


def usage_forms(text):
    """The usage lines at the head of a help text, each form on one line
    (a form continued on the next lines is joined) and without blanks."""
    forms = []
    for line in text.split("\n\n")[0].splitlines():
        if line.startswith(" " * 8):
            forms[-1] += line
        else:
            forms.append(line.replace("Usage:", ""))
    return [f.replace(" ", "") for f in forms]


class HelpTest(CliCase):
    def test_help_lists_every_form_of_the_manual_page(self):
        status, out, err = self.tool(["--help"])
        self.assertEqual((status, err), (0, ""))
        text = out.decode()
        page = manual_page()
        synopsis = page.split(".SH SYNOPSIS", 1)[1].split(".SH", 1)[0]
        # Compared without blanks: roff sets "[" "-f" "FILE" "]" from separate words.
        forms = ["".join(roff_to_text(l) for l in block.strip().splitlines()).replace(" ", "")
                 for block in re.split(r"^\.br\s*$", synopsis, flags=re.M) if block.strip()]
        self.assertEqual(forms, usage_forms(text))
        # Every option of every help is in the manual page's OPTIONS section,
        # and every subcommand's usage is its form of the synopsis.
        options = page.split(".SH OPTIONS", 1)[1].split(".SH", 1)[0].replace("\\-", "-")
        helps = [text]
        subcommands = re.findall(r"^(?:Usage:)? +reelregs ([a-z]+) ", text, flags=re.M)
        self.assertEqual(subcommands, ["report", "list", "check", "clashes", "next", "export", "import", "plan", "week", "help"])
        for name in subcommands[:-1]:
            sub = self.tool([name, "--help"])
            self.assertEqual(sub[0], 0)
            helps.append(sub[1].decode())
            self.assertEqual(usage_forms(helps[-1]), [f for f in forms if f.startswith("reelregs%s[" % name)])
        for help_text in helps:
            for option in re.findall(r"^\s+(-[\w-]+(?:, --[\w-]+)?)", help_text, flags=re.M):
                for spelling in option.split(", "):
                    self.assertIn(spelling, options)

    def test_help_forms_print_the_subcommands_help_whatever_else_the_line_holds(self):
        export_help = self.tool(["export", "--help"])
        self.assertEqual(export_help[0], 0)
        self.assertTrue(export_help[1].startswith(b"Usage: reelregs export [-f FILE] [-q] --format ics|xmltv"))
        # (arguments, the subcommand whose help it prints)
        cases = [
            (["help", "export"], "export"),
            (["export", "-h"], "export"),
            (["export", "--bogus", "--format", "pdf", "--help"], "export"),
            (["-f", "X.DAT", "export", "--help"], "export"),
            (["import", "--help"], "import"),
            (["help", "import"], "import"),
            (["clashes", "--tuners", "x", "--help"], "clashes"),
            (["next", "--help"], "next"),
            (["help"], None),
            (["-h"], None),
        ]
        program_help = self.tool(["--help"])[1]
        for args, command in cases:
            with self.subTest(args=args):
                expected = self.tool([command, "--help"])[1] if command else program_help
                self.assertEqual(self.tool(args), (0, expected, ""))

    def test_every_help_fits_80_columns(self):
        texts = [self.tool(["--help"])[1].decode()]
        for name in ["report", "list", "check", "clashes", "next", "export", "import", "plan", "week", "help"]:
            texts.append(self.tool(["help", name])[1].decode())
        p = subprocess.run([bin_path("reelcmd"), "--help"], capture_output=True, text=True, timeout=60)
        self.assertEqual((p.returncode, p.stderr), (0, ""))
        self.assertTrue(p.stdout.startswith("Usage: reelcmd /C COMMAND-LINE\n"))
        texts.append(p.stdout)
        for text in texts:
            for line in text.splitlines():
                self.assertLessEqual(len(line), 80, line)

    def test_an_option_s_help_is_broken_only_where_the_next_word_would_pass_80_columns(self):
        for name in ["report", "list", "check", "clashes", "next", "export", "import", "plan", "week"]:
            lines = self.tool(["help", name])[1].decode().splitlines()
            for before, line in zip(lines, lines[1:]):
                # A continued help text, after a line that holds help text
                # (not the names alone of an option too long for its column).
                continued = re.match(r" {22}\S", line)
                names_alone = re.match(r"^  \S+(?: \S+)*$", before)
                if continued and not names_alone:
                    with self.subTest(command=name, line=line):
                        self.assertGreater(len(before) + 1 + len(line.split()[0]), 80, before)

    def test_reelcmd_usage(self):
        # (arguments, status, stdout starts with, stderr)
        for args, status, out, err in [
            (["--help"], 0, b"Usage: reelcmd /C COMMAND-LINE\n", b""),
            (["-h"], 0, b"Usage: reelcmd /C COMMAND-LINE\n", b""),
            (["--version"], 0, self.tool(["--version"])[1].replace(b"reelregs", b"reelcmd"), b""),
            ([], 1, b"", b"Usage: reelcmd /C command-line (reelcmd --help for more)\n"),
            (["--bogus"], 1, b"", b"Usage: reelcmd /C command-line (reelcmd --help for more)\n"),
        ]:
            with self.subTest(args=args):
                p = subprocess.run([bin_path("reelcmd"), *args], capture_output=True, timeout=60,
                                   stdin=subprocess.DEVNULL)
                self.assertEqual((p.returncode, p.stdout[:len(out)], p.stderr), (status, out, err))

    def test_the_examples_of_the_readme_and_the_manual_page_are_what_it_prints(self):
        with open(os.path.join(SOURCE_DIR, "README.md")) as f:
            readme = f.read().split("Example, with this schedule on 20 December:", 1)[1]
        schedule, session = readme.split("```", 2)[:2]
        examples = [("README.md", [l.strip() for l in schedule.splitlines() if l.strip()], session)]
        page = manual_page().split(".SH EXAMPLES", 1)[1]
        blocks = [b.split(".fi", 1)[0] for b in page.split(".nf\n")[1:3]]
        examples.append(("reelregs.1", [l for l in blocks[0].splitlines() if l.strip()], blocks[1].replace("\\-", "-")))
        for where, lines, text in examples:
            # The commands and what each prints (a line "reelregs: ..." or
            # "FILE:LINE: skipped: ..." on standard error, the rest on standard output).
            runs = [r.strip("\n").split("\n") for r in text.split("$ ")[1:]]
            self.assertEqual([r[0] for r in runs if r[0].startswith("reelregs ")],
                             ["reelregs check", "reelregs clashes"], where)
            for command, *shown in runs:
                if not command.startswith("reelregs "):
                    continue
                with self.subTest(where=where, command=command):
                    status, out, err = self.tool(command.split()[1:], {"SCHEDULE.DAT": crlf([l.encode() for l in lines])},
                                                 date="2026-12-20")
                    self.assertEqual(err.splitlines(), [l for l in shown if l.startswith("reelregs: ") or ": skipped: " in l])
                    self.assertEqual(out.decode().splitlines(),
                                     [l for l in shown if not (l.startswith("reelregs: ") or ": skipped: " in l)])

    def test_version_comes_from_the_project(self):
        with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as f:
            version = re.search(r"project\(reelregs VERSION (\S+)", f.read()).group(1)
        self.assertEqual(self.tool(["--version"]), (0, ("reelregs %s\n" % version).encode(), ""))

    def test_usage_errors_are_one_line_in_words_and_a_hint(self):
        # The hint names the help of the subcommand the error is in.
        cases = [
            (["bogus"], "unknown subcommand 'bogus'", None),
            (["help", "bogus"], "unknown subcommand 'bogus'", None),
            (["-x"], "unknown option '-x'", None),
            (["-f", "X.DAT"], "a subcommand is needed: report, list, check, clashes, next, export, import, plan, week", None),
            (["-f"], "--file needs a value: a file name", None),
            (["check", "--bogus"], "check: unknown option '--bogus'", "check"),
            (["check", "extra"], "check: unexpected argument 'extra'", "check"),
            (["check", "-f"], "--file needs a value: a file name", "check"),
            (["check", "--file="], "--file needs a value: a file name", "check"),
            (["report", "-o"], "--output needs a value: a file name", "report"),
            (["report", "-o", "R.TXT", "-o"], "--output needs a value: a file name", "report"),
            (["report", "--tuners", "2"], "report: unknown option '--tuners'", "report"),
            (["clashes", "--tuners"], "--tuners needs a value: a number from 1 to 1000", "clashes"),
            (["clashes", "--tuners", "0"],
             "--tuners 0: out of range; it takes a number from 1 to 1000", "clashes"),
            (["clashes", "--tuners", "two"],
             "--tuners two: not a number; it takes a number from 1 to 1000", "clashes"),
            (["clashes", "--tuners", "99999999999999999999"],
             "--tuners 99999999999999999999: out of range; it takes a number from 1 to 1000", "clashes"),
            (["export"], "export needs --format: ics, xmltv or vdir", "export"),
            (["export", "--format", "pdf"], "--format pdf: not ics, xmltv or vdir", "export"),
            (["export", "--format"], "--format needs a value: ics, xmltv or vdir", "export"),
            (["import"], "import needs LISTINGS.xml: the XMLTV listings file (plain, gzip or xz; - for stdin)", "import"),
            (["import", "a.xml", "b.xml"], "import: unexpected argument 'b.xml'", "import"),
            (["import", "--all=yes", "a.xml"], "--all takes no value", "import"),
            (["import", "--channel"], "--channel needs a value: ID[=ABC]", "import"),
            (["import", "--from", "2027-02-29", "a.xml"],
             "--from 2027-02-29: not a date; it takes a date (YYYY-MM-DD, today, tomorrow, yesterday, +N or -N days)", "import"),
            (["import", "--to", "12/24/2026", "a.xml"],
             "--to 12/24/2026: not a date; it takes a date (YYYY-MM-DD, today, tomorrow, yesterday, +N or -N days)", "import"),
            (["import", "--from", "tomorrow", "--to", "today", "a.xml"], "--from is after --to", "import"),
            (["import", "--channel", "=ABC", "a.xml"], "--channel =ABC: no channel id before '='", "import"),
        ]
        for args, first, command in cases:
            with self.subTest(args=args):
                hint = ("reelregs: try 'reelregs help %s' for more information\n" % command
                        if command else HINT)
                self.assertEqual(self.tool(args, {"SCHEDULE.DAT": b"x\r\n"}),
                                 (2, b"", "reelregs: " + first + "\n" + hint))

    def test_file_errors_name_the_file_in_the_systems_words(self):
        for args, err in [
            (["check"], NO_SCHEDULE),
            (["report"], NO_SCHEDULE),
            (["next"], NO_SCHEDULE),
            (["export", "--format", "ics"], NO_SCHEDULE),
            (["plan"], NO_SCHEDULE),
            (["-f", "SCHEDULE.DAT", "check"], "reelregs: SCHEDULE.DAT: No such file or directory\n"),
            (["clashes", "-f", "none/S.DAT"], "reelregs: none/S.DAT: No such file or directory\n"),
            (["check", "--file", "."], "reelregs: .: Is a directory\n"),
        ]:
            with self.subTest(args=args):
                self.assertEqual(self.tool(args), (2, b"", err))

    def test_a_failed_write_to_standard_output_is_reported(self):
        schedule = {"SCHEDULE.DAT": crlf([b"0605 830pm159HBOT", b"1305 830pm159HBOT"])}
        with open("/dev/full", "wb") as full:
            for args in (["report"], ["check"]):
                with self.subTest(args=args):
                    self.assertEqual(self.tool(args, schedule, stdout=full),
                                     (2, b"", "reelregs: standard output: No space left on device\n"))


class ManualPageTest(unittest.TestCase):
    PAGES = ["reelregs.1", "reelcmd.1"]

    def test_mandoc_finds_nothing_to_warn_of(self):
        if not shutil.which("mandoc"):
            self.skipTest("needs mandoc")
        for page in self.PAGES:
            with self.subTest(page=page):
                p = subprocess.run(["mandoc", "-T", "lint", "-W", "warning", os.path.join(SOURCE_DIR, "docs", page)],
                                   capture_output=True, text=True, timeout=60)
                self.assertEqual((p.returncode, p.stdout, p.stderr), (0, "", ""))

    def test_examples_are_set_verbatim(self):
        # Rendered 80 columns wide, an example line stays one line, unfilled and unhyphenated.
        for page, line in [("reelregs.1", "File not found in line No line number in module REELREGS at address 1A2B:3C4D"),
                           ("reelregs.1", "in 1h 25m  December  24  8:00pm to 10:15pm  HBO Night Harbor"),
                           ("reelcmd.1", "In use by Reel Register (process 1234), not written - SCHEDULE.DAT")]:
            with self.subTest(page=page, line=line):
                p = subprocess.run(["man", "-l", os.path.join(SOURCE_DIR, "docs", page)], capture_output=True,
                                   text=True, timeout=60,
                                   env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", PAGER="cat",
                                            MANPAGER="cat", LC_ALL="C.UTF-8"))
                self.assertEqual(p.returncode, 0, p.stderr)
                shown = [l.strip() for l in re.sub(r".\x08", "", p.stdout).replace("\u2010", "-").splitlines()]
                self.assertIn(line, shown)

    def test_reelcmd_page_names_the_forms_of_its_help(self):
        with open(os.path.join(SOURCE_DIR, "docs", "reelcmd.1")) as f:
            page = f.read()
        synopsis = page.split(".SH SYNOPSIS", 1)[1].split(".SH", 1)[0]
        forms = ["".join(roff_to_text(l) for l in block.strip().splitlines()).replace(" ", "")
                 for block in re.split(r"^\.br\s*$", synopsis, flags=re.M) if block.strip()]
        p = subprocess.run([bin_path("reelcmd"), "--help"], capture_output=True, text=True, timeout=60)
        self.assertEqual(forms, usage_forms(p.stdout))


class OddPlacesTest(unittest.TestCase):
    """-f naming what is no regular file, -o naming a file this user may not
    write: refused with status 2, and the thing named left as it was."""

    SCHEDULE = crlf([b"1224 800pm215HBONight Harbor", b"1224 930pm100MAXThe Long Road"])

    def directory(self):
        d = tempfile.mkdtemp(prefix="reel-cli-")
        self.addCleanup(shutil.rmtree, d, True)
        with open(os.path.join(d, "SCHEDULE.DAT"), "wb") as f:
            f.write(self.SCHEDULE)
        os.mkfifo(os.path.join(d, "pipe"))
        os.symlink("pipe", os.path.join(d, "to pipe"))
        return d

    def test_a_schedule_that_is_no_regular_file_is_said_so(self):
        d = self.directory()
        odd = {"pipe": stat.S_ISFIFO, "to pipe": stat.S_ISFIFO}
        if os.geteuid() == 0:
            # A device node of its own (the null device's numbers): even root
            # must never get it replaced by a file.
            os.mknod(os.path.join(d, "device"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
            odd["device"] = stat.S_ISCHR
        for name, kind in odd.items():
            for args in (["report", "-f", name], ["check", "-f", name], ["clashes", "-f", name],
                         ["export", "--format", "ics", "-f", name]):
                with self.subTest(args=args):
                    self.assertEqual(run(args, cwd=d)[:3],
                                     (2, b"", "reelregs: %s: not a regular file\n" % name))
                    self.assertTrue(kind(os.stat(os.path.join(d, name)).st_mode), "%s replaced" % name)
                    self.assertEqual(names(d), sorted(["SCHEDULE.DAT", *odd]))
        with open(os.path.join(d, "SCHEDULE.DAT"), "rb") as f:
            self.assertEqual(f.read(), self.SCHEDULE)

    def test_a_file_this_user_may_not_write_is_not_replaced(self):
        if os.geteuid() != 0 or not shutil.which("setpriv"):
            self.skipTest("needs root and setpriv to run the tool as a user the permissions apply to")
        nobody = 65534
        if subprocess.run(["setpriv", "--reuid=%d" % nobody, "--regid=%d" % nobody, "--clear-groups",
                           "--", "test", "-x", bin_path("reelregs")]).returncode != 0:
            self.skipTest("user %d cannot run %s" % (nobody, bin_path("reelregs")))
        d = tempfile.mkdtemp(prefix="reel-cli-")
        self.addCleanup(shutil.rmtree, d, True)
        os.chmod(d, 0o777)  # a directory everyone may write, as /tmp without its sticky bit
        for name, data, mode in (("SCHEDULE.DAT", self.SCHEDULE, 0o644), ("KEEP.TXT", b"root's own\n", 0o444)):
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)
            os.chmod(os.path.join(d, name), mode)
        for args in (["report", "-o", "KEEP.TXT"], ["export", "--format", "xmltv", "-o", "KEEP.TXT"]):
            with self.subTest(args=args):
                p = subprocess.run(["setpriv", "--reuid=%d" % nobody, "--regid=%d" % nobody, "--clear-groups",
                                    "--", bin_path("reelregs"), *args], cwd=d, capture_output=True,
                                   stdin=subprocess.DEVNULL, timeout=60, env=dict(os.environ, TZ="UTC"))
                self.assertEqual((p.returncode, p.stdout, p.stderr),
                                 (2, b"", b"reelregs: KEEP.TXT: Permission denied\n"))
                st = os.stat(os.path.join(d, "KEEP.TXT"))
                self.assertEqual((st.st_uid, stat.S_IMODE(st.st_mode)), (0, 0o444))
                with open(os.path.join(d, "KEEP.TXT"), "rb") as f:
                    self.assertEqual(f.read(), b"root's own\n")
                self.assertEqual(names(d), ["KEEP.TXT", "SCHEDULE.DAT"])


REPORT_LINES = [
    b"0305 800pm215HBONight Harbor",
    b"0306 1130am1454  The Long Road",
    b"03061200pm13056 Blue Hills",
    b"0307 900pm100MAXCaf\x82 \x01\x1b[31m",  # CP437 e-acute, a control byte, an escape sequence
    b"",
    b"1299 1am",
]


class ReportTest(CliCase):
    def screen_report(self, schedule):
        """The report the output screen writes to a file, on 4 March 1991."""
        with start_at_main_menu(files={"SCHEDULE.DAT": schedule}, date="1991-03-04") as s:
            s.send("o")
            s.wait_text("Select Output Device or Quit for Main Menu", row=24)
            s.send("F")
            s.wait_text("Enter Filename", row=24)
            s.wait_quiet(0.1)
            s.send("REPORT.TXT\r")
            deadline = time.monotonic() + 10
            while not s.has_file("REPORT.TXT") and time.monotonic() < deadline:
                time.sleep(0.02)
            s.wait_text("Select Output Device or Quit for Main Menu", row=24)
            s.wait_quiet(0.2)
            return s.read_file("REPORT.TXT")

    def test_report_is_the_output_screens_file_byte_for_byte(self):
        schedule = crlf(REPORT_LINES) + b"\x1aafter the end mark"
        expected = self.screen_report(schedule)
        self.assertIn(b"Title -----> Caf\x82 \x01\x1b[31m\r\n", expected)
        self.assertEqual(self.tool(["report"], {"SCHEDULE.DAT": schedule}, date="1991-03-04"),
                         (0, expected, ""))
        status, out, err = self.tool(["report", "-o", "REPORT.TXT"], {"SCHEDULE.DAT": schedule},
                                     date="1991-03-04")
        self.assertEqual((status, out, err), (0, b"", ""))
        self.assertEqual(self.left, {"REPORT.TXT": expected})  # no temporary file left
        # -f names another schedule; LF line ends read the same.
        self.assertEqual(self.tool(["report", "-f", "OTHER.DAT"],
                                   {"OTHER.DAT": schedule.replace(b"\r\n", b"\n")},
                                   date="1991-03-04"), (0, expected, ""))

    def test_output_dash_is_standard_output_as_file_dash_is_standard_input(self):
        files = {"SCHEDULE.DAT": crlf([b"1224 800pm215HBONight Harbor", b"1225 900pm100MAXThe Long Road"])}
        for args in [["report"], ["export", "--format", "ics"], ["export", "--format", "xmltv"],
                     ["week", "--tuners", "2"], ["week", "--format", "svg"]]:
            with self.subTest(args=args):
                status, out, err = self.tool(args, files)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(self.tool(args + ["-o", "-"], files), (0, out, ""))
                self.assertEqual(self.left, {})  # no file named "-"
        status, out, err = self.tool(["export", "--format", "vdir", "-o", "-"], files)
        self.assertEqual((status, out), (2, b""))
        self.assertIn("--format vdir needs -o DIR", err)
        self.assertEqual(self.left, {})

    def test_report_over_an_existing_file_and_never_over_the_schedule(self):
        schedule = crlf(REPORT_LINES[:3])
        status, out, err = self.tool(["report", "-o", "OUT.TXT"],
                                     {"SCHEDULE.DAT": schedule, "OUT.TXT": b"old contents"},
                                     written=("OUT.TXT",))
        self.assertEqual(status, 0)
        self.assertTrue(self.left["OUT.TXT"].startswith(b"-" * 75 + b"\r\n"))
        for name in ["SCHEDULE.DAT", "./SCHEDULE.DAT"]:
            with self.subTest(name=name):
                self.assertEqual(self.tool(["report", "-o", name], {"SCHEDULE.DAT": schedule}),
                                 (2, b"", "reelregs: %s: is the schedule file itself\n" % name))
        self.assertEqual(self.tool(["report", "-o", "nodir/OUT.TXT"], {"SCHEDULE.DAT": schedule}),
                         (2, b"", "reelregs: nodir/OUT.TXT: No such file or directory\n"))

    def test_output_to_a_fifo_or_a_device_writes_into_it_and_leaves_it_in_place(self):
        # A device or a FIFO cannot be replaced by a new file: the output goes
        # into it, and it stays what it was (as root, a rename over
        # /dev/null would have turned it into a plain file).
        schedule = crlf(REPORT_LINES[:3])
        expected = self.tool(["report"], {"SCHEDULE.DAT": schedule})[1]
        kinds = [("fifo", "NODE", False), ("fifo through a link", "LINK", False)]
        if os.geteuid() == 0:
            kinds.append(("device through a link", "LINK", True))
        for kind, name, device in kinds:
            for args, wanted in [(["report", "-o", name], expected),
                                 (["export", "--format", "ics", "-o", name], None)]:
                with self.subTest(kind=kind, command=args[0]):
                    d = tempfile.mkdtemp(prefix="reel-cli-")
                    self.addCleanup(shutil.rmtree, d, True)
                    node = os.path.join(d, "NODE")
                    if device:
                        os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))  # a null device
                    else:
                        os.mkfifo(node)
                    os.symlink("NODE", os.path.join(d, "LINK"))
                    got = []
                    reader = None
                    if not device:
                        reader = threading.Thread(
                            target=lambda: got.append(open(node, "rb").read()), daemon=True)
                        reader.start()
                    status, out, err, _ = run(args, {"SCHEDULE.DAT": schedule}, cwd=d)
                    if reader:
                        reader.join(10)
                    self.assertEqual((status, out), (0, b""), err)
                    mode = os.lstat(node).st_mode
                    self.assertTrue(stat.S_ISCHR(mode) if device else stat.S_ISFIFO(mode), kind)
                    self.assertTrue(os.path.islink(os.path.join(d, "LINK")))
                    self.assertEqual(names(d), ["LINK", "NODE", "SCHEDULE.DAT"])
                    if not device:
                        if wanted is not None:
                            self.assertEqual(got, [wanted])
                        else:
                            self.assertTrue(got[0].startswith(b"BEGIN:VCALENDAR\r\n"))

    def test_report_to_a_terminal_shows_bytes_as_the_screen_does(self):
        directory = tempfile.mkdtemp(prefix="reel-cli-")
        self.addCleanup(shutil.rmtree, directory, True)
        schedule = crlf(REPORT_LINES[3:4])
        with open(os.path.join(directory, "SCHEDULE.DAT"), "wb") as f:
            f.write(schedule)
        # On standard output, and on a terminal named by -o (/dev/tty, say).
        for named in (False, True):
            status, raw = on_terminal(["report"], directory, {"LC_ALL": "C.UTF-8"}, named)
            self.assertEqual(status, 0)
            self.assertNotIn(b"reelregs:", raw)
            self.assertIn("Title -----> Café ☺←[31m".encode(), raw)
            self.assertNotIn(b"\x1b", raw)
        with open(os.path.join(directory, "SCHEDULE.DAT"), "rb") as f:
            self.assertEqual(f.read(), schedule)


def on_terminal(args, directory, env=None, named=False):
    """Runs reelregs ARGS with standard output and standard error on one
    pseudo-terminal (with `named`, only after "-o" its name); returns
    (status, every byte the terminal got)."""
    master, slave = pty.openpty()
    if named:
        args = [*args, "-o", os.ttyname(slave)]
    p = subprocess.Popen([bin_path("reelregs"), *args], cwd=directory, env=dict(os.environ, TZ="UTC", **(env or {})),
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL if named else slave, stderr=slave)
    os.close(slave)
    raw = drain(master)
    return p.wait(timeout=30), raw


def drain(master):
    """Every byte a pseudo-terminal got, read from its master until the last
    program holding its slave has gone; the master is closed."""
    raw = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        raw += chunk
    os.close(master)
    return raw


class CursorlessTerminalTest(unittest.TestCase):
    """The full-screen program on a terminal that cannot place the cursor:
    one line on standard error, status 1, nothing drawn, no file touched."""

    def test_a_terminal_without_cursor_addressing_is_told_so(self):
        d = tempfile.mkdtemp(prefix="reel-cli-")
        self.addCleanup(shutil.rmtree, d, True)
        # A terminfo entry of its own with no cup, compiled by ncurses' tic.
        terminfo = os.path.join(d, "terminfo")
        source = os.path.join(d, "nocup.src")
        with open(source, "w") as f:
            f.write("nocup|a terminal that cannot place the cursor,\n\tcols#80, lines#25, bel=^G, cr=\\r,\n")
        subprocess.run(["tic", "-o", terminfo, source], check=True, capture_output=True)
        os.remove(source)
        for term in ("dumb", "nocup"):
            with self.subTest(term=term):
                master, slave = pty.openpty()
                p = subprocess.Popen([bin_path("reelregs")], cwd=d, stdin=slave, stdout=slave,
                                     stderr=subprocess.PIPE,
                                     env=dict(os.environ, TERM=term, TERMINFO=terminfo, TZ="UTC"))
                os.close(slave)
                with p.stderr:
                    err = p.stderr.read()
                status = p.wait(timeout=30)
                drawn = drain(master)
                self.assertEqual((status, drawn, err.decode()), (
                    1, b"", "Reel Register needs a terminal that can move the cursor; TERM=%s cannot.\n" % term))
                self.assertEqual(names(d), ["terminfo"])


class TerminalTest(unittest.TestCase):
    """Names and arguments come back in messages and in check's FILE:LINE:
    none of their bytes may act on the terminal they are shown on."""

    NAME = "evil\x1b[2J\x1b]0;title\x07\r.dat"

    def test_nothing_of_a_name_or_an_argument_acts_on_the_terminal(self):
        d = tempfile.mkdtemp(prefix="reel-cli-")
        self.addCleanup(shutil.rmtree, d, True)
        with open(os.path.join(d, self.NAME), "wb") as f:
            f.write(crlf([b"1324 830pm159SHOBad month", b"0605 830pm159HBOTitle \x1b[31m\x9b1m"]))
        runs = [["check", "-f", self.NAME], ["clashes", "-f", self.NAME], ["report", "-f", "no" + self.NAME],
                ["bogus\x1b[2J"], ["check", "--x\x1b]0;t\x07"], ["report", "-f", self.NAME]]
        for env, utf8 in (({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}, True), ({"LANG": "C", "LC_ALL": "C"}, False)):
            for args in runs:
                with self.subTest(args=args, locale=env["LANG"]):
                    status, raw = on_terminal(args, d, env)
                    self.assertIn(status, (0, 1, 2))
                    # Line ends only as CR LF or LF; no other control, and in a
                    # codeset that is not UTF-8 nothing but its characters.
                    self.assertEqual([b for b in raw.replace(b"\r\r\n", b"\n").replace(b"\r\n", b"\n")
                                      if b < 32 and b != 10 or b == 127 or (not utf8 and b >= 128)], [])
                    if utf8:
                        text = raw.decode()
                        self.assertFalse(any(0x80 <= ord(c) < 0xA0 for c in text))
                        if args[0] in ("check", "clashes") and self.NAME in args:
                            self.assertIn("evil←[2J←]0;title•♪.dat:1: ", text)
        with open(os.path.join(d, self.NAME), "rb") as f:
            self.assertTrue(f.read().startswith(b"1324"))


class CheckTest(CliCase):
    def check(self, data, name="SCHEDULE.DAT", **kwargs):
        return self.tool(["check", "-f", name] if name != "SCHEDULE.DAT" else ["check"], {name: data},
                         **kwargs)

    def test_a_clean_file(self):
        # Seen in 2027, the leap day of 2028 is near enough.
        lines = [b"0605 830pm159HBOSample Title", b"0229 100am045MAXLeap day",
                 b"12311130pm200SHOA title of exactly 32 characters"]
        self.assertEqual(self.check(crlf(lines), date="2027-12-24"),
                         (0, b"", "reelregs: SCHEDULE.DAT: 3 lines, no problem\n"))
        # LF line ends and a final byte 26 with nothing after it are fine.
        self.assertEqual(self.check(b"".join(l + b"\n" for l in lines) + b"\x1a", date="2027-12-24")[0], 0)
        self.assertEqual(self.check(b""), (0, b"", "reelregs: SCHEDULE.DAT: 0 lines, no problem\n"))

    def test_every_problem_with_its_line_and_field(self):
        cases = [
            (b"0605 830pm159HBO", "line: 16 characters, shorter than 17"),
            (b"0605 830pm159HBO" + b"x" * 33, "line: 49 characters, longer than 48"),
            (b"1305 830pm159HBOT", 'month: "13" is outside 1-12'),
            (b"x605 830pm159HBOT", 'month: "x6" is not two digits'),
            (b"0600 830pm159HBOT", 'day: "00" is outside 1-31'),
            (b"0632 830pm159HBOT", 'day: "32" is outside 1-31'),
            (b"0605 030pm159HBOT", 'start hour: " 0" is outside 1-12'),
            (b"06051330pm159HBOT", 'start hour: "13" is outside 1-12'),
            (b"06050830pm159HBOT", 'start hour: "08" has a leading zero (the form writes a blank)'),
            (b"0605 x30pm159HBOT", 'start hour: " x" is not a number'),
            (b"0605 875pm159HBOT", 'start minutes: "75" is outside 0-59'),
            (b"0605 8a0pm159HBOT", 'start minutes: "a0" is not two digits'),
            (b"0605 830PM159HBOT", 'half of day: "PM" is not am or pm'),
            (b"0605 830pmA59HBOT", 'length hours: "A" is not a digit'),
            (b"0605 830pm199HBOT", 'length minutes: "99" is outside 0-59'),
            (b"0605 830pm1x9HBOT", 'length minutes: "x9" is not two digits'),
            (b"0605 830pm000HBOT", "playing time: 0:00 (the form refuses a showing of no length)"),
            (b"0605 830pm159   T", "channel: empty"),
            (b"0605 830pm159HbOT", 'channel: "HbO" has lower-case letters (the form stores capitals)'),
            (b"0605 830pm159HBOT\tab", "title: byte 0x09 at column 18 is outside 32-126"),
            (b"0605 830pm159HBOCaf\x82", "title: byte 0x82 at column 20 is outside 32-126"),
            (b"", "line: empty"),
            (b"0431 830pm159HBOT", "date: 31 April does not exist (%s)" % NONEXISTENT_DATE_NOTE),
            (b"0230 830pm159HBOT", "date: 30 February does not exist (%s)" % NONEXISTENT_DATE_NOTE),
        ]
        good = b"0101 100am100HBOFirst"
        for line, problem in cases:
            with self.subTest(line=line):
                status, out, err = self.check(crlf([good, line]))
                self.assertEqual(status, 1)
                self.assertEqual(out.decode(), "SCHEDULE.DAT:2: %s\n" % problem)
                self.assertEqual(err, "reelregs: SCHEDULE.DAT: 1 problem in 1 of 2 lines\n")

    def test_problems_of_the_file_as_a_whole(self):
        good = [b"0101 100am100HBOFirst", b"0102 100am100HBOSecond"]
        cases = [
            # A last line with no line end.
            (crlf(good) + b"0103 100am100HBOThird",
             ["SCHEDULE.DAT:3: line: no line end after the last line"]),
            # Bytes after a byte 26, invisible to every reader.
            (crlf(good) + b"\x1a" + crlf([b"0104 100am100HBOHidden"]),
             ["SCHEDULE.DAT:3: line: 24 bytes after the end mark (byte 26), invisible to every reader"]),
            # Bytes 26 and others behind the mark: every byte behind it is counted.
            (crlf(good) + b"\x1a\x1a\x1a" + b"x" + b"\x1a" * 5000,
             ["SCHEDULE.DAT:3: line: 5003 bytes after the end mark (byte 26), invisible to every reader"]),
            # A byte 26 inside a line cuts it there.
            (crlf(good[:1]) + b"0102 100am100HBOSec\x1aond\r\n",
             ["SCHEDULE.DAT:2: line: no line end after the last line",
              "SCHEDULE.DAT:2: line: 5 bytes after the end mark (byte 26), invisible to every reader"]),
            # A line that repeats an earlier one exactly.
            (crlf(good + [good[0]]), ["SCHEDULE.DAT:3: line: repeats line 1 exactly (a duplicate showing)"]),
        ]
        for data, expected in cases:
            with self.subTest(data=data):
                status, out, err = self.check(data)
                self.assertEqual((status, out.decode().splitlines()), (1, expected))
        # An editor's end padding, bytes 26 only however many (beyond one read
        # of the file), hides nothing: the entry form writes over it.
        for padding in (b"\x1a", b"\x1a" * 3, b"\x1a" * 300000):
            with self.subTest(padding=len(padding)):
                self.assertEqual(self.check(crlf(good) + padding),
                                 (0, b"", "reelregs: SCHEDULE.DAT: 2 lines, no problem\n"))

    def test_several_problems_and_bytes_shown_through_the_code_page(self):
        data = crlf([b"1399 830am000hbo", b"\x82\x01" + b"05 830pm159HBOT" + b"\x1b[2J",
                     b"0605 830pm159HBOFine", b"0605 830pm159HBOFine"])
        status, out, err = self.check(data, "my schedule.dat")
        self.assertEqual(status, 1)
        self.assertEqual(out.decode("utf-8").splitlines(), [
            "my schedule.dat:1: line: 16 characters, shorter than 17",
            'my schedule.dat:1: month: "13" is outside 1-12',
            'my schedule.dat:1: day: "99" is outside 1-31',
            "my schedule.dat:1: playing time: 0:00 (the form refuses a showing of no length)",
            'my schedule.dat:1: channel: "hbo" has lower-case letters (the form stores capitals)',
            'my schedule.dat:2: month: "é☺" is not two digits',
            "my schedule.dat:2: month: byte 0x82 at column 1 is outside 32-126 (and 2 more)",
            "my schedule.dat:4: line: repeats line 3 exactly (a duplicate showing)",
        ])
        self.assertNotIn(b"\x1b", out)
        self.assertEqual(err, "reelregs: my schedule.dat: 8 problems in 3 of 4 lines\n")

    def test_a_long_line_across_the_read_buffer(self):
        line = b"0605 830pm159HBO" + b"y" * 300000
        status, out, err = self.check(crlf([line, line]))
        self.assertEqual(out.decode().splitlines(), [
            "SCHEDULE.DAT:1: line: 300016 characters, longer than 48",
            "SCHEDULE.DAT:2: line: 300016 characters, longer than 48",
            "SCHEDULE.DAT:2: line: repeats line 1 exactly (a duplicate showing)"])


def clash_line(month, day, start, length, channel, title):
    """A record as the entry form writes it: start "8:30pm", length "1:45"."""
    hour, rest = start.split(":")
    minutes, half = rest[:2], rest[2:]
    lh, lm = length.split(":")
    return ("%02d%02d%2d%s%s%s%s%-3s%s" % (month, day, int(hour), minutes, half, lh, lm,
                                             channel, title)).encode()


class ClashesTest(CliCase):
    CASES = [
        # (name, today, TZ, tuners, lines, expected stdout)
        ("no overlap", "2026-12-24", "UTC", 1,
         [(12, 24, "8:00pm", "1:00", "HBO", "A"), (12, 24, "9:30pm", "1:00", "MAX", "B")], ""),
        ("touching", "2026-12-24", "UTC", 1,
         [(12, 24, "8:00pm", "2:15", "HBO", "A"), (12, 24, "10:15pm", "1:00", "MAX", "B")], ""),
        ("overlap", "2026-12-24", "UTC", 1,
         [(12, 24, "8:00pm", "2:15", "HBO", "Night Harbor"), (12, 24, "9:30pm", "1:00", "4", "The Long Road")],
         "December 24 2026 9:30pm to 10:15pm\n"
         "  December  24  8:00pm to 10:15pm  HBO Night Harbor\n"
         "  December  24  9:30pm to 10:30pm  4   The Long Road\n\n"),
        ("three at once, one tuner", "2026-12-24", "UTC", 1,
         [(12, 24, "8:00pm", "3:00", "HBO", "A"), (12, 24, "9:00pm", "1:00", "MAX", "B"),
          (12, 24, "9:30pm", "1:00", "SHO", "C"), (12, 24, "11:30pm", "0:30", "TMC", "D")],
         "December 24 2026 9:00pm to 10:30pm\n"
         "  December  24  8:00pm to 11:00pm  HBO A\n"
         "  December  24  9:00pm to 10:00pm  MAX B\n"
         "  December  24  9:30pm to 10:30pm  SHO C\n\n"),
        ("three at once, two tuners", "2026-12-24", "UTC", 2,
         [(12, 24, "8:00pm", "3:00", "HBO", "A"), (12, 24, "9:00pm", "1:00", "MAX", "B"),
          (12, 24, "9:30pm", "1:00", "SHO", "C"), (12, 24, "11:30pm", "0:30", "TMC", "D")],
         "December 24 2026 9:30pm to 10:00pm\n"
         "  December  24  8:00pm to 11:00pm  HBO A\n"
         "  December  24  9:00pm to 10:00pm  MAX B\n"
         "  December  24  9:30pm to 10:30pm  SHO C\n\n"),
        ("across midnight, with an after-midnight X entry", "2026-12-24", "UTC", 1,
         # X on day 25 at 1:00 is stored as day 26, 1:00am.
         [(12, 25, "11:00pm", "2:30", "HBO", "Late"), (12, 26, "1:00am", "1:00", "MAX", "After midnight")],
         "December 26 2026 1:00am to 1:30am\n"
         "  December  25 11:00pm to  1:30am  HBO Late\n"
         "  December  26  1:00am to  2:00am  MAX After midnight\n\n"),
        ("across 31 December", "2026-12-24", "UTC", 1,
         [(1, 1, "12:15am", "1:00", "MAX", "New Year"), (12, 31, "11:30pm", "1:00", "HBO", "Old Year")],
         "January 01 2027 12:15am to 12:30am\n"
         "  December  31 11:30pm to 12:30am  HBO Old Year\n"
         "  January   01 12:15am to  1:15am  MAX New Year\n\n"),
        ("the nearest year, seen on 2 January", "2027-01-02", "UTC", 1,
         [(12, 31, "11:00pm", "2:00", "HBO", "Last year's"), (1, 1, "12:30am", "0:15", "MAX", "This year's")],
         "January 01 2027 12:30am to 12:45am\n"
         "  December  31 11:00pm to  1:00am  HBO Last year's\n"
         "  January   01 12:30am to 12:45am  MAX This year's\n\n"),
        ("noon and midnight", "2026-12-24", "UTC", 1,
         [(12, 24, "11:30am", "1:00", "HBO", "Morning"), (12, 24, "12:00pm", "1:00", "MAX", "Noon"),
          (12, 24, "12:00am", "1:00", "SHO", "Midnight"), (12, 24, "11:30pm", "0:30", "TMC", "Night")],
         "December 24 2026 12:00pm to 12:30pm\n"
         "  December  24 11:30am to 12:30pm  HBO Morning\n"
         "  December  24 12:00pm to  1:00pm  MAX Noon\n\n"),
        ("a daylight-saving change in Berlin", "2027-03-20", "Europe/Berlin", 1,
         # At 2:00 the clocks go to 3:00: a 2:00 showing from 1:00 ends at 4:00.
         [(3, 28, "1:00am", "2:00", "HBO", "Spring"), (3, 28, "3:30am", "0:15", "MAX", "Early")],
         "March 28 2027 3:30am to 3:45am\n"
         "  March     28  1:00am to  4:00am  HBO Spring\n"
         "  March     28  3:30am to  3:45am  MAX Early\n\n"),
        ("a daylight-saving change in New York", "2026-10-20", "America/New_York", 1,
         # At 2:00 the clocks go back to 1:00: three real hours from midnight end at 2:00.
         [(11, 1, "12:00am", "3:00", "HBO", "Fall back"), (11, 1, "2:15am", "0:30", "MAX", "After")],
         ""),
        ("the same movie on two channels", "2026-12-24", "UTC", 1,
         [(12, 24, "8:00pm", "1:45", "HBO", "Same Movie"), (12, 24, "8:00pm", "1:45", "MAX", "Same Movie")],
         "December 24 2026 8:00pm to 9:45pm\n"
         "  December  24  8:00pm to  9:45pm  HBO Same Movie\n"
         "  December  24  8:00pm to  9:45pm  MAX Same Movie\n\n"),
        ("two stretches, a showing in both", "2026-12-24", "UTC", 1,
         [(12, 24, "8:00pm", "1:00", "HBO", "A"), (12, 24, "8:30pm", "1:00", "MAX", "B"),
          (12, 24, "9:00pm", "1:00", "SHO", "C")],
         "December 24 2026 8:30pm to 9:00pm\n"
         "  December  24  8:00pm to  9:00pm  HBO A\n"
         "  December  24  8:30pm to  9:30pm  MAX B\n\n"
         "December 24 2026 9:00pm to 9:30pm\n"
         "  December  24  8:30pm to  9:30pm  MAX B\n"
         "  December  24  9:00pm to 10:00pm  SHO C\n\n"),
    ]

    def test_table_of_cases(self):
        for name, today, tz, tuners, records, expected in self.CASES:
            with self.subTest(name):
                data = crlf([clash_line(*r) for r in records])
                args = ["clashes"] + (["--tuners", str(tuners)] if tuners != 1 else [])
                status, out, err = self.tool(args, {"SCHEDULE.DAT": data}, date=today, tz=tz)
                self.assertEqual(out.decode(), expected)
                self.assertEqual(status, 1 if expected else 0)
                groups = expected.count("\n\n")
                self.assertEqual(err, "reelregs: SCHEDULE.DAT: %s among %d showings%s\n" % (
                    "%d clash%s" % (groups, "" if groups == 1 else "es") if groups else "no clash",
                    len(records), " with %d tuners" % tuners if tuners > 1 else ""))

    def test_bad_dates_and_times_are_skipped_with_a_warning(self):
        data = crlf([clash_line(12, 24, "8:00pm", "2:00", "HBO", "Kept"),
                     b"1324 830pm100MAXBad month", b"0229 900pm100SHOLeap day",
                     b"", b"0431 900pm100SHONo such day", b"1224 900pm000TMCNo length",
                     clash_line(12, 24, "9:00pm", "1:00", "hbo", "Lower-case channel, still a showing")])
        status, out, err = self.tool(["clashes"], {"SCHEDULE.DAT": data})
        self.assertEqual(status, 1)
        self.assertEqual(err.splitlines(), [
            'SCHEDULE.DAT:2: skipped: month: "13" is outside 1-12',
            "SCHEDULE.DAT:3: skipped: date: 29 February falls in no year next to 2026",
            "SCHEDULE.DAT:4: skipped: line: empty",
            "SCHEDULE.DAT:5: skipped: date: 31 April does not exist",
            "SCHEDULE.DAT:6: skipped: playing time: 0:00 (the form refuses a showing of no length)",
            "reelregs: SCHEDULE.DAT: 1 clash among 2 showings, 5 lines skipped"])
        self.assertEqual(out.decode(), "December 24 2026 9:00pm to 10:00pm\n"
                                       "  December  24  8:00pm to 10:00pm  HBO Kept\n"
                                       "  December  24  9:00pm to 10:00pm  hbo Lower-case channel, still a showing\n\n")
        # Seen in 2027, the leap day of 2028 is near enough.
        status, out, err = self.tool(["clashes"], {"SCHEDULE.DAT": crlf([b"0229 900pm100SHOLeap day"])},
                                     date="2027-12-24")
        self.assertEqual((status, out, err), (0, b"", "reelregs: SCHEDULE.DAT: no clash among 1 showing\n"))

    def test_the_rows_line_up_whatever_the_month_and_the_end(self):
        for name, today, tz, tuners, records, expected in self.CASES:
            rows = [l for l in expected.splitlines() if l.startswith("  ")]
            # The channel starts in one column: after the padded date, start and end.
            self.assertEqual({len(re.match(r"  \w+ +\d\d +\d+:\d\d[ap]m to +\d+:\d\d[ap]m  ", r).group(0))
                              for r in rows} - {35}, set(), name)

    def test_the_system_zone_when_tz_is_unset(self):
        data = crlf([clash_line(12, 24, "8:00pm", "2:00", "HBO", "A"), clash_line(12, 24, "9:00pm", "2:00", "MAX", "B")])
        status, out, err = self.tool(["clashes"], {"SCHEDULE.DAT": data}, tz=None)
        self.assertEqual(status, 1)
        self.assertEqual(out.decode().splitlines()[0], "December 24 2026 9:00pm to 10:00pm")


WINDOW_LINES = [
    clash_line(12, 23, "9:00pm", "1:00", "HBO", "Yesterday"),
    clash_line(12, 24, "8:00pm", "2:15", "HBO", "Tonight"),
    b"1324 830pm159SHOLucky Thirteen",
    clash_line(12, 25, "12:30am", "1:30", "MAX", "After midnight"),
    clash_line(1, 5, "7:00pm", "1:00", "SHO", "Next year"),
    clash_line(12, 24, "9:00am", "1:00", "TMC", "This morning"),
]


class WindowTest(CliCase):
    """report --from/--to and next, on 24 December 2026."""

    def test_a_report_window_is_the_report_of_the_lines_in_it(self):
        # (arguments, the lines of WINDOW_LINES the report holds)
        cases = [
            (["--from", "today", "--to", "today"], [1, 5]),
            (["--from", "tomorrow"], [3, 4]),
            (["--to", "today"], [0, 1, 5]),
            (["--from", "2026-12-25", "--to", "2027-01-05"], [3, 4]),
            (["--from", "2027-01-06"], []),
        ]
        schedule = crlf(WINDOW_LINES)
        for args, kept in cases:
            with self.subTest(args=args):
                expected = self.tool(["report"], {"SCHEDULE.DAT": crlf([WINDOW_LINES[i] for i in kept])})[1]
                self.assertEqual(self.tool(["report", *args], {"SCHEDULE.DAT": schedule}),
                                 (0, expected, 'SCHEDULE.DAT:3: skipped: month: "13" is outside 1-12\n'))
        self.assertEqual(self.tool(["report", "--from", "tomorrow", "--to", "today"], {"SCHEDULE.DAT": schedule}),
                         (2, b"", "reelregs: --from is after --to\n"
                                  "reelregs: try 'reelregs help report' for more information\n"))

    def test_next_counts_down_to_each_showing(self):
        # (name, now: local time or seconds since the epoch, TZ, arguments, lines, stdout)
        cases = [
            ("the next five, across the year end", "2026-12-24 18:35:00", "UTC", [], WINDOW_LINES,
             "in 1h 25m      December  24  8:00pm to 10:15pm  HBO Tonight\n"
             "in 5h 55m      December  25 12:30am to  2:00am  MAX After midnight\n"
             "in 12d 0h 25m  January   05  7:00pm to  8:00pm  SHO Next year\n"),
            ("--count, and -f before the subcommand", "2026-12-24 18:35:00", "UTC",
             ["--count", "1"], WINDOW_LINES, "in 1h 25m  December  24  8:00pm to 10:15pm  HBO Tonight\n"),
            ("23:35 UTC, the evening in New York", 1798155300, "America/New_York", [], WINDOW_LINES[:2],
             "in 1h 25m  December  24  8:00pm to 10:15pm  HBO Tonight\n"),
            ("starting now, started a second ago", "2026-12-24 20:00:00", "UTC", [],
             [clash_line(12, 24, "8:00pm", "1:00", "HBO", "Now"), clash_line(12, 24, "7:59pm", "1:00", "MAX", "Begun"),
              clash_line(12, 24, "8:01pm", "1:00", "SHO", "Soon")],
             "now    December  24  8:00pm to  9:00pm  HBO Now\n"
             "in 1m  December  24  8:01pm to  9:01pm  SHO Soon\n"),
            ("23:35 UTC, the night in UTC", 1798155300, "UTC", [], WINDOW_LINES[:2], ""),
            ("real minutes across the spring change", 1806190200, "Europe/Berlin", [],
             [clash_line(3, 28, "3:30am", "1:00", "HBO", "Early")],
             "in 2h 0m  March     28  3:30am to  4:30am  HBO Early\n"),
            ("nothing to come", "2026-12-24 23:00:00", "UTC", [], WINDOW_LINES[:2], ""),
        ]
        for name, now, tz, args, lines, expected in cases:
            with self.subTest(name):
                # libfaketime reads a time of day in the zone of TZ, seconds as they are.
                clock = ({"FAKETIME": "@%d" % now, "FAKETIME_FMT": "%s"} if isinstance(now, int)
                         else {"FAKETIME": "@" + now})
                status, out, err = self.tool(["-f", "S.DAT", "next", *args], {"S.DAT": crlf(lines)}, tz=tz,
                                             env=clock)
                # Nothing to come is said, status 1.
                self.assertEqual((status, out.decode()), (0 if expected else 1, expected))
                self.assertEqual(err, ('S.DAT:3: skipped: month: "13" is outside 1-12\n' if lines is WINDOW_LINES else "")
                                 + ("" if expected else "reelregs: nothing ahead in S.DAT\n"))


class Contains(str):
    """An expected output that must hold this text, not be it."""


AGENDA = [
    b"1224 800pm215HBONight Harbor",
    b"1225 930pm100MAXThe Long Road",
    b"0231 900pm100SHONo Such Day",
    b"1224 900am100TMCCaf\x82 Morning",
    b"1223 900pm100HBOYesterday",
]
TODAY_AND_AFTER = ("Thursday December 24 2026\n"
                   "   9:00am to 10:00am  TMC Caf\u00e9 Morning\n"
                   "   8:00pm to 10:15pm  HBO Night Harbor\n"
                   "\n"
                   "Friday December 25 2026\n"
                   "   9:30pm to 10:30pm  MAX The Long Road\n")
YESTERDAY_AND_TODAY = ("Wednesday December 23 2026\n"
                       "   9:00pm to 10:00pm  HBO Yesterday\n"
                       "\n"
                       "Thursday December 24 2026\n"
                       "   9:00am to 10:00am  TMC Caf\u00e9 Morning\n"
                       "   8:00pm to 10:15pm  HBO Night Harbor\n")
TOMORROW = "Friday December 25 2026\n   9:30pm to 10:30pm  MAX The Long Road\n"
NO_SUCH_DAY = "SCHEDULE.DAT:3: skipped: date: 31 February does not exist\n"
DATE_FORMS = "YYYY-MM-DD, today, tomorrow, yesterday, +N or -N days"
HELP_HELP = ("Usage: reelregs help [SUBCOMMAND]\n\n"
             "The usage and options of SUBCOMMAND (report, list, check, clashes, next, export,\n"
             "import, plan, week); without one, the usage of every form of reelregs.\n\n"
             "Options:\n"
             "  SUBCOMMAND          the subcommand\n"
             "  -h, --help          this text\n")


def usage(text, command):
    return "reelregs: %s\nreelregs: try 'reelregs help %s' for more information\n" % (text, command)


class CommandLineTest(CliCase):
    """The command line case by case, on 24 December 2026 at 10:00 UTC."""

    # (arguments, the schedule's lines or None for no schedule, status, stdout, stderr)
    CASES = [
        (["help", "help"], None, 0, HELP_HELP, ""),
        (["help", "--help"], None, 0, HELP_HELP, ""),
        # The agenda in time order, from today on unless --from says.
        (["list"], AGENDA, 0, TODAY_AND_AFTER, NO_SUCH_DAY),
        (["list", "-q"], AGENDA, 0, TODAY_AND_AFTER, ""),
        (["-q", "list"], AGENDA, 0, TODAY_AND_AFTER, ""),
        (["list", "--quiet", "--from", "tomorrow"], AGENDA, 0, TOMORROW, ""),
        # One parser of dates for every subcommand.
        (["list", "-q", "--from", "2026-12-23", "--to", "2026-12-24"], AGENDA, 0, YESTERDAY_AND_TODAY, ""),
        (["list", "-q", "--from", "yesterday", "--to", "today"], AGENDA, 0, YESTERDAY_AND_TODAY, ""),
        (["list", "-q", "--from", "-1", "--to", "+0"], AGENDA, 0, YESTERDAY_AND_TODAY, ""),
        (["list", "-q", "--from=+1", "--to=2026-12-25"], AGENDA, 0, TOMORROW, ""),
        (["list", "-q", "--from", "2026-1-5", "--to", "2026-12-23"], AGENDA, 0,
         "Wednesday December 23 2026\n   9:00pm to 10:00pm  HBO Yesterday\n", ""),
        (["list", "--from", "2026-13-1"], AGENDA, 2, "",
         usage("--from 2026-13-1: not a date; it takes a date (%s)" % DATE_FORMS, "list")),
        (["list", "--from", "+100001"], AGENDA, 2, "",
         usage("--from +100001: not a date; it takes a date (%s)" % DATE_FORMS, "list")),
        (["report", "--to", "2026-12-1-"], AGENDA, 2, "",
         usage("--to 2026-12-1-: not a date; it takes a date (%s)" % DATE_FORMS, "report")),
        (["list", "-q", "--from", "2027-01-01"], AGENDA, 1, "",
         "reelregs: nothing listed from 2027-01-01 on in SCHEDULE.DAT\n"),
        (["list", "--to", "yesterday"], AGENDA, 2, "", usage("--to yesterday is before today, where the list starts", "list")),
        (["import", "--to", "yesterday", "a.xml"], AGENDA, 2, "",
         usage("--to yesterday is before today, where the import starts", "import")),
        (["import", "--from", "-3", "--to", "yesterday", "a.xml"], AGENDA, 2, "",
         "reelregs: a.xml: No such file or directory\n"),
        (["import", "--from", "today", "--to", "yesterday", "a.xml"], AGENDA, 2, "",
         usage("--from is after --to", "import")),
        # Numbers: out of range, or not a number; one range of tuners.
        (["next", "--count", "-1"], AGENDA, 2, "", usage("--count -1: out of range; it takes a number from 1 to 1000", "next")),
        (["next", "--count=1001"], AGENDA, 2, "", usage("--count 1001: out of range; it takes a number from 1 to 1000", "next")),
        (["next", "--count", "x1"], AGENDA, 2, "", usage("--count x1: not a number; it takes a number from 1 to 1000", "next")),
        (["clashes", "--tuners", "1001"], AGENDA, 2, "",
         usage("--tuners 1001: out of range; it takes a number from 1 to 1000", "clashes")),
        (["plan", "--tuners", "1001"], AGENDA, 2, "",
         usage("--tuners 1001: out of range; it takes a number from 1 to 1000", "plan")),
        # Nothing ahead.
        (["next"], AGENDA[4:], 1, "", "reelregs: nothing ahead in SCHEDULE.DAT\n"),
        (["next", "-q"], AGENDA[2:3], 1, "", "reelregs: nothing ahead in SCHEDULE.DAT\n"),
        # A 31 February: the report takes it as it stands, the others leave it out and say so.
        (["report"], AGENDA[2:3], 0, Contains("Title -----> No Such Day"), ""),
        (["check"], AGENDA[2:3], 1,
         "SCHEDULE.DAT:1: date: 31 February does not exist (%s)\n" % NONEXISTENT_DATE_NOTE,
         "reelregs: SCHEDULE.DAT: 1 problem in 1 of 1 line\n"),
        (["clashes"], AGENDA[:3], 0, "", NO_SUCH_DAY + "reelregs: SCHEDULE.DAT: no clash among 2 showings, 1 line skipped\n"),
        (["clashes", "-q"], AGENDA[:3], 0, "", "reelregs: SCHEDULE.DAT: no clash among 2 showings, 1 line skipped\n"),
        (["export", "--format", "ics", "-q"], AGENDA[2:3], 1, "",
         "reelregs: SCHEDULE.DAT: no showing to export; nothing written\n"),
        # In a directory without a schedule.
        (["list"], None, 2, "", NO_SCHEDULE),
        (["clashes", "-q"], None, 2, "", NO_SCHEDULE),
        (["-f", "OTHER.DAT", "list"], None, 2, "", "reelregs: OTHER.DAT: No such file or directory\n"),
    ]

    def test_table_of_cases(self):
        for args, lines, status, out, err in self.CASES:
            with self.subTest(args=args, lines=lines):
                files = {"SCHEDULE.DAT": crlf(lines)} if lines is not None else {}
                got = self.tool(args, files)
                if isinstance(out, Contains):
                    self.assertIn(out, got[1].decode("utf-8"))
                    got = (got[0], out, got[2])
                self.assertEqual((got[0], got[1] if isinstance(out, Contains) else got[1].decode("utf-8"), got[2]),
                                 (status, out, err))

    def test_the_help_names_each_status_1_and_the_forms_of_each_date(self):
        text = self.tool(["--help"])[1].decode()
        self.assertIn("Exit status: 0 done; 1 list: nothing listed, check: problems found, clashes: clashes "
                      "found, next: nothing ahead, export: nothing to export, plan: titles left out, week: no "
                      "showing in the days shown; 2 a usage error or a file error.", " ".join(text.split()))
        for name in ["report", "list", "export", "import", "plan"]:
            with self.subTest(name=name):
                rows = re.split(r"\n(?=  -)", self.tool(["help", name])[1].decode().split("Options:\n", 1)[1])
                dates = [" ".join(r.split()) for r in rows if " DATE " in r]
                self.assertEqual(len(dates), 2)
                for row in dates:
                    self.assertTrue(row.endswith("(%s)" % DATE_FORMS), row)


class PagerTest(unittest.TestCase):
    """list on a terminal: the agenda through $PAGER (default less -FRX),
    which reads it from a pipe; written to a pipe, no pager."""

    LINES = [b"1224 800pm215HBONight Harbor", b"1224 900am100TMCCaf\x82 Morning"]
    SHOWN = ("Thursday December 24 2026\n"
             "   9:00am to 10:00am  TMC Caf\u00e9 Morning\n"
             "   8:00pm to 10:15pm  HBO Night Harbor\n").encode()

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="reel-pager-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        # A `less` of our own first on PATH: it keeps its arguments, whether
        # its input is a terminal, and what it was given.
        self.bin = os.path.join(self.dir, "bin")
        os.mkdir(self.bin)
        with open(os.path.join(self.bin, "less"), "w") as f:
            f.write('#!/bin/sh\nprintf "%s|" "$@" > ARGS\n[ -t 0 ] && echo terminal >> ARGS\ncat > PAGED\n')
        os.chmod(os.path.join(self.bin, "less"), 0o755)

    def write(self, lines):
        with open(os.path.join(self.dir, "SCHEDULE.DAT"), "wb") as f:
            f.write(crlf(lines))

    def run_list(self, pager=None, on_terminal=True):
        env = dict(os.environ, TZ="UTC", PATH=self.bin + os.pathsep + os.environ["PATH"], LD_PRELOAD=FAKETIME_LIB,
                   FAKETIME="@2026-12-24 08:00:00", FAKETIME_DONT_RESET="1", LC_ALL="C.UTF-8")
        env.pop("PAGER", None)
        if pager is not None:
            env["PAGER"] = pager
        master, slave = pty.openpty() if on_terminal else (None, subprocess.PIPE)
        try:
            p = subprocess.run([bin_path("reelregs"), "list"], cwd=self.dir, env=env, stdout=slave,
                               stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=60)
        finally:
            if on_terminal:
                os.close(slave)
                os.close(master)
        return p.returncode, p.stdout, p.stderr.decode()

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_the_default_pager_is_less_frx_reading_a_pipe(self):
        self.write(self.LINES)
        self.assertEqual(self.run_list(), (0, None, ""))
        self.assertEqual(self.read("ARGS"), b"-FRX|")
        # Shown as on a terminal: the code page's glyph, never the raw byte.
        self.assertEqual(self.read("PAGED"), self.SHOWN)

    def test_pager_is_the_users_and_a_pipe_gets_no_pager(self):
        self.write(self.LINES)
        self.assertEqual(self.run_list(pager="cat > MINE"), (0, None, ""))
        self.assertEqual(self.read("MINE"), self.SHOWN)
        status, out, err = self.run_list(on_terminal=False)
        self.assertEqual((status, out, err), (0, self.SHOWN, ""))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "ARGS")))

    def test_a_pager_that_cannot_be_started_is_said_so(self):
        self.write(self.LINES)
        status, out, err = self.run_list(pager="nosuchpager -x")
        self.assertEqual(status, 2)
        # The shell's word on it, then ours.
        self.assertRegex(err, r"\Ash: .*nosuchpager: not found\nreelregs: PAGER: nosuchpager -x: could not be started\n\Z")

    def test_a_pager_that_quits_early_ends_the_list_quietly(self):
        # Far more than a pipe holds, to a pager that reads a line and quits (q in less).
        self.write([b"1224 800pm215HBONight Harbor %05d" % i for i in range(5000)])
        self.assertEqual(self.run_list(pager="head -n 1 > FIRST"), (0, None, ""))
        self.assertEqual(self.read("FIRST"), b"Thursday December 24 2026\n")


if __name__ == "__main__":
    unittest.main()
