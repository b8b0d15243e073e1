#!/bin/sh
# The recording plan (plan_bench.cpp, on the library the program uses) on
# generated schedules of 200, 1,000 and 10,000 showings (titles with one to
# five showings over 14 days on 60 channels) with 1 to 4 recorders, several
# schedules (seeds) each, against the greedy choice of a DVR scheduler
# written in the benchmark (time order, a later showing when the earlier
# one clashes). Each schedule runs the plan and the greedy choice one after
# the other (the order moving on each time), with the default time limit of
# 10 s. Prints per size and recorders: the time to the plan (median and
# range), how many plans were proven the most titles and how many the
# earliest of those, the titles kept against greedy, and the peak memory.
# Usage: bench/plan.sh [BUILD_DIR] [SEEDS] [SIZES]
# (defaults: build-bench, 5, "200 1000 10000")
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
use_build_dir "${1:-$ROOT/build-bench}"
need_in_build -f CMakeCache.txt
make_work_dir
build_bench plan_bench
exec /usr/bin/python3 "$HERE/plan.py" "$WORK/plan_bench" "${2:-5}" ${3:-200 1000 10000}
