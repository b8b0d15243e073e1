#!/bin/sh
# Every benchmark in turn, each printing its own figures: idle CPU at the main
# menu, in a field and while a hosted command waits, the start of the
# programs, bytes per screen, key-to-screen latency through a pseudo-terminal
# and through the editor hosted on the program's console, reading records and
# SORT at 10,000, 100,000 and 1,000,000 records, the purge and the report at 1,000,000
# and 10,000,000, TYPE | MORE, the command-line tools check and clashes on
# 1,000,000 records, appends after the first, the memory of check and export,
# export and import, and the import of packed listings. Builds the programs first (Release) when the build
# directory is new; an existing one is brought up to date. Data is generated
# into temporary directories that each script deletes afterwards. Takes about
# ten minutes. Usage: bench/run_all.sh [BUILD_DIR]   (default: build-bench)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
. "$HERE/lib.sh"
# What the scripts run besides the programs: stop at once when one is missing.
need_tools awk bc mawk sort /usr/bin/time /usr/bin/python3
BUILD=${1:-$ROOT/build-bench}
case $BUILD in /*) ;; *) BUILD=$(pwd)/$BUILD ;; esac
SIZES="10000 100000 1000000"
# The purge and the report, whose goals are set against cat + fsync at these.
FILE_SIZES="1000000 10000000"

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  generator=
  command -v ninja > /dev/null && generator="-G Ninja"
  # shellcheck disable=SC2086
  cmake -S "$ROOT" -B "$BUILD" $generator -DCMAKE_BUILD_TYPE=Release -DREEL_TESTS=OFF -DREEL_BENCH=ON > /dev/null
fi
kind=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
[ "$kind" = Release ] || echo "note: $BUILD is a $kind build, not Release: figures will differ"
cmake --build "$BUILD" --target reelregs reelregs-interchange reelcmd > "$BUILD/bench-build.log" 2>&1 || {
  cat "$BUILD/bench-build.log" >&2; exit 1; }

section() {
  echo
  echo "== $1"
}

echo "Reel Register benchmarks, $(date '+%Y-%m-%d %H:%M'), commit $(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)"
echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo) memory, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "build: $BUILD ($kind)"

section "idle CPU at the main menu and in a hosted MORE (goal under 0.1% of one core)"
"$HERE/idle_cpu.sh" "$BUILD"
section "idle CPU in the entry form's title field (goal well under 1% of one core)"
"$HERE/idle_field.sh" "$BUILD"
section "start of the full-screen program and of the tools (libical, ICU and expat load only for export and import)"
"$HERE/start.sh" "$BUILD"
section "bytes to the terminal (goals: main menu at most 1,100; a beep 1)"
"$HERE/screen_bytes.sh" "$BUILD"
section "key-to-screen latency (goal under 1 ms at the median)"
/usr/bin/python3 "$HERE/latency.py" "$BUILD" 500
section "key to screen through the editor hosted on the program's console against vim direct (goals: within 1.5x, no more bytes)"
/usr/bin/python3 "$HERE/hosted_editor.py" "$BUILD" 5 200
section "reading and cutting records against wc -l (memory flat)"
# shellcheck disable=SC2086
"$HERE/read_records.sh" "$BUILD" $SIZES
section "purge against cat > copy && sync, and mawk (goal within 2x of cat + fsync whatever it keeps, memory flat)"
# shellcheck disable=SC2086
"$HERE/purge.sh" "$BUILD" $FILE_SIZES
section "SORT in place against LC_ALL=C sort (goal faster than --parallel=1, memory under 2x the file)"
# shellcheck disable=SC2086
"$HERE/sort.sh" "$BUILD" $SIZES
section "reelregs report -o and to standard output against cat, cat + fsync and mawk (goals: within 1.3x of cat + fsync; CPU at most a tenth of mawk's; memory flat)"
# shellcheck disable=SC2086
"$HERE/report.sh" "$BUILD" $FILE_SIZES
section "TYPE SCHEDULE.DAT | MORE in a terminal against cat | more (goals: first page in milliseconds, memory flat)"
"$HERE/type_more.sh" "$BUILD" 10000 1000000 10000000
section "reelregs check and clashes against LC_ALL=C sort --parallel=1 (goals: check well under 1 s; clashes within 2x of sort, memory under 3x the file)"
"$HERE/cli.sh" "$BUILD"
section "appends after the first of a session: to 10,000,000 lines against an empty file (goal within 2x)"
"$HERE/append.sh" "$BUILD"
section "peak memory of check (1 to 10 million records) and of the ics export (1 and 10 million) (goals: check under 3x the file, export under 0.5x at 10 million)"
"$HERE/memory.sh" "$BUILD"
section "export and import against cat, xmllint --stream and a bare expat parse (goals: import faster than xmllint, within 1.3x of the bare parse, memory flat)"
"$HERE/interchange.sh" "$BUILD"
section "vdir export of 10,000 showings, first time and again unchanged (goal: the second writes nothing and takes under a third of the first)"
"$HERE/vdir.sh" "$BUILD"
section "the import of gzip and xz listings against zcat plus a bare expat parse (goals: within 1.2x, memory flat)"
"$HERE/packed_import.sh" "$BUILD"
section "the recording plan against a DVR's greedy choice (goals: proven the most titles in under 0.1 s at 1,000 showings, within the 10 s limit at 10,000; never fewer titles than greedy)"
"$HERE/plan.sh" "$BUILD"
section "reelregs week on a week of 10,000 showings (goals: under 0.2 s; with --plan the plan's time plus under 0.05 s; memory flat outside the week)"
"$HERE/week.sh" "$BUILD"
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
