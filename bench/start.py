"""The start of the full-screen program in a real pseudo-terminal (80x25):
the time from starting `reelregs` with no arguments to its introduction
screen drawn (the "Press <ANY KEY> to continue..." line on the terminal) and
its peak memory (VmHWM) at that moment, against `cat` of the introduction
text to the same kind of terminal (a process that only writes a file), in
interleaved rounds: median and range of the time, the largest peak.

    start.py REELREGS INTRO [ROUNDS] [OLD_REELREGS]

OLD_REELREGS, when given, is a reelregs of an earlier build to run alongside.
"""

import fcntl
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

from type_more import hwm_kb


def started(argv, cwd, expect, key):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")

    def setup():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    start = time.monotonic()
    proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd, env=env,
                            preexec_fn=setup, close_fds=True)
    os.close(slave)
    seen = b""
    deadline = start + 30
    while expect not in seen and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 1.0)
        if ready:
            try:
                seen += os.read(master, 65536)
            except OSError:
                break
    took = time.monotonic() - start
    if expect not in seen:
        raise SystemExit("no %r from %s" % (expect, argv))
    peak = hwm_kb(proc.pid)
    if key:
        os.write(master, key)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    while select.select([master], [], [], 0.05)[0]:
        try:
            if not os.read(master, 65536):
                break
        except OSError:
            break
    os.close(master)
    return took, peak


def main():
    reelregs, intro = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    old = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
    work = tempfile.mkdtemp(prefix="reel-start-")
    try:
        shutil.copy(intro, os.path.join(work, "REELREGS.SCR"))
        # The introduction, then any key, then Q and Y at the main menu.
        quit_keys = b" qy"
        with open(intro, "rb") as f:
            text = f.read()
        # cat has written all when its last bytes are there (the terminal
        # turns LF into CR LF: the last line's end is left out).
        contenders = [("reelregs", [reelregs], b"Press <ANY KEY> to continue...", quit_keys),
                      ("cat REELREGS.SCR", ["cat", "REELREGS.SCR"], text.rstrip()[-16:], None)]
        if old:
            contenders.append(("reelregs (before)", [old], b"Press <ANY KEY> to continue...",
                               quit_keys))
        times = {c[0]: [] for c in contenders}
        peaks = {c[0]: 0 for c in contenders}
        for r in range(rounds):
            for k in range(len(contenders)):
                label, argv, expect, key = contenders[(r + k) % len(contenders)]
                took, peak = started(argv, work, expect, key)
                times[label].append(took)
                peaks[label] = max(peaks[label], peak)
        print("  %-22s %14s %23s %12s" % ("", "to the screen", "range", "peak KB"))
        for label, _, _, _ in contenders:
            t = times[label]
            print("  %-22s %11.2f ms %9.2f-%-9.2f ms %12d" % (
                label, statistics.median(t) * 1000, min(t) * 1000, max(t) * 1000, peaks[label]))
    finally:
        shutil.rmtree(work, True)


if __name__ == "__main__":
    main()
