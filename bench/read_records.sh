#!/bin/sh
# Reading and cutting 1,000,000 (and 2,000,000) records against `wc -l`, the
# floor of reading the same file. Peak memory must not grow with the file.
# Usage: bench/read_records.sh [BUILD_DIR] [COUNT...]   (defaults: build, 1000000 2000000)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD=${1:-$ROOT/build}
[ $# -gt 0 ] && shift
COUNTS=${*:-1000000 2000000}
case $BUILD in /*) ;; *) BUILD=$(pwd)/$BUILD ;; esac
[ -f "$BUILD/libreelcore.a" ] || { echo "no libreelcore.a in $BUILD (build first)" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

build_bench() {  # name
  g++ -std=c++20 -O2 -I"$ROOT" "$HERE/$1.cpp" "$BUILD/libreelcore.a" -o "$WORK/$1"
}

# make_schedule FILE COUNT: COUNT records spread over the year, CR LF ended.
make_schedule() {
  awk -v n="$2" 'BEGIN {
    for (i = 0; i < n; i++)
      printf "%02d%02d%2d%02d%s%d%02d%-3s%s %07d\r\n", i % 12 + 1, i % 28 + 1, i % 12 + 1,
             i % 60, (i % 2 ? "pm" : "am"), i % 4, i % 60, "HBO", "A Movie Title", i
  }' > "$1"
}

# measure LABEL COMMAND...: wall time (from the clock in nanoseconds; /usr/bin/time
# counts only hundredths) and peak resident memory.
measure() {
  label=$1; shift
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$WORK/time" "$@" > "$WORK/out" 2>&1 || {
    cat "$WORK/out" >&2; exit 1; }
  end=$(date +%s%N)
  read -r kb < "$WORK/time"
  printf "%-40s %8.3f s %9d KB peak\n" "$label" "$(awk -v ns=$((end - start)) 'BEGIN { print ns / 1e9 }')" "$kb"
}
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
