#!/bin/sh
# Reading and cutting 1,000,000 (and 2,000,000) records against `wc -l`, the
# floor of reading the same file. Peak memory must not grow with the file.
# Usage: bench/read_records.sh [BUILD_DIR] [COUNT...]   (defaults: build, 1000000 2000000)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
file_bench_setup "$@"
build_bench read_records
for n in $COUNTS; do
  make_schedule "$WORK/SCHEDULE.DAT" $n
  echo "$n records, $(stat -c %s "$WORK/SCHEDULE.DAT") bytes:"
  cat "$WORK/SCHEDULE.DAT" > /dev/null  # every run from the page cache
  for round in 1 2 3; do
    measure "  wc -l (round $round)" wc -l "$WORK/SCHEDULE.DAT"
    measure "  read and cut (round $round)" "$WORK/read_records" "$WORK/SCHEDULE.DAT"
  done
done
