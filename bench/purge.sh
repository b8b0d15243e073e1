#!/usr/bin/env bash
# The purge (rename to OLD.DAT, the kept lines into a new file, sync, rename,
# delete: bench/purge.cpp) as of 1 July 2026 with about half the records kept
# (spread over the year: the second half stays) and all of them kept (spread
# over July to December), against `cat a > b && sync b` (cat + fsync,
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
keep() { echo "LC_ALL=C mawk 'substr(\$0, 1, 4) >= \"$1\"' '$w/$2' > '$w/copy' && sync '$w/copy'"; }
mkdir -p "$w/half" "$w/all"
for n in "${counts[@]}"; do
  make_schedule "$w/master" "$n"
  make_schedule "$w/later" "$n" 7 6
  # As of 1 July the purge keeps July to December, as mawk's text rule does
  # on these records (days 1-28).
  for master in master later; do
    cp "$w/$master" "$w/SCHEDULE.DAT"
    (cd "$w" && ./purge 0701 > /dev/null)
    sh -c "$(keep 0701 "$master")"
    cmp -s "$w/SCHEDULE.DAT" "$w/copy" || { echo "purge and mawk differ on $master" >&2; exit 1; }
  done
  printf '\n%s records, %.1f MB, %d rounds\n' "$n" "$(awk -v s="$(stat -c %s "$w/master")" 'BEGIN { print s / 1e6 }')" "$rounds"
  set -- "cat + fsync=cat '$w/master' > '$w/copy' && sync '$w/copy'" \
    "purge, half kept=cd '$w/half' && ../purge 0701" \
    "purge, all kept=cd '$w/all' && ../purge 0701" \
    "mawk half + fsync=$(keep 0701 master)"
  if [ -n "${OLD_PURGE:-}" ]; then
    set -- "$@" "before, half kept=cd '$w/half' && '$OLD_PURGE' 0701" \
      "before, all kept=cd '$w/all' && '$OLD_PURGE' 0701"
  fi
  /usr/bin/python3 "$HERE/rounds.py" --rounds "$rounds" --against "cat + fsync" \
    --before "rm -f '$w/copy' '$w'/*/OLD.DAT && cp '$w/master' '$w/half/SCHEDULE.DAT' && cp '$w/later' '$w/all/SCHEDULE.DAT' && sync" "$@"
  rm -f "$w/master" "$w/later" "$w/copy" "$w/SCHEDULE.DAT" "$w"/*/SCHEDULE.DAT
done
echo "(as of 1 July about half the records of the year stay, all of those of July to December)"
