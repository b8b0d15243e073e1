#!/bin/sh
# SORT of one million schedule records (about 32 MB), the same file in and
# out, against GNU sort in the C locale, single-threaded and with its default
# threads. Prints elapsed time and peak memory (maximum resident set size) of
# each run. Usage: bench/sort.sh [build-dir] [COUNT...]   (defaults: build, 1000000)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
use_build_dir "${1:-}"
need_in_build -x reelcmd
bin=$BUILD/reelcmd
[ $# -gt 0 ] && shift
counts=${*:-1000000}
make_work_dir
work=$WORK

measure_in_place() {  # label, command...: the input copied back first
  label=$1; shift
  cp "$work/records.dat" "$work/SCHEDULE.DAT"
  sync
  start=$(date +%s%N)
  (cd "$work" && /usr/bin/time -v "$@" 2> "$work/time.txt" > /dev/null) || {
    cat "$work/time.txt" >&2; exit 1; }
  end=$(date +%s%N)
  # The clock in nanoseconds: /usr/bin/time counts only hundredths.
  elapsed=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f s", ns / 1e9 }')
  user=$(sed -n 's/.*User time (seconds): //p' "$work/time.txt")
  sys=$(sed -n 's/.*System time (seconds): //p' "$work/time.txt")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  printf '%-34s elapsed %9s  user %6s  sys %5s  peak %7d KB (%.2f x file)\n' \
    "$label" "$elapsed" "$user" "$sys" "$rss" "$(echo "$rss * 1024 / $size" | bc -l)"
}

for count in $counts; do
# Records as the entry form writes them: month, day, start hour (blank before
# a single digit), minutes, am/pm, length, channel, title; CR LF line ends.
/usr/bin/python3 - "$work/records.dat" "$count" <<'PY'
import random, sys
rng = random.Random(1)
channels = ["HBO", "TMC", "SHO", "CBS", "NBC", "ABC", "FOX", "AMC", "TNT", "USA"]
words = ["the", "night", "return", "of", "a", "star", "city", "lost", "man", "blue",
         "Moon", "River", "Dark", "Gold", "last", "big", "Kid", "west", "Love", "war"]
with open(sys.argv[1], "wb") as f:
    out = []
    for _ in range(int(sys.argv[2])):
        title = " ".join(rng.choice(words) for _ in range(3))[:14].ljust(14)
        out.append("%02d%02d%2d%02d%s%d%02d%s%s\r\n" % (
            rng.randint(1, 12), rng.randint(1, 31), rng.randint(1, 12),
            rng.choice([0, 15, 30, 45]), rng.choice(["am", "pm"]),
            rng.randint(0, 3), rng.randint(0, 59), rng.choice(channels), title))
    f.write("".join(out).encode("ascii"))
PY
size=$(stat -c %s "$work/records.dat")
echo "input: $(wc -l < "$work/records.dat") lines, $size bytes"

for round in 1 2 3; do
  echo "round $round"
  measure_in_place "reelcmd SORT <F >F" "$bin" /C "SORT <SCHEDULE.DAT >SCHEDULE.DAT"
  measure_in_place "reelcmd SORT /R <F >F" "$bin" /C "SORT /R <SCHEDULE.DAT >SCHEDULE.DAT"
  measure_in_place "LC_ALL=C sort --parallel=1 -o F F" env LC_ALL=C sort --parallel=1 -o SCHEDULE.DAT SCHEDULE.DAT
  measure_in_place "LC_ALL=C sort -o F F ($(nproc) cpus)" env LC_ALL=C sort -o SCHEDULE.DAT SCHEDULE.DAT
done
done
