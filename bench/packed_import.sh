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
  time_round "import .gz" "$R" import -f "$WORK/EMPTY.DAT" --dry-run "$WORK/listings.xml.gz"
  time_round "zcat | import -" sh -c "zcat '$WORK/listings.xml.gz' | '$R' import -f '$WORK/EMPTY.DAT' --dry-run -"
  time_round "zcat" zcat "$WORK/listings.xml.gz"
  time_round "bare expat count" "$WORK/expat_count" "$WORK/listings.xml"
  time_round "import plain" "$R" import -f "$WORK/EMPTY.DAT" --dry-run "$WORK/listings.xml"
  time_round "import .xz" "$R" import -f "$WORK/EMPTY.DAT" --dry-run "$WORK/listings.xml.xz"
  time_round "xzcat" xzcat "$WORK/listings.xml.xz"
  time_round "import .gz twice the size" "$R" import -f "$WORK/EMPTY.DAT" --dry-run "$WORK/double.xml.gz"
  round=$((round + 1))
done
for label in "import .gz" "zcat | import -" "zcat" "bare expat count" "import plain" \
             "import .xz" "xzcat" "import .gz twice the size"; do
  report_rounds "$label"
done
echo "  import .gz / (zcat + bare expat): $(awk -v a="$(median_of "import .gz")" -v b="$(median_of zcat)" -v c="$(median_of "bare expat count")" 'BEGIN { printf "%.2fx", a / (b + c) }') (goal: 1.2x at most)"
echo "  import .gz / zcat | import -: $(awk -v a="$(median_of "import .gz")" -v b="$(median_of "zcat | import -")" 'BEGIN { printf "%.2fx", a / b }')"
echo "  import .xz / (xzcat + bare expat): $(awk -v a="$(median_of "import .xz")" -v b="$(median_of xzcat)" -v c="$(median_of "bare expat count")" 'BEGIN { printf "%.2fx", a / (b + c) }')"
echo "  peak memory: .gz $(peak_of "import .gz") KB, plain $(peak_of "import plain") KB, .gz of twice the size $(peak_of "import .gz twice the size") KB (goal: flat)"
