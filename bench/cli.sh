#!/bin/sh
# The command-line tools on one million schedule records: `reelregs check`
# and `reelregs clashes` (with one tuner, where nearly every showing of so
# full a schedule is in some clash and gets printed, and with 1,000,000
# tuners, where none is: the sweep without the printing), against
# `LC_ALL=C sort --parallel=1` of the same file. Rounds are interleaved (one
# run of each command per round), output goes to /dev/null; the median and
# the range of the wall time and the peak memory of each command are printed
# at the end. Usage: bench/cli.sh [build-dir] [COUNT] [ROUNDS]
# (defaults: build, 1000000, 7)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
use_build_dir "${1:-}"
need_in_build -x reelregs
bin=$BUILD/reelregs
count=${2:-1000000}
rounds=${3:-7}
make_work_dir
work=$WORK

# Records as the entry form writes them, spread over the year; CR LF ends.
/usr/bin/python3 - "$work/SCHEDULE.DAT" "$count" <<'PY'
import random, sys
rng = random.Random(1)
channels = ["HBO", "TMC", "SHO", "CBS", "NBC", "ABC", "FOX", "AMC", "TNT", "4  "]
words = ["the", "night", "return", "of", "a", "star", "city", "lost", "man", "blue",
         "Moon", "River", "Dark", "Gold", "last", "big", "Kid", "west", "Love", "war"]
with open(sys.argv[1], "wb") as f:
    out = []
    for _ in range(int(sys.argv[2])):
        title = " ".join(rng.choice(words) for _ in range(rng.randint(1, 5)))
        out.append("%02d%02d%2d%02d%s%d%02d%s%s\r\n" % (
            rng.randint(1, 12), rng.randint(1, 28), rng.randint(1, 12),
            rng.choice([0, 15, 30, 45]), rng.choice(["am", "pm"]),
            rng.randint(0, 3), rng.randint(1, 59), rng.choice(channels), title))
    f.write("".join(out).encode("ascii"))
PY
size=$(stat -c %s "$work/SCHEDULE.DAT")
echo "input: $count records, $size bytes; $rounds interleaved rounds; TZ ${TZ:-unset}"

# one LABEL COMMAND...: one run; appends "LABEL seconds kilobytes" to results.
one() {
  label=$1; shift
  start=$(date +%s%N)
  # Status 1 (problems or clashes found) is a normal outcome here.
  (cd "$work" && /usr/bin/time -f "%M" -o "$work/time" "$@" > /dev/null 2> "$work/err") || [ $? -eq 1 ] || {
    cat "$work/err" >&2; exit 1; }
  end=$(date +%s%N)
  echo "$label $(awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }') $(tail -n 1 "$work/time")" >> "$work/results"
}

: > "$work/results"
round=1
while [ "$round" -le "$rounds" ]; do
  one check "$bin" check
  one clashes "$bin" clashes
  one clashes-no-output "$bin" clashes --tuners 1000000
  one sort-parallel-1 env LC_ALL=C sort --parallel=1 SCHEDULE.DAT
  round=$((round + 1))
done

"$bin" clashes -f "$work/SCHEDULE.DAT" 2>&1 > /dev/null | tail -n 1
for label in check clashes clashes-no-output sort-parallel-1; do
  awk -v label="$label" -v size="$size" 'BEGIN { n = 0 } $1 == label { t[n] = $2; m[n] = $3; n++ }
    END {
      # Sort the times and the peaks (insertion sort: a handful of rounds).
      for (i = 1; i < n; i++) for (j = i; j > 0 && t[j-1] > t[j]; j--) { x = t[j]; t[j] = t[j-1]; t[j-1] = x }
      for (i = 1; i < n; i++) for (j = i; j > 0 && m[j-1] > m[j]; j--) { x = m[j]; m[j] = m[j-1]; m[j-1] = x }
      mid = int(n / 2)
      tm = n % 2 ? t[mid] : (t[mid-1] + t[mid]) / 2
      mm = n % 2 ? m[mid] : (m[mid-1] + m[mid]) / 2
      printf "%-18s median %.3f s (%.3f-%.3f)  peak %d KB (%.2f x file)\n", label, tm, t[0], t[n-1], mm, mm * 1024 / size
    }' "$work/results"
done
awk 'BEGIN { n = 0; k = 0; j = 0 } $1 == "sort-parallel-1" { s[n++] = $2 } $1 == "clashes" { c[k++] = $2 } $1 == "clashes-no-output" { q[j++] = $2 }
  END {
    for (i = 1; i < n; i++) for (x = i; x > 0 && s[x-1] > s[x]; x--) { y = s[x]; s[x] = s[x-1]; s[x-1] = y }
    for (i = 1; i < k; i++) for (x = i; x > 0 && c[x-1] > c[x]; x--) { y = c[x]; c[x] = c[x-1]; c[x-1] = y }
    for (i = 1; i < j; i++) for (x = i; x > 0 && q[x-1] > q[x]; x--) { y = q[x]; q[x] = q[x-1]; q[x-1] = y }
    printf "clashes / sort (medians): %.2fx printing every showing, %.2fx without output (goal within 2x)\n",
      c[int(k/2)] / s[int(n/2)], q[int(j/2)] / s[int(n/2)]
  }' "$work/results"
