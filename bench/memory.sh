#!/bin/sh
# Peak memory (GNU time's maximum resident set) of `reelregs check` at 1, 2, 5
# and 10 million records of 1-5 word titles (about 31 bytes a line, as
# bench/cli.sh makes them), against LC_ALL=C sort --parallel=1 of the same
# file, and of `reelregs export --format ics` at 1 and 10 million records of
# bench/lib.sh's make_schedule (39 bytes a line); each as a multiple of the
# file. One run each (memory barely moves between runs).
# OLD_REELREGS=path runs an earlier build's reelregs alongside.
# Usage: bench/memory.sh [BUILD_DIR]   (goals: check under 3x the file at every
# size, export under 0.5x at 10 million)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
use_build_dir "${1:-}"
need_in_build -x reelregs
need_in_build -x reelregs-interchange
need_tools mawk sort /usr/bin/time
make_work_dir
bin=$BUILD/reelregs
old=${OLD_REELREGS:-}

# peak LABEL FILE COMMAND...: one run; prints its time, peak and the peak
# over FILE's size. Status 1 (check found problems) is a normal outcome.
peak() {
  label=$1 file=$2
  shift 2
  /usr/bin/time -f "%e %M" -o "$WORK/time" "$@" > /dev/null 2> "$WORK/err" || [ $? -eq 1 ] || {
    cat "$WORK/err" >&2; exit 1; }
  tail -n 1 "$WORK/time" | awk -v label="$label" -v size="$(stat -c %s "$file")" \
    '{ printf "  %-28s %7.2f s %9d KB  %5.2fx the file\n", label, $1, $2, $2 * 1024 / size }'
}

echo "check (records of 1-5 word titles)"
mawk -v n=10000000 'BEGIN {
  srand(1)
  split("HBO TMC SHO CBS NBC ABC FOX AMC TNT", ch, " "); ch[10] = "4  "
  split("the night return of a star city lost man blue Moon River Dark Gold last big Kid west Love war", w, " ")
  for (i = 0; i < n; i++) {
    t = w[int(rand() * 20) + 1]
    for (k = int(rand() * 5); k > 0; k--) t = t " " w[int(rand() * 20) + 1]
    printf "%02d%02d%2d%02d%s%d%02d%s%s\r\n", int(rand() * 12) + 1, int(rand() * 28) + 1,
      int(rand() * 12) + 1, int(rand() * 4) * 15, (rand() < 0.5 ? "am" : "pm"),
      int(rand() * 4), int(rand() * 59) + 1, ch[int(rand() * 10) + 1], t
  }
}' > "$WORK/all.DAT"
for n in 1000000 2000000 5000000 10000000; do
  head -n "$n" "$WORK/all.DAT" > "$WORK/S.DAT"
  echo " $n records, $(stat -c %s "$WORK/S.DAT") bytes"
  peak "reelregs check" "$WORK/S.DAT" "$bin" check -f "$WORK/S.DAT"
  [ -n "$old" ] && peak "before: reelregs check" "$WORK/S.DAT" "$old" check -f "$WORK/S.DAT"
  peak "sort --parallel=1" "$WORK/S.DAT" env LC_ALL=C sort --parallel=1 "$WORK/S.DAT"
done
rm -f "$WORK/all.DAT" "$WORK/S.DAT"

echo "export --format ics (records of make_schedule)"
for n in 1000000 10000000; do
  make_schedule "$WORK/S.DAT" "$n"
  echo " $n records, $(stat -c %s "$WORK/S.DAT") bytes"
  peak "reelregs export --format ics" "$WORK/S.DAT" "$bin" export --format ics -f "$WORK/S.DAT" -o "$WORK/out.ics"
  if [ -n "$old" ]; then
    peak "before: export --format ics" "$WORK/S.DAT" "$old" export --format ics -f "$WORK/S.DAT" -o "$WORK/out.ics"
  fi
  rm -f "$WORK/out.ics"
done
