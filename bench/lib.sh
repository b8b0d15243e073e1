# Shell functions the benchmark scripts share. A script sets HERE to its own
# directory (bench/) and sources this file:
#   HERE=$(cd "$(dirname "$0")" && pwd)
#   . "$HERE/lib.sh"
# ROOT is then the project root.
ROOT=$(cd "$HERE/.." && pwd)

# use_build_dir [DIR]: BUILD becomes DIR (default: build/ under the project
# root), made absolute.
use_build_dir() {
  BUILD=${1:-$ROOT/build}
  case $BUILD in /*) ;; *) BUILD=$(pwd)/$BUILD ;; esac
}

# need_in_build TEST NAME: stops the script unless `[ TEST "$BUILD/NAME" ]`
# holds (-x for a program, -f for a library).
need_in_build() {
  [ "$1" "$BUILD/$2" ] || { echo "no $2 in $BUILD (build first)" >&2; exit 1; }
}

# need_tools TOOL...: stops the script, naming the Debian package to install,
# unless every tool named is there (a command name, or a path).
need_tools() {
  missing=
  for tool in "$@"; do
    command -v "$tool" > /dev/null 2>&1 || missing="$missing $tool"
  done
  if [ -n "$missing" ]; then
    packages=
    for tool in $missing; do
      case $tool in
        /usr/bin/time) packages="$packages time" ;;
        sort) packages="$packages coreutils" ;;
        taskset) packages="$packages util-linux" ;;
        *) packages="$packages $tool" ;;
      esac
    done
    echo "missing:$missing (apt-get install -y$packages)" >&2
    exit 1
  fi
}

# make_work_dir: WORK becomes a new temporary directory, deleted when the
# script ends.
make_work_dir() {
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
}

# file_bench_setup [BUILD_DIR] [COUNT...]: for the benchmarks on schedule
# files: BUILD and COUNTS from the arguments (COUNTS default: DEFAULT_COUNTS
# when the script sets it, else 1000000 2000000), the build directory
# checked, WORK made.
file_bench_setup() {
  use_build_dir "${1:-}"
  [ $# -gt 0 ] && shift
  COUNTS=${*:-${DEFAULT_COUNTS:-1000000 2000000}}
  need_in_build -f CMakeCache.txt
  make_work_dir
}

# build_bench NAME: builds the benchmark program bench/NAME.cpp in BUILD (with
# the build's own type and options; REEL_BENCH is switched on there) and makes
# $WORK/NAME lead to it.
build_bench() {
  cmake -S "$ROOT" -B "$BUILD" -DREEL_BENCH=ON > /dev/null
  cmake --build "$BUILD" --target "bench_$1" > "$WORK/build.log" 2>&1 || {
    cat "$WORK/build.log" >&2; exit 1; }
  ln -sf "$BUILD/bench/$1" "$WORK/$1"
}

# make_schedule FILE COUNT [FIRST MONTHS]: COUNT records spread over the year
# (or over MONTHS months from FIRST), CR LF ended.
make_schedule() {
  awk -v n="$2" -v first="${3:-1}" -v months="${4:-12}" 'BEGIN {
    for (i = 0; i < n; i++)
      printf "%02d%02d%2d%02d%s%d%02d%-3s%s %07d\r\n", i % months + first, i % 28 + 1, i % 12 + 1,
             i % 60, (i % 2 ? "pm" : "am"), i % 4, i % 60, "HBO", "A Movie Title", i
  }' > "$1"
}

# measure LABEL COMMAND...: wall time (from the clock in nanoseconds; /usr/bin/time
# counts only hundredths) and peak resident memory.
measure() {
  label=$1; shift
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$WORK/time" "$@" > "$WORK/out" 2>&1 || {
    cat "$WORK/out" >&2; exit 1; }
  end=$(date +%s%N)
  read -r kb < "$WORK/time"
  printf "%-40s %8.3f s %9d KB peak\n" "$label" "$(awk -v ns=$((end - start)) 'BEGIN { print ns / 1e9 }')" "$kb"
}

# Interleaved rounds: each contender runs once a round, and what each run
# took is kept under its label in $WORK/LABEL.times, a line a run
# ("nanoseconds kilobytes": wall time, peak resident memory).
#
# time_round LABEL COMMAND...: one timed run; its output goes to /dev/null,
# its standard error into $WORK/err (shown, and the script stopped, when it
# fails).
time_round() {
  label=$1; shift
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$WORK/time" "$@" > /dev/null 2> "$WORK/err" || {
    cat "$WORK/err" >&2; exit 1; }
  end=$(date +%s%N)
  echo "$((end - start)) $(tail -n 1 "$WORK/time")" >> "$WORK/$label.times"
}

# report_rounds LABEL [LABEL_WIDTH [PEAK_WIDTH]]: a line of the median and
# the range of the times, and the largest peak memory, of LABEL's runs; the
# label padded to LABEL_WIDTH (default 34), the peak to PEAK_WIDTH (8).
report_rounds() {
  sort -n "$WORK/$1.times" | awk -v label="$1" -v lw="${2:-34}" -v pw="${3:-8}" '
    { t[NR] = $1 / 1e9; if ($2 > kb) kb = $2 }
    END { m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
          printf "%-" lw "s median %7.3f s  range %7.3f - %7.3f s  peak %" pw "d KB\n", label, m, t[1], t[NR], kb }'
}

# median_of LABEL: the median time of LABEL's runs, in nanoseconds.
median_of() {
  sort -n "$WORK/$1.times" | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}

# peak_of LABEL: the largest peak memory of LABEL's runs, in kilobytes.
peak_of() {
  awk '$2 > kb { kb = $2 } END { print kb }' "$WORK/$1.times"
}

# run_pty_python: runs the Python script given on standard input in
# tests/e2e, where it imports the harness, against the programs in BUILD.
run_pty_python() (
  cd "$ROOT/tests/e2e"
  REEL_BIN_DIR=$BUILD REEL_SOURCE_DIR=$ROOT exec /usr/bin/python3 -
)
