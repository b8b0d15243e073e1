"""Drives the real programs in a pseudo-terminal and reads the screen back
through a terminal emulator (pyte), so that tests see cells and colours the way
a user's terminal shows them.

    with Session(files={"SCHEDULE.DAT": b"..."}, date="2026-03-05") as s:
        s.wait_text("Press <ANY KEY> to continue...")
        s.send("x")
        s.wait_text("MAIN MENU")
        assert s.text(3)[BANNER_COLUMNS] == BANNER
        assert s.cell(3, 31) == ("R", 15, 1)      # char, PC foreground, PC background
        s.send("Q"); s.wait_text("Are you sure?"); s.send("Y")
        assert s.wait_exit() == 0
        assert s.restored()

Rows and columns count from 1, as on the program's screen. Colours are PC
numbers (0 black, 1 blue, 4 red, 6 brown, 8-15 the bright forms); a cell left in
the terminal's default colour reads as -1.

Environment: REEL_BIN_DIR (the build directory holding reelregs and reelcmd),
REEL_SOURCE_DIR (the project root) and REEL_VERSION (the CMake project's
version) are set by ctest; when unset they are found relative to this file
(build/ under the project root, the version in its CMakeLists.txt).
"""

import datetime
import fcntl
import glob
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import threading
import time

import pyte

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.abspath(os.environ.get("REEL_SOURCE_DIR") or os.path.join(HERE, "..", ".."))
BIN_DIR = os.path.abspath(os.environ.get("REEL_BIN_DIR") or os.path.join(SOURCE_DIR, "build"))
INTRO = os.path.join(SOURCE_DIR, "REELREGS.SCR")


def _project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as f:
        return re.search(r"project\(reelregs VERSION (\S+)", f.read()).group(1)


VERSION = os.environ.get("REEL_VERSION") or _project_version()
# The main menu's title, and the columns of row 3 that show it (from 0): the
# title box is centred, its text two columns right of the box's left side.
BANNER = "Reel Register v" + VERSION
BANNER_COLUMNS = slice(39 - len(BANNER) // 2, 39 - len(BANNER) // 2 + len(BANNER))

# Keys as a terminal (xterm) sends them.
ENTER = b"\r"
ESC = b"\x1b"
BACKSPACE = b"\x7f"
TAB = b"\t"
UP, DOWN, RIGHT, LEFT = b"\x1b[A", b"\x1b[B", b"\x1b[C", b"\x1b[D"
HOME, END = b"\x1b[H", b"\x1b[F"
PGUP, PGDN, INSERT, DELETE = b"\x1b[5~", b"\x1b[6~", b"\x1b[2~", b"\x1b[3~"
F1, F2, F3, F4 = b"\x1bOP", b"\x1bOQ", b"\x1bOR", b"\x1bOS"
F5 = b"\x1b[15~"
CTRL_UP = b"\x1b[1;5A"

# Debian's libfaketime (package faketime), preloaded directly: its wrapper
# command shares a clock through a semaphore that stalls under parallel runs.
FAKETIME_LIB = next(iter(glob.glob("/usr/lib/*/faketime/libfaketime.so.1")), "libfaketime.so.1")

# poll and ppoll by their numbers, for a kernel that hides the name of a wait.
_POLL_SYSCALLS = {"x86_64": {7, 271}, "aarch64": {73}, "i686": {168, 309}}

# The gap the program needs to tell a lone Escape from a sequence.
ESC_GAP = 0.15

_PYTE_TO_PC = {"black": 0, "blue": 1, "green": 2, "cyan": 3, "red": 4,
               "magenta": 5, "brown": 6, "white": 7}


class _Screen(pyte.Screen):
    """pyte's screen, counting bells, with bright foregrounds told apart.

    pyte turns SGR 90-97 into "bold" and leaves bold set across a later SGR
    30-37; the program never uses bold, so every SGR 30-37 first clears it."""

    def __init__(self, cols, rows):
        super().__init__(cols, rows)
        self.bells = 0

    def bell(self, *args):
        self.bells += 1

    def select_graphic_rendition(self, *attrs, **kwargs):
        fixed = []
        for a in attrs:
            if 30 <= a <= 37:
                fixed.append(22)
            fixed.append(a)
        super().select_graphic_rendition(*fixed, **kwargs)


class XtermCursorScreen(_Screen):
    """As xterm does at mode 1049: entering saves the cursor with its
    attributes (DECSC) each time it is set, leaving restores the last one
    saved (DECRC). The attributes a shell writes in after the program has
    ended are then those of the cursor (screen.cursor.attrs)."""

    def set_mode(self, *modes, **kwargs):
        if kwargs.get("private") and 1049 in modes:
            self.save_cursor()
        super().set_mode(*modes, **kwargs)

    def reset_mode(self, *modes, **kwargs):
        super().reset_mode(*modes, **kwargs)
        if kwargs.get("private") and 1049 in modes:
            self.restore_cursor()


def bin_path(name):
    return os.path.join(BIN_DIR, name)


class Session:
    """One run of a program in a fresh pseudo-terminal and working directory."""

    def __init__(self, files=None, date=None, env=None, cols=80, rows=25,
                 program="reelregs", args=(), workdir=None, intro=True,
                 screen_class=None, utf8=True, locale="C.UTF-8", preexec=None):
        self.own_dir = workdir is None
        self.dir = workdir or tempfile.mkdtemp(prefix="reel-e2e-")
        if intro and not os.path.exists(os.path.join(self.dir, "REELREGS.SCR")):
            shutil.copy(INTRO, os.path.join(self.dir, "REELREGS.SCR"))
        for name, data in (files or {}).items():
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)

        self.cols, self.rows = cols, rows
        self.screen = (screen_class or _Screen)(cols, rows)
        self.stream = pyte.ByteStream(self.screen)
        # A terminal that is not UTF-8 takes each byte as one character
        # (Latin-1, of which ASCII is the lower half) and honours the
        # character-set switches ESC ( 0 and ESC ( B.
        self.stream.use_utf8 = utf8
        self.raw = bytearray()
        self.lock = threading.Lock()
        self.last_output = time.monotonic()

        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.initial_modes = termios.tcgetattr(self.slave)

        full_env = dict(os.environ)
        full_env.update({"TERM": "xterm-256color", "LANG": locale, "LC_ALL": locale})
        full_env.pop("COMSPEC", None)
        full_env.update(env or {})
        argv = [bin_path(program), *args]
        if date is not None:
            # libfaketime moves the wall clock only: the monotonic clock that
            # times the Escape delay and the cursor blink keeps running true.
            full_env.update({"LD_PRELOAD": FAKETIME_LIB, "FAKETIME": "@%s 10:00:00" % date,
                             "FAKETIME_DONT_FAKE_MONOTONIC": "1", "FAKETIME_DONT_RESET": "1"})
        self.env = full_env  # for a subcommand run beside it on the same date

        slave = self.slave

        def child_setup():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if preexec:
                preexec()

        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave,
                                     cwd=self.dir, env=full_env, preexec_fn=child_setup,
                                     close_fds=True)
        self.read_fd = os.dup(self.master)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    # -- output -----------------------------------------------------------
    def _read(self):
        # The reader's own descriptor: once close() has closed the master,
        # its number may belong to the next session's terminal, which this
        # thread must never read from.
        fd = self.read_fd
        try:
            self._read_from(fd)
        finally:
            os.close(fd)

    def _read_from(self, fd):
        while True:
            try:
                data = os.read(fd, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.raw += data
                self.stream.feed(data)
                self.last_output = time.monotonic()

    @property
    def bells(self):
        with self.lock:
            return self.screen.bells

    def text(self, row):
        """The text of one row (1-based), all columns."""
        with self.lock:
            line = self.screen.buffer[row - 1]
            return "".join(line[c].data for c in range(self.cols))

    def screen_text(self):
        return "\n".join(self.text(r) for r in range(1, self.rows + 1))

    def cell(self, row, col):
        """(character, PC foreground, PC background) of one cell."""
        with self.lock:
            ch = self.screen.buffer[row - 1][col - 1]
        fg = _PYTE_TO_PC.get(ch.fg, -1)
        if fg >= 0 and ch.bold:
            fg += 8
        bg = _PYTE_TO_PC.get(ch.bg, -1)
        return (ch.data, fg, bg)

    def cursor(self):
        """(row, col, visible) of the hardware cursor."""
        with self.lock:
            c = self.screen.cursor
            return (c.y + 1, c.x + 1, not c.hidden)

    def wait_text(self, text, timeout=10.0, row=None):
        """Waits until text shows anywhere on the screen (or on one row)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            shown = self.text(row) if row else self.screen_text()
            if text in shown:
                return
            if self.proc.poll() is not None and self.reader_idle():
                break
            time.sleep(0.01)
        raise AssertionError("%r not on screen; screen was:\n%s" % (text, self.screen_text()))

    def wait_quiet(self, quiet=0.2, timeout=10.0):
        """Waits until the program has written nothing for `quiet` seconds;
        raises AssertionError when it is still writing after `timeout`."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                since = time.monotonic() - self.last_output
            if since >= quiet:
                return
            time.sleep(0.02)
        raise AssertionError("the program never went quiet for %.2f s in %.1f s; screen was:\n%s"
                             % (quiet, timeout, self.screen_text()))

    def wait_key_question(self, timeout=10.0):
        """Waits until the program waits for the key of a question that drops
        the keys typed before it (the fatal report's "Hit any key"): it sits
        in poll() on the terminal once its pause is over. The kernel names
        the wait (/proc/PID/wchan) or, where it hides that, the system call
        (/proc/PID/syscall)."""
        pid = self.proc.pid
        poll_calls = _POLL_SYSCALLS.get(os.uname().machine, set())

        def polling():
            try:
                with open("/proc/%d/wchan" % pid) as f:
                    wchan = f.read().strip()
                if wchan not in ("", "0"):
                    return "poll" in wchan
                with open("/proc/%d/syscall" % pid) as f:
                    call = f.read().split()[0]
                return call.isdigit() and int(call) in poll_calls
            except OSError:
                return False
        wait_until(polling, "the program to wait for its key", timeout)

    def reader_idle(self):
        with self.lock:
            return time.monotonic() - self.last_output > 0.2

    def bytes_written(self):
        with self.lock:
            return len(self.raw)

    # -- input ------------------------------------------------------------
    def send(self, keys, gap=0.0):
        """Types keys (str or bytes). A lone ESC gets the gap it needs."""
        if isinstance(keys, str):
            keys = keys.encode("utf-8")
        os.write(self.master, keys)
        if keys.endswith(ESC):
            time.sleep(ESC_GAP)
        if gap:
            time.sleep(gap)

    def send_keys(self, *keys, gap=0.05):
        """Types several keys, one after the other, with a short gap between."""
        for k in keys:
            self.send(k)
            time.sleep(gap)

    # -- the end --------------------------------------------------------------
    def wait_exit(self, timeout=10.0):
        try:
            status = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("program did not end; screen was:\n%s" % self.screen_text())
        # The last bytes may still be on their way to the reader: wait until
        # nothing has come for a moment, counted from the exit.
        ended = time.monotonic()
        deadline = ended + 2.0
        while time.monotonic() < deadline:
            with self.lock:
                since = time.monotonic() - max(self.last_output, ended)
            if since >= 0.2:
                break
            time.sleep(0.02)
        return status

    def restored(self):
        """True when the terminal was given back: the modes as before, and
        the alternate screen left, the cursor shown and autowrap on."""
        modes_back = termios.tcgetattr(self.slave) == self.initial_modes
        with self.lock:
            raw = bytes(self.raw)

        def after(on, off):
            return raw.rfind(off) >= raw.rfind(on) and (off in raw or on not in raw)

        return (modes_back and after(b"\x1b[?1049h", b"\x1b[?1049l")
                and after(b"\x1b[?25l", b"\x1b[?25h") and after(b"\x1b[?7l", b"\x1b[?7h"))

    def signal(self, sig):
        self.proc.send_signal(sig)

    def resize(self, rows, cols):
        """The terminal takes a new size: the emulator's screen and the
        pseudo-terminal's (which signals SIGWINCH to the foreground)."""
        with self.lock:
            self.screen.resize(rows, cols)
            self.rows, self.cols = rows, cols
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

    def path(self, name):
        return os.path.join(self.dir, name)

    def read_file(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def has_file(self, name):
        return os.path.exists(self.path(name))

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
        if self.own_dir:
            shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def start_at_main_menu(**kwargs):
    """A session past the introduction, at the main menu."""
    s = Session(**kwargs)
    s.wait_text("Press <ANY KEY> to continue...")
    s.send(" ")
    s.wait_text("Press the Key of your Selection")
    s.wait_quiet(0.1)
    return s


def stop_and_fg(s, shown, row=None):
    """Under a shell with job control: Ctrl-Z and the shell reports the stop
    (its screen is then forgotten); fg, and `shown` is back (on its row)."""
    s.send(b"\x1a")
    s.wait_text("Stopped")
    with s.lock:
        s.screen.reset()
    s.send("fg\r")
    s.wait_text(shown, row=row)


def run_interpreter(line, cwd, env=None, stdin=None, timeout=30):
    """Runs reelcmd /C line without a terminal; returns CompletedProcess."""
    full_env = dict(os.environ)
    full_env.update(env or {})
    return subprocess.run([bin_path("reelcmd"), "/C", line], cwd=cwd, env=full_env,
                          input=stdin, capture_output=True, timeout=timeout)


def wait_until(check, what, timeout=10.0, poll=0.01):
    """Calls check every `poll` seconds until it returns something true, and
    returns that; raises AssertionError naming `what` after `timeout`."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(poll)
    raise AssertionError("timed out waiting for " + what)


def proc_stat(pid):
    """The fields of /proc/PID/stat after the command name: [0] is the state
    letter, [2] the process group, [11] and [12] utime and stime."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()


def process_state(pid):
    """The state letter of a process ("R", "S", "T", "Z"...)."""
    return proc_stat(pid)[0]


def gone(pid):
    """The process has ended (reaped, or a zombie nobody waits for)."""
    try:
        return process_state(pid) == "Z"
    except OSError:
        return True


def cpu_ticks(pid):
    """CPU time a process has used (user + system), in clock ticks."""
    fields = proc_stat(pid)
    return int(fields[11]) + int(fields[12])


def children(pid):
    """Pids of the direct children of a process (none once it has ended)."""
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def snapshot(directory):
    """Every file below the directory with its bytes, by path relative to it
    (directories as None), less the lock files."""
    found = {}
    for root, dirs, files in os.walk(directory):
        for d in dirs:
            found[os.path.relpath(os.path.join(root, d), directory)] = None
        for name in files:
            if name == LOCK_FILE:
                continue
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, directory)] = f.read()
    return found


LOCK_FILE = ".reelregs.lock"


def names(directory):
    """The names in the directory, sorted, less the lock file every writer
    keeps there."""
    return sorted(n for n in os.listdir(directory) if n != LOCK_FILE)


def hold_lock(fd, wait=True):
    """The schedule's lock on the open lock file `fd` (a write lock of the
    open file description, as the programs take it)."""
    lock = struct.pack("hhqqi", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0)
    fcntl.fcntl(fd, fcntl.F_OFD_SETLKW if wait else fcntl.F_OFD_SETLK, lock)


def wait_for_the_lock(directory):
    """Waits until nothing holds the schedule's lock on `directory`: an
    append a killed program had started is finished by then."""
    try:
        fd = os.open(os.path.join(directory, LOCK_FILE), os.O_RDWR)
    except FileNotFoundError:
        return
    try:
        hold_lock(fd)
    finally:
        os.close(fd)


def crlf(lines):
    """Schedule lines as a file holds them: each ended by CR LF."""
    return b"".join(line + b"\r\n" for line in lines)


TITLE_PROMPT = "Enter the Movie Title or Press <RETURN> to Exit"
DATA_OK = "Data OK to Send? (Y/N) "
MORE_ON_CHANNEL = "More on this Channel? (Y/N) "


def add_entry(s, title="NEW ENTRY", day=5):
    """From the main menu: one entry (1:30 long, HBO, the given day of the
    movie month, 8:30pm) typed and confirmed with Y; returns right after the Y."""
    if isinstance(title, str):
        title = title.encode("utf-8")
    s.send("m")
    s.wait_text("MODIFY SCHEDULE")
    s.send("a")
    s.wait_text(TITLE_PROMPT, row=24)
    s.send(title + b"\r130hbo%d\r8\r3\rp" % day)
    s.wait_text(DATA_OK, row=18)
    s.send("y")


def send_and_confirm(s, keys):
    """In the entry form: types keys that end the entry, answers Y to the
    Data OK question and waits for the question that follows the write."""
    s.send(keys)
    s.wait_text(DATA_OK, row=18)
    s.send("y")
    s.wait_text(MORE_ON_CHANNEL, row=18)


def open_sort_screen(s):
    """From the main menu: the sort screen, waiting for its key."""
    s.send("m")
    s.wait_text("MODIFY SCHEDULE")
    s.send("s")
    s.wait_text("SORT SCHEDULE DATA")
    s.wait_quiet(0.05)


def failed_sort(s, message):
    """Normal sort from the main menu that fails: its message stays under the
    key prompt; a key, and back at the main menu."""
    open_sort_screen(s)
    s.send("n")
    s.wait_text("Press <ANY KEY> to continue...", row=24)
    if message not in "".join(s.text(r) for r in range(1, 24)):
        raise AssertionError("%r not on screen; screen was:\n%s" % (message, s.screen_text()))
    s.send(" ")
    s.wait_text("Normal sort", row=7)
    s.send("qq")
    s.wait_text("MAIN MENU")


def start_purge(s):
    """From the main menu: the purge asked for and confirmed with Y."""
    s.send("p")
    s.wait_text("Are you sure?")
    s.wait_quiet(0.05)
    s.send("y")


def purge_keeps(line, today):
    """Whether the purge keeps a line (bytes) on `today` (a datetime.date):
    a real month and day gets the year of today's, the one before or the one
    after that lies nearest (the later of two equally near) and stays unless
    it is before today; any other line stays when its first four bytes are
    not below today's MMDD as text."""
    key = line[:4]
    if len(key) == 4 and key.isdigit():
        month, day = int(key[:2]), int(key[2:])
        dates = []
        for year in (today.year - 1, today.year, today.year + 1):
            try:
                dates.append(datetime.date(year, month, day))
            except ValueError:
                pass
        if dates:
            nearest = min(dates, key=lambda d: (abs((d - today).days), -d.year))
            return nearest >= today
    return key >= b"%02d%02d" % (today.month, today.day)


def expect_fatal(test, s, message):
    """The fatal error report with `message` on the screen; a key ends the
    program with status 1 and the terminal given back."""
    import re
    s.wait_text("Hit any key to return to system", timeout=20)
    # The report's line is longer than a row: it wraps.
    shown = "".join(s.text(row) for row in range(1, s.rows + 1))
    test.assertRegex(shown, re.escape(message) +
                     " in line No line number in module REELREGS at address 1A2B:[0-9A-F]{4}")
    test.assertTrue(any(s.text(row).startswith(message + " in line ") for row in range(1, s.rows)))
    s.wait_key_question()
    s.send("x")
    test.assertEqual(s.wait_exit(), 1)
    test.assertTrue(s.restored())


__all__ = ["expect_fatal", "Session", "XtermCursorScreen", "start_at_main_menu", "stop_and_fg", "run_interpreter",
           "bin_path", "signal",
           "wait_until", "proc_stat", "process_state", "gone", "cpu_ticks", "children",
           "snapshot", "crlf", "add_entry", "send_and_confirm", "start_purge", "purge_keeps", "open_sort_screen", "failed_sort",
           "TITLE_PROMPT", "DATA_OK", "MORE_ON_CHANNEL",
           "ENTER", "ESC", "BACKSPACE", "TAB", "UP", "DOWN", "LEFT", "RIGHT", "HOME", "END",
           "PGUP", "PGDN", "INSERT", "DELETE", "F1", "F2", "F3", "F4", "F5", "CTRL_UP"]
