#!/usr/bin/env bash
# Builds Reel Register and starts it in run/, a working directory that holds
# the introduction text and where the schedule file lives.
set -euo pipefail
cd "$(dirname "$0")"
scripts/need-packages.sh g++ cmake ninja-build pkg-config libcli11-dev libical-dev libexpat1-dev zlib1g-dev liblzma-dev libncurses-dev coinor-libcbc-dev \
  libvterm-dev
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEL_TESTS=OFF >/dev/null
# The default build: the programs, and the completions, compressed manual
# pages and changelog that `cmake --install` and `cpack -G DEB` take from it.
# Quiet when it works; a failed build shows what the compiler said.
if ! log=$(ninja -C build 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
mkdir -p run
[ -f run/REELREGS.SCR ] || cp REELREGS.SCR run/
cd run
exec ../build/reelregs
