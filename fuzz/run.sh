#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, all at once,
# from a scratch copy of its committed seed corpus; the XMLTV target runs a
# second time with inputs up to 64 KiB. Usage: fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DREEL_FUZZ=ON \
  -DREEL_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
names=()
# fuzz NAME LABEL [OPTION...]: runs the target NAME from a scratch copy of its
# seeds into its own corpus, its log under LABEL.
fuzz() {
  name=$1 label=$2
  shift 2
  seeds=fuzz/corpus/${name%_fuzz}
  mkdir -p "$work/$label"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work/$label/"
  (cd "$work" && "$OLDPWD/build-fuzz/$name" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -print_final_stats=1 "$@" "$work/$label" >"$work/$label.log" 2>&1) &
  pids+=($!)
  names+=("$label")
}
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  fuzz "$name" "$name"
done
# Listings as long as a block of the reader and more: the bounds on texts,
# elements and tokens, and packed streams, meet inputs of their size.
fuzz xmltv_fuzz xmltv_fuzz-max_len_65536 -max_len=65536
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: $(grep -E 'stat::number_of_executed_units' "$work/${names[$i]}.log" | awk '{print $2}') runs, no finding"
  else
    echo "fuzz ${names[$i]}: FINDING"
    tail -n 60 "$work/${names[$i]}.log"
    failed=1
  fi
done
exit $failed
