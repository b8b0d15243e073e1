#!/bin/sh
# CPU used by reelregs while it waits at the main menu for 10 s, read from
# /proc/PID/stat (utime + stime) in a real pseudo-terminal. Goal: under 0.1% of
# one core (a busy poll of the keyboard would take a whole core).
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
from harness import cpu_ticks, start_at_main_menu

idle = float(os.environ["SECONDS_IDLE"])
hz = os.sysconf("SC_CLK_TCK")
s = start_at_main_menu()
try:
    pid = s.proc.pid
    before, t0 = cpu_ticks(pid), time.monotonic()
    time.sleep(idle)
    after, t1 = cpu_ticks(pid), time.monotonic()
    used = (after - before) / hz
    wall = t1 - t0
    print("idle at the main menu: %.2f s wall, %.3f s CPU (%d ticks of 1/%d s) = %.3f%% of one core"
          % (wall, used, after - before, hz, 100.0 * used / wall))
    print("goal: under 0.1%%: %s" % ("met" if used / wall < 0.001 else "NOT met"))
    s.send("Q"); s.wait_text("Are you sure?"); s.send("Y"); s.wait_exit()
finally:
    s.close()
PY
