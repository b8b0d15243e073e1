#!/bin/sh
# A purge of 1,000,000 (and 2,000,000) records against `cat a > b && sync b`,
# the floor of copying the file and syncing it as the purge does. Goal: within
# 2x of the copy, peak memory flat as the file grows. Each run starts with
# nothing left to write back, so no run pays for another's dirty pages.
# Usage: bench/purge.sh [BUILD_DIR] [COUNT...]   (defaults: build, 1000000 2000000)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
file_bench_setup "$@"
build_bench purge
for n in $COUNTS; do
  make_schedule "$WORK/master" $n
  echo "$n records, $(stat -c %s "$WORK/master") bytes:"
  for round in 1 2 3; do
    rm -f "$WORK/copy"
    sync
    measure "  cat > copy && sync copy (round $round)" \
      sh -c 'cat "$1" > "$2" && sync "$2"' sh "$WORK/master" "$WORK/copy"
    for cutoff in 0701 0101; do
      cp "$WORK/master" "$WORK/SCHEDULE.DAT"
      rm -f "$WORK/OLD.DAT"
      sync
      measure "  purge as of $cutoff (round $round)" sh -c 'cd "$1" && "$1/purge" "$2"' sh "$WORK" $cutoff
    done
  done
done
echo "(as of 0701 about half the records stay; as of 0101 all of them)"
