#!/usr/bin/python3
"""Key-to-screen latency of reelregs through a real pseudo-terminal.

The program runs on the slave side of a pty, as under a terminal emulator. At
the main menu this script writes one key to the master side and times how long
the first byte of the answer takes to come back, over many samples:

  beep        a key the main menu does not offer; the answer is one BEL byte
  Q           the quit confirmation drawn over the menu (first byte and last)
  N           back from the quit confirmation to the main menu (first and last)

For scale, the same round trip through the same pty to `cat` in raw mode (one
byte in, the same byte echoed back) is the floor that the pty and this script
cost. Goal: under 1 ms at the median for the program's first byte.

Usage: bench/latency.py [BUILD_DIR] [SAMPLES]   (defaults: build, 500)
"""

import fcntl
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def percentile(sorted_values, p):
    """The p-th percentile (nearest rank) of an already sorted list."""
    rank = max(1, -(-len(sorted_values) * p // 100))
    return sorted_values[min(len(sorted_values), rank) - 1]


class Pty:
    """One program on the slave side of a fresh 80x25 pseudo-terminal."""

    def __init__(self, argv, cwd, env):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

        def child_setup():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd,
                                     env=env, preexec_fn=child_setup, close_fds=True)
        os.close(slave)

    def read_ready(self, timeout):
        """Whatever the program has written within timeout seconds (b"" if nothing)."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return b""
        try:
            return os.read(self.master, 65536)
        except OSError:
            return b""

    def drain(self, quiet=0.3, limit=10.0):
        """Reads until the program has been silent for `quiet` seconds."""
        got = bytearray()
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            data = self.read_ready(quiet)
            if not data:
                break
            got += data
        return bytes(got)

    def timed_key(self, key, expect_bytes=None, limit=5.0, quiet=None):
        """Writes key; returns (ns to the first byte, ns to the last, bytes
        read), reading until expect_bytes have come, or with quiet (seconds)
        until nothing more has come for that long."""
        got = 0
        first = None
        t0 = time.perf_counter_ns()
        os.write(self.master, key)
        deadline = time.monotonic() + limit
        while (expect_bytes is None or got < expect_bytes) and time.monotonic() < deadline:
            wait = quiet if quiet is not None and first is not None else limit
            ready, _, _ = select.select([self.master], [], [], wait)
            if not ready:
                break
            data = os.read(self.master, 65536)
            now = time.perf_counter_ns()
            if first is None:
                first = now - t0
            got += len(data)
            last = now - t0
        if first is None:
            raise RuntimeError("no answer to %r within %.0f s" % (key, limit))
        return first, last, got

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        os.close(self.master)


def summary(label, values_ns):
    v = sorted(values_ns)
    us = lambda ns: ns / 1000.0
    print("%-38s median %7.1f us  p90 %7.1f us  p99 %7.1f us  max %8.1f us  (n=%d)"
          % (label, us(percentile(v, 50)), us(percentile(v, 90)), us(percentile(v, 99)),
             us(v[-1]), len(v)))
    return percentile(v, 50)


def floor_with_cat(samples, env):
    """The same round trip to `cat` behind a raw, non-echoing pty."""
    p = Pty(["sh", "-c", "stty raw -echo && echo ready && exec cat"], "/", env)
    try:
        p.drain(0.3)
        times = []
        for _ in range(samples):
            first, _, _ = p.timed_key(b"x", 1)
            times.append(first)
        return times
    finally:
        p.close()


def main():
    build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    samples = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    program = os.path.join(build, "reelregs")
    if not os.access(program, os.X_OK):
        sys.exit("no reelregs in %s (build first)" % build)

    env = dict(os.environ)
    env.update({"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
    env.pop("COMSPEC", None)
    work = tempfile.mkdtemp(prefix="reel-latency-")
    shutil.copy(os.path.join(ROOT, "REELREGS.SCR"), work)
    p = Pty([program], work, env)
    try:
        if b"to continue" not in p.drain(0.5):
            sys.exit("the introduction did not appear")
        os.write(p.master, b" ")
        if b"Selection" not in p.drain(0.5):
            sys.exit("the main menu did not appear")

        # Warm-up, and the size of each answer: later samples wait for as many
        # bytes, so the time to the last byte is the time of the whole screen.
        quit_size = menu_size = 0
        for _ in range(3):
            os.write(p.master, b"Q")
            quit_size = len(p.drain(0.2))
            os.write(p.master, b"N")
            menu_size = len(p.drain(0.2))

        beeps, q_first, q_last, n_first, n_last = [], [], [], [], []
        for _ in range(samples):
            first, _, got = p.timed_key(b"x", 1)
            if got != 1:
                sys.exit("a beep answered %d bytes" % got)
            beeps.append(first)
        for _ in range(samples):
            first, last, got = p.timed_key(b"Q", quit_size)
            q_first.append(first)
            q_last.append(last)
            first, last, got = p.timed_key(b"N", menu_size)
            n_first.append(first)
            n_last.append(last)
        if p.drain(0.1):
            sys.exit("more bytes than expected came after the samples")
        os.write(p.master, b"QY")
        p.proc.wait(timeout=10)
    finally:
        p.close()
        shutil.rmtree(work, ignore_errors=True)

    floor = floor_with_cat(samples, env)
    print("key-to-screen latency through a pty, %d samples each (load average %.2f %.2f %.2f):"
          % ((samples,) + os.getloadavg()))
    median_beep = summary("wrong key at main menu -> BEL (1 B)", beeps)
    median_q = summary("Q -> first byte of confirmation", q_first)
    summary("Q -> whole confirmation (%d B)" % quit_size, q_last)
    median_n = summary("N -> first byte of main menu", n_first)
    summary("N -> whole main menu (%d B)" % menu_size, n_last)
    summary("floor: raw-mode cat echo, 1 B", floor)
    worst = max(median_beep, median_q, median_n)
    print("goal: median under 1 ms: %s (worst median %.1f us)"
          % ("met" if worst < 1_000_000 else "NOT met", worst / 1000.0))


if __name__ == "__main__":
    main()
