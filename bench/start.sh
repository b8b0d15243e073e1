#!/bin/sh
# The start of the programs: the full-screen program in a pseudo-terminal to
# its introduction screen, against cat of the introduction text
# (bench/start.py); then whole runs of `reelregs --version` and of
# `reelregs check` and `reelregs export --format xmltv` on a schedule of one
# line, against `cat` of that line (bench/rounds.py). OLD_REELREGS=path runs
# an earlier build's reelregs alongside.
# Usage: bench/start.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 21)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
use_build_dir "${1:-}"
need_in_build -x reelregs
rounds=${2:-21}
make_work_dir
bin=$BUILD/reelregs
old=${OLD_REELREGS:-}

echo "to the introduction screen ($rounds interleaved rounds)"
/usr/bin/python3 "$HERE/start.py" "$bin" "$ROOT/REELREGS.SCR" "$rounds" ${old:+"$old"}

printf '0605 830pm159HBOA Movie Title\r\n' > "$WORK/SCHEDULE.DAT"
echo
echo "whole runs ($rounds interleaved rounds, output to /dev/null)"
set -- "cat=cat $WORK/SCHEDULE.DAT" \
  "--version=$bin --version" \
  "check=$bin check -f $WORK/SCHEDULE.DAT 2>/dev/null" \
  "export=$bin export --format xmltv -f $WORK/SCHEDULE.DAT"
if [ -n "$old" ]; then
  set -- "$@" "--version (before)=$old --version" \
    "check (before)=$old check -f $WORK/SCHEDULE.DAT 2>/dev/null" \
    "export (before)=$old export --format xmltv -f $WORK/SCHEDULE.DAT"
fi
/usr/bin/python3 "$HERE/rounds.py" --rounds "$rounds" "$@"
