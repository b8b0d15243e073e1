#!/bin/sh
# The import of packed listings against its yardsticks, in interleaved rounds
# (median and range of each): `reelregs import --dry-run` of a generated
# listings file of SIZE megabytes (default 100) packed by gzip, against
# `zcat FILE.gz | reelregs import --dry-run -`, against `zcat` alone and a
# bare expat parse of the unpacked file (bench/expat_count.cpp); and the same
# file packed by xz against `xzcat` alone plus the bare parse. Goal: the
# import of the .gz within 1.2x of zcat plus the bare parse, and its peak
# memory that of the plain file's import (flat, whatever the size: a second
# file of twice the size shows it).
# Peak memory (maximum resident set) of every run from GNU time.
# Usage: bench/packed_import.sh [BUILD_DIR] [SIZE_MB] [ROUNDS]
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
use_build_dir "${1:-}"
SIZE=${2:-100}
ROUNDS=${3:-5}
need_tools gzip xz zcat xzcat /usr/bin/time /usr/bin/python3
need_in_build -x reelregs
need_in_build -x reelregs-interchange
make_work_dir
build_bench expat_count

# one LABEL COMMAND...: one timed run; appends "nanoseconds kilobytes" to
# $WORK/LABEL.times.
one() {
  label=$1; shift
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$WORK/time" "$@" > /dev/null 2> "$WORK/err" || {
    cat "$WORK/err" >&2; exit 1; }
  end=$(date +%s%N)
  echo "$((end - start)) $(tail -n 1 "$WORK/time")" >> "$WORK/$label.times"
}

report() {
  sort -n "$WORK/$1.times" | awk -v label="$1" '
    { t[NR] = $1 / 1e9; if ($2 > kb) kb = $2 }
    END { m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
          printf "%-34s median %7.3f s  range %7.3f - %7.3f s  peak %8d KB\n", label, m, t[1], t[NR], kb }'
}

median() {
  sort -n "$WORK/$1.times" | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}

peak() {
  awk '$2 > kb { kb = $2 } END { print kb }' "$WORK/$1.times"
}

today=$(date -u +%Y%m%d)
/usr/bin/python3 "$HERE/make_listings.py" "$WORK/listings.xml" "$SIZE" "$today"
/usr/bin/python3 "$HERE/make_listings.py" "$WORK/double.xml" "$((SIZE * 2))" "$today"
gzip -k -6 "$WORK/listings.xml"
xz -k -T1 -6 "$WORK/listings.xml"
gzip -6 "$WORK/double.xml"
echo "packed import: $(wc -c < "$WORK/listings.xml") bytes of listings ($(wc -c < "$WORK/listings.xml.gz") gzipped, $(wc -c < "$WORK/listings.xml.xz") by xz), $("$WORK/expat_count" "$WORK/listings.xml"), $ROUNDS interleaved rounds"
"$BUILD/reelregs" import -f "$WORK/EMPTY.DAT" --dry-run "$WORK/listings.xml.gz" 2>&1 >/dev/null | sed 's/^/  /'
R=$BUILD/reelregs
round=0
while [ $round -lt "$ROUNDS" ]; do
  one "import .gz" "$R" import -f "$WORK/EMPTY.DAT" --dry-run "$WORK/listings.xml.gz"
  one "zcat | import -" sh -c "zcat '$WORK/listings.xml.gz' | '$R' import -f '$WORK/EMPTY.DAT' --dry-run -"
  one "zcat" zcat "$WORK/listings.xml.gz"
  one "bare expat count" "$WORK/expat_count" "$WORK/listings.xml"
  one "import plain" "$R" import -f "$WORK/EMPTY.DAT" --dry-run "$WORK/listings.xml"
  one "import .xz" "$R" import -f "$WORK/EMPTY.DAT" --dry-run "$WORK/listings.xml.xz"
  one "xzcat" xzcat "$WORK/listings.xml.xz"
  one "import .gz twice the size" "$R" import -f "$WORK/EMPTY.DAT" --dry-run "$WORK/double.xml.gz"
  round=$((round + 1))
done
for label in "import .gz" "zcat | import -" "zcat" "bare expat count" "import plain" \
             "import .xz" "xzcat" "import .gz twice the size"; do
  report "$label"
done
echo "  import .gz / (zcat + bare expat): $(awk -v a="$(median "import .gz")" -v b="$(median zcat)" -v c="$(median "bare expat count")" 'BEGIN { printf "%.2fx", a / (b + c) }') (goal: 1.2x at most)"
echo "  import .gz / zcat | import -: $(awk -v a="$(median "import .gz")" -v b="$(median "zcat | import -")" 'BEGIN { printf "%.2fx", a / b }')"
echo "  import .xz / (xzcat + bare expat): $(awk -v a="$(median "import .xz")" -v b="$(median xzcat)" -v c="$(median "bare expat count")" 'BEGIN { printf "%.2fx", a / (b + c) }')"
echo "  peak memory: .gz $(peak "import .gz") KB, plain $(peak "import plain") KB, .gz of twice the size $(peak "import .gz twice the size") KB (goal: flat)"
