#!/bin/sh
# Reading and cutting 1,000,000 (and 2,000,000) records against `wc -l`, the
# floor of reading the same file. Peak memory must not grow with the file.
# Usage: bench/read_records.sh [BUILD_DIR]   (default: build)
. "$(dirname "$0")/common.sh"
build_bench read_records
for n in 1000000 2000000; do
  make_schedule "$WORK/SCHEDULE.DAT" $n
  echo "$n records, $(stat -c %s "$WORK/SCHEDULE.DAT") bytes:"
  cat "$WORK/SCHEDULE.DAT" > /dev/null  # both runs from the page cache
  measure "  wc -l" wc -l "$WORK/SCHEDULE.DAT"
  measure "  read and cut" "$WORK/read_records" "$WORK/SCHEDULE.DAT"
done
