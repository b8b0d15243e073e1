#!/usr/bin/python3
"""Key to screen through the editor the program hosts on its console, against
the same editor run directly in the same kind of pseudo-terminal (80x25).

The editor is vim without any configuration (-u NONE -i NONE -N -n) on a
schedule file of 200 lines. Each sample writes one key to the pty's master
side and reads the answer until the terminal has been silent for 20 ms: the
time to its first byte, the time to its last byte, and its size. Typing: in
insert mode, a letter and Backspace in turn (so the line stays put).
Scrolling: in normal mode, Ctrl-E and Ctrl-Y in turn (the text one line up,
then down again). Hosted, the editor runs
on the program's own pseudo-terminal and what it draws reaches the terminal
through the program's emulator and presenter (only the cells that changed);
direct, vim writes to the terminal itself. The two run in interleaved rounds
(one run of each per round, the order moving on each round), so that a slow
moment of a shared machine falls on both alike.

For scale, where tmux is installed, the same editor in tmux (no status line)
in the same pty: another program between the terminal and the editor.

Goals: the hosted median (and p99) within 1.5x of direct; never more bytes
per key than direct.

Usage: bench/hosted_editor.py [BUILD_DIR] [ROUNDS] [SAMPLES]   (defaults: build, 5, 200)
"""

import os
import shutil
import statistics
import sys
import tempfile

from latency import Pty, percentile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
EDITOR = ["vim", "-u", "NONE", "-i", "NONE", "-N", "-n"]
QUIET = 0.02
SCHEDULE = b"".join(b"06%02d 830pm130HBOMOVIE NUMBER %03d\r\n" % (n % 28 + 1, n) for n in range(200))
# The keys of each kind of sample, taken in turn.
KEYS = {"typing": (b"x", b"\x7f"), "scrolling": (b"\x05", b"\x19")}


def keystrokes(p, samples):
    """The samples of each kind, vim in normal mode before and after."""
    out = {}
    for kind, keys in KEYS.items():
        if kind == "typing":
            os.write(p.master, b"i")
            p.drain(0.3)
        out[kind] = [p.timed_key(keys[i % 2], quiet=QUIET) for i in range(samples)]
        if kind == "typing":
            os.write(p.master, b"\x1b")
            p.drain(0.3)
    return out


def samples_of(argv, work, env, samples, before=(), after=b""):
    """Starts argv in the pty, types each of `before` (waiting for the screen
    after it), checks that vim shows the file, takes the samples, then quits
    vim and types `after`."""
    p = Pty(argv, work, env)
    try:
        shown = p.drain(0.5)
        for key in before:
            os.write(p.master, key)
            shown = p.drain(0.5)
        if b"MOVIE NUMBER" not in shown:
            raise SystemExit("the editor did not appear (%s)" % argv[0])
        return keystrokes(p, samples)
    finally:
        os.write(p.master, b"\x1b:q!\r")
        p.drain(0.3)
        os.write(p.master, after)
        p.close()


def direct(work, env, samples):
    return samples_of(EDITOR + ["SCHEDULE.DAT"], work, env, samples)


def in_tmux(work, env, samples):
    tmux = ["tmux", "-f", "/dev/null", "-L", "reel-bench-%d" % os.getpid(), "new-session"]
    return samples_of(tmux + EDITOR + ["SCHEDULE.DAT", ";", "set", "status", "off"], work, env, samples)


def hosted(program, work, env, samples):
    # From the introduction to the modify-schedule menu, and E.
    return samples_of([program], work, dict(env, VISUAL=" ".join(EDITOR)), samples, before=(b" ", b"m", b"e"),
                      after=b"qqy")


def report(label, samples):
    firsts = sorted(s[0] for s in samples)
    lasts = sorted(s[1] for s in samples)
    sizes = [s[2] for s in samples]
    us = lambda ns: ns / 1000.0
    print("  %-8s first byte: median %6.1f us p99 %7.1f us | whole answer: median %6.1f us p99 %7.1f us "
          "| bytes per key: median %d, mean %.1f, max %d  (n=%d)"
          % (label, us(percentile(firsts, 50)), us(percentile(firsts, 99)), us(percentile(lasts, 50)),
             us(percentile(lasts, 99)), statistics.median(sizes), statistics.mean(sizes), max(sizes),
             len(samples)))
    return percentile(lasts, 50), percentile(lasts, 99), statistics.mean(sizes)


def main():
    build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    samples = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    program = os.path.join(build, "reelregs")
    if not os.access(program, os.X_OK):
        sys.exit("no reelregs in %s (build first)" % build)
    if not shutil.which(EDITOR[0]):
        sys.exit("no %s to run" % EDITOR[0])
    env = dict(os.environ)
    env.update({"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "HOME": "/nonexistent"})
    env.pop("COMSPEC", None)
    ways = ["direct", "hosted"] + (["tmux"] if shutil.which("tmux") else [])
    results = {(way, kind): [] for way in ways for kind in KEYS}
    for r in range(rounds):
        order = ways[r % len(ways):] + ways[:r % len(ways)]
        for label in order:
            work = tempfile.mkdtemp(prefix="reel-editor-")
            try:
                shutil.copy(os.path.join(ROOT, "REELREGS.SCR"), work)
                with open(os.path.join(work, "SCHEDULE.DAT"), "wb") as f:
                    f.write(SCHEDULE)
                if label == "direct":
                    got = direct(work, env, samples)
                elif label == "tmux":
                    got = in_tmux(work, env, samples)
                else:
                    got = hosted(program, work, env, samples)
                for kind, values in got.items():
                    results[(label, kind)] += values
            finally:
                shutil.rmtree(work, ignore_errors=True)
    print("key to screen in vim, %d rounds of %d keys of each kind (load average %.2f %.2f %.2f):"
          % ((rounds, samples) + os.getloadavg()))
    met = True
    for kind in KEYS:
        print(" %s:" % kind)
        d_median, d_p99, d_bytes = report("direct", results[("direct", kind)])
        h_median, h_p99, h_bytes = report("hosted", results[("hosted", kind)])
        if "tmux" in ways:
            report("tmux", results[("tmux", kind)])
        print("  hosted / direct: median %.2fx, p99 %.2fx, bytes %.2fx"
              % (h_median / d_median, h_p99 / d_p99, h_bytes / d_bytes))
        met = met and h_median <= 1.5 * d_median and h_bytes <= d_bytes
    print("goal: within 1.5x of direct and no more bytes: %s" % ("met" if met else "NOT met"))


if __name__ == "__main__":
    main()
