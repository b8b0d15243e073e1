#!/usr/bin/env bash
# Times the schedule report of 10,000, 100,000 and 1,000,000 records into a
# file against `cat` copying a file of the report's size (the cost of writing
# those bytes; also with an fsync, which the report does on close) and against
# a plain awk script that formats the same report. Prints seconds and peak
# memory (maximum resident set size) from /usr/bin/time -v.
# Usage: bench/report.sh [BUILD_DIR] [COUNT...]   (defaults: build, 10000 100000 1000000)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
file_bench_setup "${1:-}"
[ $# -gt 0 ] && shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 100000 1000000)
root=$ROOT
work=$WORK
build_bench report_bench

# One run: seconds and peak kilobytes of a command.
# (/usr/bin/time gives the peak memory; its clock counts only hundredths.)
measure() {
  local start end rss
  start=$(date +%s%N)
  /usr/bin/time -v -o "$work/time" "$@" >/dev/null
  end=$(date +%s%N)
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
  awk -v ns=$((end - start)) -v r="$rss" 'BEGIN { printf "%8.3f s %8d KB", ns / 1e9, r }'
}

best_of_three() {
  local best="" line
  for _ in 1 2 3; do
    line=$(measure "$@")
    if [ -z "$best" ] || awk -v a="$line" -v b="$best" 'BEGIN { exit !(a + 0 < b + 0) }'; then
      best=$line
    fi
  done
  echo "$best"
}

printf '%-10s %-9s  %-24s %-24s %-24s %-24s\n' records "report MB" "report (reelregs code)" \
  "cat copy" "cat copy + fsync" "awk script"
for n in "${counts[@]}"; do
  "$work/report_bench" generate "$n" "$work/SCHEDULE.DAT"
  "$work/report_bench" report "$work/SCHEDULE.DAT" "$work/ours.txt"
  awk -v date=03-04-1991 -f "$root/bench/report.awk" "$work/SCHEDULE.DAT" >"$work/awk.txt"
  cmp -s "$work/ours.txt" "$work/awk.txt" || { echo "awk and program reports differ" >&2; exit 1; }
  size=$(stat -c %s "$work/ours.txt")
  ours=$(best_of_three "$work/report_bench" report "$work/SCHEDULE.DAT" "$work/out.txt")
  cat_copy=$(best_of_three sh -c 'cat "$1" > "$2"' sh "$work/ours.txt" "$work/copy.txt")
  cat_sync=$(best_of_three sh -c 'cat "$1" > "$2" && sync "$2"' sh "$work/ours.txt" "$work/copy.txt")
  awk_run=$(best_of_three sh -c 'awk -v date=03-04-1991 -f "$1" "$2" > "$3"' sh \
    "$root/bench/report.awk" "$work/SCHEDULE.DAT" "$work/awk.txt")
  printf '%-10s %9.1f  %-24s %-24s %-24s %-24s\n' "$n" "$(awk -v s="$size" 'BEGIN{print s/1e6}')" \
    "$ours" "$cat_copy" "$cat_sync" "$awk_run"
  rm -f "$work/out.txt" "$work/copy.txt" "$work/awk.txt" "$work/ours.txt"
done
