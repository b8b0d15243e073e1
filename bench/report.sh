#!/usr/bin/env bash
# The schedule report into a file, through the program's reader, report writer
# and file writer (bench/report_bench.cpp, built by CMake in BUILD_DIR with
# that build's type: the Release build of bench/run_all.sh), side by side with
# its yardsticks on the same bytes: `cat` copying a file of the report's size,
# `cat` + fsync (the report syncs its file when it closes it), mawk running
# the plain awk report bench/report.awk (checked byte for byte against ours),
# and mawk + fsync. Interleaved rounds (bench/rounds.py): median wall time and
# range, median CPU time (user + system), peak memory.
# Usage: bench/report.sh [BUILD_DIR] [COUNT...]   (defaults: build, 10000 100000 1000000)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
DEFAULT_COUNTS="10000 100000 1000000"
file_bench_setup "$@"
read -r -a counts <<< "$COUNTS"
build_bench report_bench
kind=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
echo "report_bench from $BUILD ($kind build)"
rounds=${ROUNDS:-9}
w=$WORK
for n in "${counts[@]}"; do
  "$w/report_bench" generate "$n" "$w/SCHEDULE.DAT"
  "$w/report_bench" report "$w/SCHEDULE.DAT" "$w/ours.txt"
  mawk -v date=03-04-1991 -f "$ROOT/bench/report.awk" "$w/SCHEDULE.DAT" > "$w/awk.txt"
  cmp -s "$w/ours.txt" "$w/awk.txt" || { echo "awk and program reports differ" >&2; exit 1; }
  size=$(stat -c %s "$w/ours.txt")
  printf '\n%s records, %.1f MB of report, %d rounds\n' "$n" "$(awk -v s="$size" 'BEGIN { print s / 1e6 }')" "$rounds"
  /usr/bin/python3 "$HERE/rounds.py" --rounds "$rounds" --against "cat + fsync" \
    --before "rm -f '$w/out.txt'" \
    "report=$w/report_bench report '$w/SCHEDULE.DAT' '$w/out.txt'" \
    "cat=cat '$w/ours.txt' > '$w/out.txt'" \
    "cat + fsync=cat '$w/ours.txt' > '$w/out.txt' && sync '$w/out.txt'" \
    "mawk=mawk -v date=03-04-1991 -f '$ROOT/bench/report.awk' '$w/SCHEDULE.DAT' > '$w/out.txt'" \
    "mawk + fsync=mawk -v date=03-04-1991 -f '$ROOT/bench/report.awk' '$w/SCHEDULE.DAT' > '$w/out.txt' && sync '$w/out.txt'"
  rm -f "$w/out.txt" "$w/awk.txt" "$w/ours.txt"
done
