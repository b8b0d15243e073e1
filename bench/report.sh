#!/usr/bin/env bash
# The schedule report of `reelregs report`, into a file with -o (a new file,
# synced and renamed into place) and to standard output redirected to a file,
# side by side with its yardsticks on the same bytes: `cat` copying a file of
# the report's size, `cat` + fsync (the report syncs its file when it
# finishes it) and mawk running the plain awk report bench/report.awk
# (checked byte for byte against ours first). Interleaved rounds
# (bench/rounds.py): median wall time and range, median CPU time (user +
# system), peak memory. The schedule comes from bench/report_bench.cpp
# (records sorted by date, a few a day, as a real schedule is).
# OLD_REELREGS=path runs an earlier build's reelregs alongside.
# Usage: bench/report.sh [BUILD_DIR] [COUNT...]   (defaults: build, 1000000 10000000)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
DEFAULT_COUNTS="1000000 10000000"
file_bench_setup "$@"
read -r -a counts <<< "$COUNTS"
need_in_build -x reelregs
need_tools mawk /usr/bin/time
build_bench report_bench
kind=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
echo "reelregs from $BUILD ($kind build)"
rounds=${ROUNDS:-5}
w=$WORK
bin=$BUILD/reelregs
old=${OLD_REELREGS:-}
for n in "${counts[@]}"; do
  "$w/report_bench" generate "$n" "$w/SCHEDULE.DAT"
  # The report's header has today's date; so has the awk report's here.
  today=$(date +%m-%d-%Y)
  "$bin" report -f "$w/SCHEDULE.DAT" -o "$w/ours.txt"
  mawk -v date="$today" -f "$ROOT/bench/report.awk" "$w/SCHEDULE.DAT" > "$w/awk.txt"
  cmp -s "$w/ours.txt" "$w/awk.txt" || { echo "awk and program reports differ" >&2; exit 1; }
  rm -f "$w/awk.txt"
  size=$(stat -c %s "$w/ours.txt")
  printf '\n%s records, %.1f MB of report, %d rounds\n' "$n" "$(awk -v s="$size" 'BEGIN { print s / 1e6 }')" "$rounds"
  set -- "report -o=$bin report -f '$w/SCHEDULE.DAT' -o '$w/out.txt'" \
    "report > file=$bin report -f '$w/SCHEDULE.DAT' > '$w/out.txt'" \
    "cat=cat '$w/ours.txt' > '$w/out.txt'" \
    "cat + fsync=cat '$w/ours.txt' > '$w/out.txt' && sync '$w/out.txt'" \
    "mawk=mawk -v date=$today -f '$ROOT/bench/report.awk' '$w/SCHEDULE.DAT' > '$w/out.txt'"
  if [ -n "$old" ]; then
    set -- "$@" "before, -o=$old report -f '$w/SCHEDULE.DAT' -o '$w/out.txt'" \
      "before, > file=$old report -f '$w/SCHEDULE.DAT' > '$w/out.txt'"
  fi
  /usr/bin/python3 "$HERE/rounds.py" --rounds "$rounds" --against "cat + fsync" \
    --before "rm -f '$w/out.txt'" "$@"
  rm -f "$w/out.txt" "$w/ours.txt"
done
