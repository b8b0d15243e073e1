"""Interleaved rounds: every contender runs once per round, in an order that
moves on by one each round, so that a slow moment of a shared machine falls
on all of them alike. Prints, per contender, the median wall time with its
range (fastest-slowest), the median CPU time (user + system, from the
kernel's accounting of the finished process, in microseconds), the peak
resident memory (GNU time's %M) and the ratio of the median to the first
contender's (or to the one named by --against).

    rounds.py [--rounds N] [--against LABEL] [--before 'sh cmd'] LABEL='sh cmd' ...

Each command runs through /bin/sh; --before runs (untimed) ahead of every
timed run, to remove the outputs of the previous one.
"""

import argparse
import os
import statistics
import subprocess
import tempfile
import time


def run_once(command, before):
    if before:
        subprocess.run(["/bin/sh", "-c", before], check=True)
    with tempfile.NamedTemporaryFile(prefix="rounds-") as peak:
        start = time.monotonic()
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name,
                                 "/bin/sh", "-c", command],
                                stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.monotonic() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            raise SystemExit("failed (%d): %s" % (proc.returncode, command))
        with open(peak.name) as f:
            kb = int(f.read().split()[-1])
    return wall, usage.ru_utime + usage.ru_stime, kb


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--against")
    parser.add_argument("--before")
    parser.add_argument("contenders", nargs="+")
    args = parser.parse_args()
    contenders = [c.split("=", 1) for c in args.contenders]
    walls = {label: [] for label, _ in contenders}
    cpus = {label: [] for label, _ in contenders}
    peaks = {label: 0 for label, _ in contenders}
    for r in range(args.rounds):
        for k in range(len(contenders)):
            label, command = contenders[(r + k) % len(contenders)]
            wall, cpu, kb = run_once(command, args.before)
            walls[label].append(wall)
            cpus[label].append(cpu)
            peaks[label] = max(peaks[label], kb)
    base = args.against or contenders[0][0]
    base_median = statistics.median(walls[base])
    print("  %-22s %10s %19s %10s %10s %8s" % ("", "median s", "range s", "CPU s", "peak KB",
                                             "x " + base[:6]))
    for label, _ in contenders:
        w = walls[label]
        median = statistics.median(w)
        print("  %-22s %10.4f %8.4f-%-10.4f %10.4f %10d %8.2f" % (
            label, median, min(w), max(w), statistics.median(cpus[label]), peaks[label],
            median / base_median if base_median else 0))


if __name__ == "__main__":
    main()
