#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every source of the
# project (programs, tests, fuzz targets, benchmarks), in parallel, from the
# compile_commands.json of a clang configuration of its own; fails on any
# finding. Usage: scripts/tidy.sh [BUILD_DIR]   (default build-tidy)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-tidy}
# Nothing is built: configuring writes the compile commands and version.h.
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DREEL_FUZZ=ON -DREEL_BENCH=ON \
  -DREEL_TESTS=ON >/dev/null
# Every file of the compile commands outside the build directories.
run-clang-tidy -p "$dir" -j "$(nproc)" -quiet "^$PWD/(?!build)" >"$dir/tidy.log" 2>&1 || {
  grep -E -A4 '(warning|error):' "$dir/tidy.log" | sed 's/\x1b\[[0-9;]*m//g' >&2
  echo "clang-tidy: findings above (all of it in $dir/tidy.log)" >&2
  exit 1
}
echo "clang-tidy: $(grep -c '^clang-tidy' "$dir/tidy.log" || true) files, no finding"
