"""The schedule's lock beyond one program: it lasts while a command the
program started still runs, however the program ended (a sort or an editor
left behind by a SIGKILL would otherwise rename its copy over a later
program's entries); a reelcmd run from a shell may not rewrite a schedule a
running program holds, while the one the program starts goes on; a second
name of the schedule (a hard link) is never split by a rewrite; every writer
first gives a lone OLD.DAT its name back; the lock lives on a lock file that
only those who may write the schedule can open, so a user who may only read
it cannot lock its owner out."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from harness import (INTRO, MORE_ON_CHANNEL, Session, add_entry, bin_path, children, crlf,
                     expect_fatal, failed_sort, gone, open_sort_screen, run_interpreter, start_at_main_menu,
                     start_purge, wait_until)
from harness import names
from interchange_support import listings, run

TODAY = "2026-06-15"
LINES = [b"0620 830pm130HBOSTAYS", b"0701 9:00am045MAXALSO", b"0615 700pm100HBOTODAY"]
SCHEDULE = crlf(LINES)
ENTRY = b"0605 830pm130HBONEW ENTRY\r\n"
SELECT = "Press the Key of your Selection"


def running_here(pid):
    return b"Reel Register is already running on SCHEDULE.DAT (process %d)\r\n" % pid


def in_use(pid, command):
    return b"Reel Register cannot run on SCHEDULE.DAT: in use by process %d (%s)\r\n" % (pid, command)


def refused(test, workdir, env=None, **session):
    """A program started on a held schedule: the bytes it wrote, having
    touched no file and ended with status 1."""
    before = names(workdir)
    with Session(workdir=workdir, intro=False, env=env, **session) as s:
        test.assertEqual(s.wait_exit(), 1)
        test.assertTrue(s.restored())
        raw = bytes(s.raw)
    test.assertEqual(names(workdir), before)
    return raw


def workdir(test, files=None):
    d = tempfile.mkdtemp(prefix="reel-lock-")
    test.addCleanup(shutil.rmtree, d, True)
    shutil.copy(INTRO, d)
    for name, data in (files or {}).items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    return d


def read(d, name="SCHEDULE.DAT"):
    with open(os.path.join(d, name), "rb") as f:
        return f.read()


class Gate:
    """A FIFO a command waits on until the test lets it go."""

    def __init__(self, test):
        d = tempfile.mkdtemp(prefix="reel-gate-")
        test.addCleanup(shutil.rmtree, d, True)
        self.dir = d
        self.path = os.path.join(d, "gate")
        os.mkfifo(self.path)
        # Made by a command once it is set to wait.
        self.ready = os.path.join(d, "ready")
        test.addCleanup(self.open, True)

    def script(self, name, body):
        """An executable script in the gate's directory."""
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, 0o755)
        return path

    def open(self, quietly=False):
        """Lets the waiting command go on."""
        try:
            fd = os.open(self.path, os.O_WRONLY | os.O_NONBLOCK)
        except OSError:
            if quietly:
                return
            raise
        os.write(fd, b"go\n")
        os.close(fd)


def under_a_shell(**kwargs):
    """The program started by a shell, as from a terminal: the shell is the
    session's leader, so the program's end hangs up nothing it started."""
    return start_at_main_menu(program="/bin/sh", args=["-c", '"$0"; exec sleep 600', bin_path("reelregs")],
                              **kwargs)


def program_pid(s):
    return wait_until(lambda: children(s.proc.pid) and children(s.proc.pid)[0], "the program")


class OrphanedCommands(unittest.TestCase):
    def test_a_sort_left_behind_keeps_the_lock_until_it_ends(self):
        d = workdir(self, {"SCHEDULE.DAT": SCHEDULE})
        gate = Gate(self)
        # The command interpreter, as the program starts it, waits at the
        # gate before the sort (the introduction goes straight through). The
        # program's end hangs up the console the sort runs on; this one
        # carries on regardless, as a command that ignores the hang-up does.
        comspec = gate.script("hold-command",
                              'case "$2" in SORT*) trap "" HUP; : > %s; read go < %s;; esac\nexec %s "$@"\n'
                              % (gate.ready, gate.path, bin_path("reelcmd")))
        with under_a_shell(workdir=d, date=TODAY, env={"COMSPEC": comspec}) as s:
            program = program_pid(s)
            open_sort_screen(s)
            s.send("r")
            command = wait_until(lambda: children(program) and children(program)[0], "the sort")
            wait_until(lambda: os.path.exists(gate.ready), "the sort at the gate")
            os.kill(program, signal.SIGKILL)
            wait_until(lambda: gone(program), "the program's end")
            # The sort still runs: a new program is refused and names it.
            self.assertEqual(refused(self, d, date=TODAY), in_use(command, b"hold-command"))
            gate.open()
            wait_until(lambda: gone(command), "the sort's end")
        self.assertEqual(read(d), crlf(sorted(LINES, reverse=True)))
        # Now the lock is free, and an entry made after the sort stays.
        with start_at_main_menu(workdir=d, date=TODAY) as s:
            add_entry(s)
            s.wait_text(MORE_ON_CHANNEL, row=18)
        self.assertEqual(read(d), crlf(sorted(LINES, reverse=True)) + ENTRY)

    def test_an_editor_left_behind_keeps_the_lock_until_it_ends(self):
        d = workdir(self, {"SCHEDULE.DAT": SCHEDULE})
        gate = Gate(self)
        # An editor that waits, then saves the file with one more line; it
        # carries on when the program's end hangs up its terminal.
        editor = gate.script("slow-editor",
                             'trap "" HUP\n: > %s\nread go < %s\nprintf "0622 800pm100HBOEDITED\\r\\n" >> "$1"\n'
                             % (gate.ready, gate.path))
        with under_a_shell(workdir=d, date=TODAY, env={"EDITOR": editor, "VISUAL": ""}) as s:
            program = program_pid(s)
            s.send("m")
            s.wait_text("MODIFY SCHEDULE")
            s.send("e")
            interpreter = wait_until(lambda: children(program) and children(program)[0], "the interpreter")
            editor_pid = wait_until(lambda: children(interpreter) and children(interpreter)[0], "the editor")
            wait_until(lambda: os.path.exists(gate.ready), "the editor at the gate")
            os.kill(program, signal.SIGKILL)
            wait_until(lambda: gone(program), "the program's end")
            raw = refused(self, d, date=TODAY)
            self.assertIn(raw, (in_use(interpreter, b"reelcmd"), in_use(editor_pid, b"slow-editor")))
            gate.open()
            wait_until(lambda: gone(interpreter), "the editor's end")
        with start_at_main_menu(workdir=d, date=TODAY) as s:
            add_entry(s)
            s.wait_text(MORE_ON_CHANNEL, row=18)
        self.assertEqual(read(d), SCHEDULE + b"0622 800pm100HBOEDITED\r\n" + ENTRY)


class ReelcmdBesideTheProgram(unittest.TestCase):
    def test_a_shells_reelcmd_may_not_rewrite_a_held_schedule_the_programs_own_may(self):
        d = workdir(self, {"SCHEDULE.DAT": SCHEDULE})
        with start_at_main_menu(workdir=d, date=TODAY) as s:
            held = b"In use by Reel Register (process %d), not written - " % s.proc.pid
            for line in ("SORT <SCHEDULE.DAT >SCHEDULE.DAT", "SORT /R <SCHEDULE.DAT >SCHEDULE.DAT",
                         "TYPE SCHEDULE.DAT >>SCHEDULE.DAT", "TYPE SCHEDULE.DAT >COPY.TXT"):
                with self.subTest(line=line):
                    done = run_interpreter(line, d)
                    self.assertNotEqual(done.returncode, 0)
                    self.assertIn(held + line.rsplit(">", 1)[1].encode(), done.stderr)
                    self.assertEqual(read(d), SCHEDULE)
                    self.assertFalse(os.path.exists(os.path.join(d, "COPY.TXT")))
            # A descriptor number in the variable proves nothing: a shell's
            # own open of the directory holds no lock.
            own = os.open(d, os.O_RDONLY | os.O_DIRECTORY)
            try:
                done = subprocess.run([bin_path("reelcmd"), "/C", "SORT <SCHEDULE.DAT >SCHEDULE.DAT"], cwd=d,
                                      env={**os.environ, "REEL_LOCK_FDS": str(own)}, pass_fds=(own,),
                                      capture_output=True, timeout=30)
            finally:
                os.close(own)
            self.assertNotEqual(done.returncode, 0)
            self.assertIn(held, done.stderr)
            self.assertEqual(read(d), SCHEDULE)
            # Reading is free, and the program's own sort goes on.
            self.assertEqual(run_interpreter("TYPE SCHEDULE.DAT", d).stdout, SCHEDULE)
            inode = os.stat(os.path.join(d, "SCHEDULE.DAT")).st_ino
            open_sort_screen(s)
            s.send("n")
            wait_until(lambda: os.stat(os.path.join(d, "SCHEDULE.DAT")).st_ino != inode, "the sorted file")
            s.send("qq")
            s.wait_text("MAIN MENU")
            self.assertEqual(read(d), crlf(sorted(LINES)))
        # With no program on it, a shell's sort works.
        done = run_interpreter("SORT /R <SCHEDULE.DAT >SCHEDULE.DAT", d)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(read(d), crlf(sorted(LINES, reverse=True)))


class SecondName(unittest.TestCase):
    def linked(self):
        one, two = workdir(self, {"SCHEDULE.DAT": SCHEDULE}), workdir(self)
        os.link(os.path.join(one, "SCHEDULE.DAT"), os.path.join(two, "SCHEDULE.DAT"))
        return one, two

    def assert_still_one_file(self, one, two, data):
        a, b = os.stat(os.path.join(one, "SCHEDULE.DAT")), os.stat(os.path.join(two, "SCHEDULE.DAT"))
        self.assertEqual((a.st_ino, a.st_nlink), (b.st_ino, 2))
        self.assertEqual(read(one), data)

    def test_sort_and_purge_say_so_instead_of_splitting_the_names(self):
        one, two = self.linked()
        with start_at_main_menu(workdir=one, date=TODAY) as s:
            failed_sort(s, "File has more than one name (hard links), not replaced - SCHEDULE.DAT")
            self.assert_still_one_file(one, two, SCHEDULE)
            start_purge(s)
            expect_fatal(self, s, "Path/File access error")
        self.assert_still_one_file(one, two, SCHEDULE)
        self.assertEqual(names(one), ["REELREGS.SCR", "SCHEDULE.DAT"])


HOSTILE_HOLDER = r"""
import ctypes, fcntl, os, struct, sys
name = bytes.fromhex(sys.argv[2])
fd = os.open(os.path.join(sys.argv[1], ".reelregs.lock"), os.O_RDWR | os.O_CREAT, 0o600)
fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_WRLCK, 0, 0, 0, 0))
if sys.argv[3] == "comm":
    ctypes.CDLL(None).prctl(15, ctypes.c_char_p(name), 0, 0, 0)  # PR_SET_NAME
else:
    os.pwrite(fd, b"%d " % os.getpid() + name + b"\n", 0)
print("held", flush=True)
sys.stdin.read()
"""


class HostileHolder(unittest.TestCase):
    def test_what_the_holder_calls_itself_never_acts_on_the_terminal(self):
        # Its command name (another user's prctl) or the line it wrote into
        # the lock file: an OSC 52 that would write the clipboard, a C1 CSI, a
        # right-to-left override.
        names_ = [b"\x1b]52;c;QQ==\x07", b"\xc2\x9b31m\xe2\x80\xaeX"]
        for where in ("comm", "lock file"):
            for name in names_:
                with self.subTest(where=where, name=name):
                    d = workdir(self, {"SCHEDULE.DAT": SCHEDULE})
                    holder = subprocess.Popen([sys.executable, "-c", HOSTILE_HOLDER, d, name.hex(), where],
                                              stdin=subprocess.PIPE, stdout=subprocess.PIPE)
                    try:
                        self.assertEqual(holder.stdout.readline(), b"held\n")
                        raw = refused(self, d)
                    finally:
                        holder.stdin.close()
                        holder.wait()
                        holder.stdout.close()
                    self.assertIn(b"Reel Register cannot run on SCHEDULE.DAT: in use by ", raw)
                    self.assertIn(b"(process %d)" % holder.pid if where == "lock file"
                                  else b"process %d (" % holder.pid, raw)
                    for byte in (b"\x1b]", b"\x07", b"\x9b", b"\xe2\x80\xae"):
                        self.assertNotIn(byte, raw)


class LoneOldFile(unittest.TestCase):
    def test_import_gives_a_lone_old_dat_its_name_back_first(self):
        d = workdir(self, {"OLD.DAT": SCHEDULE})
        with open(os.path.join(d, "listings.xml"), "wb") as f:
            f.write(listings([("20261226201500 +0100", "20261226220000 +0100", "hbo.example.com",
                               "Casablanca", "Movie")]))
        done = run(["import", "listings.xml"], d)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(read(d), SCHEDULE + b"1226 815pm145HBOCasablanca\r\n")
        self.assertFalse(os.path.exists(os.path.join(d, "OLD.DAT")))


NOBODY = 65534


class AsNobody(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0 or not shutil.which("setpriv"):
            self.skipTest("needs root and setpriv, to run the program as a user the permissions bind")
        probe = subprocess.run(["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups",
                                "--", "test", "-x", bin_path("reelregs")])
        if probe.returncode != 0:
            self.skipTest("user %d cannot run the programs in %s" % (NOBODY, os.path.dirname(bin_path("reelregs"))))

    def session(self):
        return {"program": shutil.which("setpriv"),
                "args": ["--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "--",
                         bin_path("reelregs")]}


class UnreadableDirectory(AsNobody):
    def test_a_directory_that_cannot_be_read_still_holds_the_lock(self):
        d = workdir(self, {"SCHEDULE.DAT": SCHEDULE})
        os.chown(os.path.join(d, "SCHEDULE.DAT"), NOBODY, NOBODY)
        os.chown(d, NOBODY, NOBODY)
        os.chmod(d, 0o300)
        self.addCleanup(os.chmod, d, 0o755)
        with start_at_main_menu(workdir=d, **self.session()) as s:
            # setpriv has become the program.
            self.assertEqual(refused(self, d, **self.session()), running_here(s.proc.pid))
            add_entry(s)
            s.wait_text(MORE_ON_CHANNEL, row=18)
        # The month is the real one: the faked clock does not cross to that user.
        self.assertRegex(read(d), b"^" + SCHEDULE + b"[01][0-9]05 830pm130HBONEW ENTRY\r\n$")


# A user who may read the schedule but not write it locks what it can open
# (the schedule, its directory, the lock file when it can open that) every
# way it can, and holds them while the owner starts.
READER_LOCKS = r"""
import fcntl, os, struct, sys, time
d = sys.argv[1]
held = []
def lock_all(path, flags):
    try:
        fd = os.open(path, flags)
    except OSError:
        return
    held.append(fd)
    for how in (lambda: fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB),
                lambda: fcntl.flock(fd, fcntl.LOCK_SH | fcntl.LOCK_NB)):
        try:
            how()
            break
        except OSError:
            pass
    for kind in (fcntl.F_WRLCK, fcntl.F_RDLCK):
        for cmd in (fcntl.F_OFD_SETLK, fcntl.F_SETLK):
            try:
                fcntl.fcntl(fd, cmd, struct.pack("hhqqi", kind, 0, 0, 0, 0))
            except OSError:
                pass
for name in ("SCHEDULE.DAT", ".reelregs.lock", "."):
    lock_all(os.path.join(d, name), os.O_RDONLY)
    lock_all(os.path.join(d, name), os.O_RDWR)
print("held", flush=True)
time.sleep(60)
"""


def lock_file_made(test, d):
    """The owner's first writer makes the lock file (an import of nothing)."""
    with open(os.path.join(d, "none.xml"), "wb") as f:
        f.write(listings([]))
    done = run(["import", "none.xml"], d)
    test.assertEqual(done.returncode, 0, done.stderr)
    os.unlink(os.path.join(d, "none.xml"))
    return os.stat(os.path.join(d, ".reelregs.lock")).st_mode & 0o777


class ReaderLocks(AsNobody):
    def test_a_user_who_may_only_read_cannot_lock_the_owner_out(self):
        for mode in (0o644, 0o444):
            with self.subTest(mode=oct(mode)):
                d = workdir(self, {"SCHEDULE.DAT": SCHEDULE})
                os.chmod(d, 0o755)
                path = os.path.join(d, "SCHEDULE.DAT")
                os.chmod(path, mode)
                # The owner's first run makes the lock file, for the owner alone.
                self.assertEqual(lock_file_made(self, d), 0o600)
                reader = subprocess.Popen(
                    ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "--",
                     sys.executable, "-c", READER_LOCKS, d], stdout=subprocess.PIPE)
                self.addCleanup(reader.wait)
                self.addCleanup(reader.kill)
                self.assertEqual(reader.stdout.readline(), b"held\n")
                with start_at_main_menu(workdir=d, date=TODAY) as s:
                    self.assertEqual(s.proc.poll(), None)
                    if mode == 0o644:
                        add_entry(s)
                        s.wait_text(MORE_ON_CHANNEL, row=18)
                if mode == 0o644:
                    self.assertEqual(read(d), SCHEDULE + ENTRY)

    def test_another_users_lock_file_in_a_sticky_directory_is_no_trap(self):
        d = workdir(self, {"SCHEDULE.DAT": SCHEDULE})
        os.chmod(d, 0o1777)
        trap = ("import fcntl, os, struct, sys\n"
                "fd = os.open(os.path.join(sys.argv[1], '.reelregs.lock'), os.O_RDWR | os.O_CREAT, 0o666)\n"
                "os.fchmod(fd, 0o666)\n"
                "fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack('hhqqi', fcntl.F_WRLCK, 0, 0, 0, 0))\n"
                "print('held', flush=True)\n"
                "sys.stdin.read()\n")
        holder = subprocess.Popen(
            ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "--",
             sys.executable, "-c", trap, d], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            self.assertEqual(holder.stdout.readline(), b"held\n")
            with start_at_main_menu(workdir=d, date=TODAY) as s:
                add_entry(s)
                s.wait_text(MORE_ON_CHANNEL, row=18)
        finally:
            holder.stdin.close()
            holder.wait()
            holder.stdout.close()
        self.assertEqual(read(d), SCHEDULE + ENTRY)

    def test_the_lock_file_opens_for_those_who_may_write(self):
        for mode, expected in ((0o644, 0o600), (0o664, 0o660), (0o666, 0o666)):
            with self.subTest(schedule=oct(mode)):
                d = workdir(self, {"SCHEDULE.DAT": SCHEDULE})
                os.chmod(os.path.join(d, "SCHEDULE.DAT"), mode)
                self.assertEqual(lock_file_made(self, d), expected)


if __name__ == "__main__":
    unittest.main()
