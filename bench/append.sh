#!/bin/sh
# Appends one record at a time, as each confirmed entry does (bench/append.cpp),
# to an empty schedule and to one of 10,000,000 lines: the first append of the
# session reads the file to find where its content ends; the ones after it
# start where the previous one left the file (goal: those to the large file
# within 2x of those to the empty one). Three runs of 21 appends each,
# alternating between the files, each with the schedule's lock held as the
# program holds it (a roll-back record per append) and without it.
# Usage: bench/append.sh [BUILD_DIR] [COUNT]   (defaults: build, 10000000)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
DEFAULT_COUNTS=10000000
file_bench_setup "$@"
build_bench append
make_schedule "$WORK/large" "$COUNTS"
echo "$COUNTS lines, $(stat -c %s "$WORK/large") bytes, against an empty file"
for round in 1 2 3; do
  : > "$WORK/empty"
  printf '  empty file, run %d:  %s\n' "$round" "$("$WORK/append" "$WORK/empty" 21)"
  printf '  large file, run %d:  %s\n' "$round" "$("$WORK/append" "$WORK/large" 21)"
  : > "$WORK/empty"
  printf '  empty file, no lock, run %d:  %s\n' "$round" "$("$WORK/append" "$WORK/empty" 21 unlocked)"
  printf '  large file, no lock, run %d:  %s\n' "$round" "$("$WORK/append" "$WORK/large" 21 unlocked)"
done
