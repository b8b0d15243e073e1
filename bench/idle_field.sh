#!/bin/sh
# CPU used by reelregs while it waits in a field for 10 s: the entry form's
# title field (main menu M, then A), where the cursor mark flickers on a timer.
# Read from /proc/PID/stat (utime + stime) in a real pseudo-terminal, and from
# /proc/PID/schedstat in nanoseconds (10 s of ticks resolve only 0.1%); also
# the bytes the flicker sends meanwhile. Goal: well under 1% of one core.
# Usage: bench/idle_field.sh [BUILD_DIR] [SECONDS]   (defaults: build, 10)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
use_build_dir "${1:-}"
SECONDS_IDLE=${2:-10}
need_in_build -x reelregs
export SECONDS_IDLE
run_pty_python <<'PY'
import os, time
from harness import cpu_ticks, start_at_main_menu, ENTER

def run_ns(pid):
    # Time on the CPU in nanoseconds, finer than the clock ticks of cpu_ticks.
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0])

idle = float(os.environ["SECONDS_IDLE"])
hz = os.sysconf("SC_CLK_TCK")
s = start_at_main_menu()
try:
    pid = s.proc.pid
    s.send("M"); s.wait_text("MODIFY SCHEDULE")
    s.send("A"); s.wait_text("Enter the Movie Title")
    time.sleep(0.5)
    before, ns_before, bytes_before, t0 = cpu_ticks(pid), run_ns(pid), s.bytes_written(), time.monotonic()
    time.sleep(idle)
    after, ns_after, bytes_after, t1 = cpu_ticks(pid), run_ns(pid), s.bytes_written(), time.monotonic()
    used = (after - before) / hz
    wall = t1 - t0
    print("idle in the title field: %.2f s wall, %.3f s CPU (%d ticks of 1/%d s) = %.3f%% of one core"
          % (wall, used, after - before, hz, 100.0 * used / wall))
    print("on the CPU (schedstat): %.3f ms = %.4f%% of one core"
          % ((ns_after - ns_before) / 1e6, 100.0 * (ns_after - ns_before) / 1e9 / wall))
    print("cursor-mark flicker meanwhile: %d bytes (%.0f bytes/s)"
          % (bytes_after - bytes_before, (bytes_after - bytes_before) / wall))
    print("goal: well under 1%%: %s" % ("met" if used / wall < 0.01 else "NOT met"))
    # An empty title leaves the form; then back to the main menu and quit.
    s.send(ENTER); s.wait_text("MODIFY SCHEDULE")
    s.send("Q"); s.wait_text("Press the Key of your Selection")
    s.send("Q"); s.wait_text("Are you sure?"); s.send("Y"); s.wait_exit()
finally:
    s.close()
PY
