#!/usr/bin/env bash
# The raw-file view's command, `TYPE SCHEDULE.DAT | MORE`, through reelcmd in
# a pseudo-terminal: time to the first page and peak memory at 10,000,
# 1,000,000 and 10,000,000 lines, against `cat F | more` (bench/type_more.py).
# OLD_REELCMD=path runs an earlier build's reelcmd alongside.
# Usage: bench/type_more.sh [BUILD_DIR] [LINES...]   (defaults: build, 10000 1000000 10000000)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
DEFAULT_COUNTS="10000 1000000 10000000"
file_bench_setup "$@"
read -r -a counts <<< "$COUNTS"
need_in_build -x reelcmd
for n in "${counts[@]}"; do
  make_schedule "$WORK/SCHEDULE.DAT" "$n"
  printf '\n%s lines, %.1f MB\n' "$n" "$(awk -v s="$(stat -c %s "$WORK/SCHEDULE.DAT")" 'BEGIN { print s / 1e6 }')"
  /usr/bin/python3 "$HERE/type_more.py" "$BUILD/reelcmd" "$WORK/SCHEDULE.DAT" "${ROUNDS:-5}" ${OLD_REELCMD:+"$OLD_REELCMD"}
  rm -f "$WORK/SCHEDULE.DAT"
done
