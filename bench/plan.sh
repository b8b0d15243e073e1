#!/bin/sh
# The recording plan (plan_bench.cpp, on the library the program uses) on
# generated schedules of 1,000 and 10,000 showings (titles with one to five
# showings over 14 days on 60 channels) with 1 to 4 recorders, ten
# schedules (seeds) each, against CBC alone on the same schedules (the most
# titles only, one model, CBC's default settings). Each schedule runs the
# plan and CBC one after the other (the order moving on each time), pinned
# to one core, with the default time limit of 10 s. Prints per size and
# recorders: the median and worst time, how many plans were proven the most
# titles and how many the earliest of those, and the peak memory (median /
# worst), for both; then the titles kept against a DVR's greedy choice.
# Usage: bench/plan.sh [BUILD_DIR] [SEEDS] [SIZES]
# (defaults: build-bench, 10, "1000 10000"; PLAN_CPU=N picks the core, 2)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
use_build_dir "${1:-$ROOT/build-bench}"
need_in_build -f CMakeCache.txt
need_tools /usr/bin/time taskset
make_work_dir
build_bench plan_bench
exec /usr/bin/python3 "$HERE/plan.py" "$WORK/plan_bench" "${PLAN_CPU:-2}" "${2:-10}" ${3:-1000 10000}
