"""The raw-file view's command in a real pseudo-terminal (80x25): the time
from starting `reelcmd /C "TYPE F | MORE"` to its first page (the "-- More --"
prompt on the terminal) and the peak memory (VmHWM) of the processes at that
moment, against `cat F | more` (util-linux more, its "--More--" prompt), in
interleaved rounds: median and range of the time, the largest peak. With
reelregs beside reelcmd, the raw-file view itself runs alongside: the time
from the key T at the modify-schedule menu to the first page, the command
hosted on the program's console, and the peak of reelregs and reelcmd.

    type_more.py REELCMD FILE [ROUNDS] [OLD_REELCMD]

OLD_REELCMD, when given, is a reelcmd of an earlier build to run alongside.
"""

import fcntl
import os
import select
import signal
import statistics
import struct
import subprocess
import sys
import termios
import time


def tree(pid):
    pids = [pid]
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            for child in f.read().split():
                pids += tree(int(child))
    except OSError:
        pass
    return pids


def hwm_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def first_page(argv, cwd, prompt, stop_key):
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
    deadline = start + 120
    while prompt not in seen[-4096:] and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 1.0)
        if ready:
            try:
                seen += os.read(master, 65536)
            except OSError:
                break
    took = time.monotonic() - start
    if prompt not in seen:
        raise SystemExit("no %r from %s" % (prompt, argv))
    peak = sum(hwm_kb(p) for p in tree(proc.pid))
    os.write(master, stop_key)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    # Drain, then close the terminal.
    while select.select([master], [], [], 0.05)[0]:
        try:
            if not os.read(master, 65536):
                break
        except OSError:
            break
    os.close(master)
    return took, peak


def read_until(master, text, limit=120):
    seen = b""
    deadline = time.monotonic() + limit
    while text not in seen[-4096:] and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 1.0)
        if ready:
            seen += os.read(master, 65536)
    if text not in seen:
        raise SystemExit("no %r from the program" % text)


def view(argv, cwd, prompt, stop_key):
    """The raw-file view of reelregs (argv): from T to the first page."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("COMSPEC", None)

    def setup():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd, env=env,
                            preexec_fn=setup, close_fds=True)
    os.close(slave)
    read_until(master, b"to continue...")
    os.write(master, b" ")
    read_until(master, b"Selection")
    os.write(master, b"m")
    read_until(master, b"Selection")
    start = time.monotonic()
    os.write(master, b"t")
    read_until(master, prompt)
    took = time.monotonic() - start
    peak = sum(hwm_kb(p) for p in tree(proc.pid))
    os.write(master, stop_key)
    # The view's prompt comes as the cells that changed: the program is
    # done with it once it is silent.
    while select.select([master], [], [], 0.3)[0]:
        os.read(master, 65536)
    os.write(master, b" ")
    read_until(master, b"Selection")
    os.write(master, b"qqy")
    proc.wait(10)
    os.close(master)
    return took, peak


def interleaved(contenders, rounds, cwd, heading, runner=lambda label: first_page, digits=1):
    """Runs every contender (label, argv, prompt, key) once a round, in an
    order that moves on by one each round, through runner(label) (a function
    like first_page); prints the median and range of the times and the
    largest peak of each."""
    times = {c[0]: [] for c in contenders}
    peaks = {c[0]: 0 for c in contenders}
    for r in range(rounds):
        for k in range(len(contenders)):
            label, argv, prompt, key = contenders[(r + k) % len(contenders)]
            took, peak = runner(label)(argv, cwd, prompt, key)
            times[label].append(took)
            peaks[label] = max(peaks[label], peak)
    print("  %-22s %14s %23s %12s" % ("", heading, "range", "peak KB"))
    for label, _, _, _ in contenders:
        t = [x * 1000 for x in times[label]]
        print("  %-22s %11.*f ms %9.*f-%-9.*f ms %12d" % (
            label, digits, statistics.median(t), digits, min(t), digits, max(t), peaks[label]))


def main():
    reelcmd, path = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    old = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
    cwd, name = os.path.split(path)
    contenders = [("TYPE | MORE (reelcmd)", [reelcmd, "/C", "TYPE %s | MORE" % name],
                   b"-- More --", b"\x03"),
                  ("cat | more", ["/bin/sh", "-c", "cat %s | more" % name], b"--More--", b"q")]
    if old:
        contenders.append(("TYPE | MORE (before)", [old, "/C", "TYPE %s | MORE" % name],
                           b"-- More --", b"\x03"))
    reelregs = os.path.join(os.path.dirname(reelcmd), "reelregs")
    hosted = "raw-file view, hosted"
    if name == "SCHEDULE.DAT" and os.access(reelregs, os.X_OK):
        contenders.append((hosted, [reelregs], b"-- More --", b"\x03"))
    interleaved(contenders, rounds, cwd, "first page",
                lambda label: view if label == hosted else first_page)


if __name__ == "__main__":
    main()
