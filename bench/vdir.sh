#!/bin/sh
# `reelregs export --format vdir` of COUNT showings (default 10,000), in
# interleaved rounds (median and range of each):
#  - first: into an empty directory, every event a new file (written,
#    synced together with the others and renamed into place);
#  - again: the same schedule into the collection the first run made, where
#    nothing changed: every file is read and compared, none is written;
#  - `cp -r` of that collection into an empty directory, for scale (the same
#    files copied, unsynced).
# After each second run the script checks that it wrote nothing: its summary
# says "0 added, 0 changed, 0 removed, COUNT unchanged" and no file of the
# collection is newer than a mark made before the run.
# Usage: bench/vdir.sh [BUILD_DIR] [COUNT] [ROUNDS]
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
use_build_dir "${1:-}"
COUNT=${2:-10000}
ROUNDS=${3:-7}
need_in_build -x reelregs
need_in_build -x reelregs-interchange
need_tools /usr/bin/time
make_work_dir

# Showings over the year, each with a playing time, the titles all different.
awk -v n="$COUNT" 'BEGIN {
  for (i = 0; i < n; i++)
    printf "%02d%02d%2d%02d%s%d%02d%-3s%s %06d\r\n", i % 12 + 1, i % 28 + 1, i % 12 + 1,
           i % 60, (i % 2 ? "pm" : "am"), i % 3 + 1, i % 60, "HBO", "A Movie Title", i
}' > "$WORK/SCHEDULE.DAT"

EXPORT="$BUILD/reelregs -f $WORK/SCHEDULE.DAT export --format vdir -o"

echo "vdir export: $COUNT showings, $ROUNDS interleaved rounds, on $(df -T "$WORK" | awk 'NR == 2 { print $2 }')"
round=0
while [ $round -lt "$ROUNDS" ]; do
  rm -rf "$WORK/movies" "$WORK/copy"
  sync
  # The order moves on each round: the copy before or after the exports.
  if [ $((round % 2)) -eq 1 ]; then
    [ -d "$WORK/kept" ] && time_round "cp -r (for scale)" cp -r "$WORK/kept" "$WORK/copy"
  fi
  time_round "first (empty directory)" $EXPORT "$WORK/movies"
  grep -q "export: $COUNT added, 0 changed, 0 removed, 0 unchanged" "$WORK/err" || {
    cat "$WORK/err" >&2; exit 1; }
  touch "$WORK/mark"
  time_round "again (nothing changed)" $EXPORT "$WORK/movies"
  grep -q "export: 0 added, 0 changed, 0 removed, $COUNT unchanged" "$WORK/err" || {
    cat "$WORK/err" >&2; exit 1; }
  newer=$(find "$WORK/movies" -newer "$WORK/mark" | wc -l)
  [ "$newer" -eq 0 ] || { echo "the second run wrote $newer files" >&2; exit 1; }
  if [ $((round % 2)) -eq 0 ]; then
    rm -rf "$WORK/kept"
    cp -r "$WORK/movies" "$WORK/kept"
    sync
    time_round "cp -r (for scale)" cp -r "$WORK/kept" "$WORK/copy"
  fi
  round=$((round + 1))
done
report_rounds "first (empty directory)" 26 7
report_rounds "again (nothing changed)" 26 7
report_rounds "cp -r (for scale)" 26 7
awk -v a="$(median_of "again (nothing changed)")" -v f="$(median_of "first (empty directory)")" \
  'BEGIN { printf "again / first: %.3f (goal: under 0.333; the second run wrote no file)\n", a / f }'
