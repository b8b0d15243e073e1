#!/usr/bin/env bash
# The purge (rename to OLD.DAT, the kept lines into a new file, sync, rename,
# delete: bench/purge.cpp) with about half the records kept (as of 0701) and
# all of them kept (as of 0101), against `cat a > b && sync b` (cat + fsync,
# the floor of copying the file and syncing it as the purge does) and, for
# scale, mawk keeping the same lines and syncing them (the same awk line
# checks the purge's output byte for byte first). Interleaved rounds
# (bench/rounds.py): median wall time and range, median CPU time, peak memory.
# Each run starts from a fresh copy of the schedule with nothing left to write
# back, so no run pays for another's dirty pages. OLD_PURGE=path runs the
# purge program of an earlier build alongside (bench/purge from its build).
# Usage: bench/purge.sh [BUILD_DIR] [COUNT...]   (defaults: build, 1000000 10000000)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
DEFAULT_COUNTS="1000000 10000000"
file_bench_setup "$@"
read -r -a counts <<< "$COUNTS"
need_tools mawk /usr/bin/time
build_bench purge
rounds=${ROUNDS:-5}
w=$WORK
keep() { echo "LC_ALL=C mawk 'substr(\$0, 1, 4) >= \"$1\"' '$w/master' > '$w/copy' && sync '$w/copy'"; }
for n in "${counts[@]}"; do
  make_schedule "$w/master" "$n"
  for cutoff in 0701 0101; do
    cp "$w/master" "$w/SCHEDULE.DAT"
    (cd "$w" && ./purge "$cutoff" > /dev/null)
    sh -c "$(keep $cutoff)"
    cmp -s "$w/SCHEDULE.DAT" "$w/copy" || { echo "purge and mawk differ as of $cutoff" >&2; exit 1; }
  done
  printf '\n%s records, %.1f MB, %d rounds\n' "$n" "$(awk -v s="$(stat -c %s "$w/master")" 'BEGIN { print s / 1e6 }')" "$rounds"
  set -- "cat + fsync=cat '$w/master' > '$w/copy' && sync '$w/copy'" \
    "purge, half kept=cd '$w' && ./purge 0701" \
    "purge, all kept=cd '$w' && ./purge 0101" \
    "mawk half + fsync=$(keep 0701)"
  if [ -n "${OLD_PURGE:-}" ]; then
    set -- "$@" "before, half kept=cd '$w' && '$OLD_PURGE' 0701" \
      "before, all kept=cd '$w' && '$OLD_PURGE' 0101"
  fi
  /usr/bin/python3 "$HERE/rounds.py" --rounds "$rounds" --against "cat + fsync" \
    --before "rm -f '$w/copy' '$w/OLD.DAT' && cp '$w/master' '$w/SCHEDULE.DAT' && sync" "$@"
  rm -f "$w/master" "$w/copy" "$w/SCHEDULE.DAT"
done
echo "(as of 0701 about half the records stay; as of 0101 all of them)"
