#!/bin/sh
# CPU used by reelregs while it waits at the main menu for 10 s, read from
# /proc/PID/stat (utime + stime) in a real pseudo-terminal; then the same
# while a command it hosts on its console waits for a key (the raw-file
# view's MORE at its first page), reelregs and the command together. Goal:
# under 0.1% of one core (a busy poll of the keyboard would take a whole core).
# Usage: bench/idle_cpu.sh [BUILD_DIR] [SECONDS]   (defaults: build, 10)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
use_build_dir "${1:-}"
SECONDS_IDLE=${2:-10}
need_in_build -x reelregs
export SECONDS_IDLE
run_pty_python <<'PY'
import os, time
from harness import children, cpu_ticks, crlf, start_at_main_menu

idle = float(os.environ["SECONDS_IDLE"])
hz = os.sysconf("SC_CLK_TCK")


def measure(what, pids):
    before, t0 = sum(cpu_ticks(p) for p in pids), time.monotonic()
    time.sleep(idle)
    after, t1 = sum(cpu_ticks(p) for p in pids), time.monotonic()
    used = (after - before) / hz
    wall = t1 - t0
    print("idle %s: %.2f s wall, %.3f s CPU (%d ticks of 1/%d s) = %.3f%% of one core"
          % (what, wall, used, after - before, hz, 100.0 * used / wall))
    print("goal: under 0.1%%: %s" % ("met" if used / wall < 0.001 else "NOT met"))


listing = crlf([b"06%02d 830pm130HBOMOVIE NUMBER %02d" % (n % 28 + 1, n) for n in range(60)])
s = start_at_main_menu(files={"SCHEDULE.DAT": listing})
try:
    measure("at the main menu", [s.proc.pid])
    s.send("m"); s.wait_text("MODIFY SCHEDULE"); s.send("t"); s.wait_text("-- More --")
    s.wait_quiet(0.2)
    measure("in MORE on the program's console (reelregs + reelcmd)", [s.proc.pid] + children(s.proc.pid))
    s.send("\x03"); s.wait_text("Press Any Key"); s.send(" "); s.wait_text("MODIFY SCHEDULE")
    s.send("qQ"); s.wait_text("Are you sure?"); s.send("Y"); s.wait_exit()
finally:
    s.close()
PY
