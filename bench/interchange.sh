#!/bin/sh
# Export and import against their yardsticks, in interleaved rounds (median
# and range of each):
#  - `reelregs export --format ics` and `--format xmltv` of COUNT records
#    (default 1,000,000) into a file, against `cat` of the file it wrote;
#  - `reelregs import` of a generated listings file of SIZE megabytes
#    (default 100) into an empty schedule, against `xmllint --stream --noout`
#    of the same file and against a bare expat parse that only counts the
#    programmes (bench/expat_count.cpp); the import is timed once as it is
#    (with its durable append) and once with --dry-run (lines to /dev/null);
#  - `reelregs import --dry-run` of a 1 MB listings file against the COUNT
#    records, whose duplicate test reads them once and keeps none, against
#    `wc -l` of the schedule.
# Peak memory (maximum resident set) of every run from GNU time.
# Usage: bench/interchange.sh [BUILD_DIR] [COUNT] [SIZE_MB] [ROUNDS]
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
use_build_dir "${1:-}"
COUNT=${2:-1000000}
SIZE=${3:-100}
ROUNDS=${4:-5}
need_in_build -x reelregs
need_in_build -x reelregs-interchange
make_work_dir
build_bench expat_count

make_schedule "$WORK/SCHEDULE.DAT" "$COUNT"
echo "export: $COUNT records, $(wc -c < "$WORK/SCHEDULE.DAT") bytes, $ROUNDS interleaved rounds"
for format in ics xmltv; do
  "$BUILD/reelregs" export -f "$WORK/SCHEDULE.DAT" --format $format > "$WORK/out.$format" 2> "$WORK/skipped"
done
echo "  $(wc -l < "$WORK/skipped") lines without a showing (playing time 0:00) skipped"
echo "  ics file $(wc -c < "$WORK/out.ics") bytes, xmltv file $(wc -c < "$WORK/out.xmltv") bytes"
round=0
while [ $round -lt "$ROUNDS" ]; do
  for format in ics xmltv; do
    time_round "export-$format" sh -c "exec '$BUILD/reelregs' export -f '$WORK/SCHEDULE.DAT' --format $format > '$WORK/result.$format'"
    time_round "cat-$format" sh -c "exec cat '$WORK/out.$format' > '$WORK/copy.$format'"
  done
  round=$((round + 1))
done
for format in ics xmltv; do
  report_rounds "export-$format"
  report_rounds "cat-$format"
  echo "  export $format / cat: $(awk -v a="$(median_of export-$format)" -v b="$(median_of cat-$format)" 'BEGIN { printf "%.1fx", a / b }')"
done
rm -f "$WORK"/out.* "$WORK"/result.* "$WORK"/copy.*

# The import's duplicate test against a large schedule: a small listings file
# (1 MB) planned against the COUNT records, with --dry-run so the schedule
# stays as it is; against `wc -l` of the schedule (one reading of it).
/usr/bin/python3 "$HERE/make_listings.py" "$WORK/small.xml" 1 "$(date -u +%Y%m%d)"
echo
echo "import into $COUNT records ($(wc -c < "$WORK/SCHEDULE.DAT") bytes): 1 MB of listings, --dry-run, $ROUNDS interleaved rounds"
round=0
while [ $round -lt "$ROUNDS" ]; do
  time_round "import into the schedule" "$BUILD/reelregs" import -f "$WORK/SCHEDULE.DAT" --dry-run "$WORK/small.xml"
  time_round "wc -l of the schedule" wc -l "$WORK/SCHEDULE.DAT"
  round=$((round + 1))
done
report_rounds "import into the schedule"
report_rounds "wc -l of the schedule"
rm -f "$WORK/small.xml" "$WORK/SCHEDULE.DAT"

/usr/bin/python3 "$HERE/make_listings.py" "$WORK/listings.xml" "$SIZE" "$(date -u +%Y%m%d)"
echo
echo "import: $(wc -c < "$WORK/listings.xml") bytes of listings, $("$WORK/expat_count" "$WORK/listings.xml"), $ROUNDS interleaved rounds"
"$BUILD/reelregs" import -f "$WORK/SCHEDULE.DAT" "$WORK/listings.xml" 2>&1 | sed 's/^/  /'
round=0
while [ $round -lt "$ROUNDS" ]; do
  rm -f "$WORK/SCHEDULE.DAT"
  time_round import "$BUILD/reelregs" import -f "$WORK/SCHEDULE.DAT" "$WORK/listings.xml"
  time_round "import --dry-run" "$BUILD/reelregs" import -f "$WORK/EMPTY.DAT" --dry-run "$WORK/listings.xml"
  time_round "xmllint --stream" xmllint --stream --noout "$WORK/listings.xml"
  time_round "bare expat count" "$WORK/expat_count" "$WORK/listings.xml"
  round=$((round + 1))
done
report_rounds import
report_rounds "import --dry-run"
report_rounds "xmllint --stream"
report_rounds "bare expat count"
echo "  import / xmllint: $(awk -v a="$(median_of import)" -v b="$(median_of "xmllint --stream")" 'BEGIN { printf "%.2fx", a / b }')"
echo "  import / bare expat: $(awk -v a="$(median_of import)" -v b="$(median_of "bare expat count")" 'BEGIN { printf "%.2fx", a / b }')"
echo "  import --dry-run (no append, no fsync) / xmllint: $(awk -v a="$(median_of "import --dry-run")" -v b="$(median_of "xmllint --stream")" 'BEGIN { printf "%.2fx", a / b }'), / bare expat: $(awk -v a="$(median_of "import --dry-run")" -v b="$(median_of "bare expat count")" 'BEGIN { printf "%.2fx", a / b }')"
