#!/usr/bin/env bash
# Builds Reel Register and runs every test: the unit tests and the end-to-end
# tests (the real programs in a pseudo-terminal), then clang-tidy over every
# source and clang-format's check of their layout, then all of them again
# built with AddressSanitizer and UndefinedBehaviorSanitizer, the interpreter's
# pipe tests under ThreadSanitizer, then each fuzz target for a bounded time.
# Installs with apt whatever is missing.
set -euo pipefail
cd "$(dirname "$0")"
scripts/need-packages.sh g++ clang clang-tidy clang-format cmake ninja-build libgtest-dev python3 python3-pyte faketime \
  libcli11-dev libical-dev libexpat1-dev zlib1g-dev liblzma-dev coinor-libcbc-dev xmltv-util python3-icalendar calcurse khal libxml2-utils locales tmux librsvg2-bin radicale vdirsyncer \
  bash-completion zsh fish mandoc man-db ncurses-bin libncurses-dev \
  pkg-config libvterm-dev dpkg-dev lintian strace zip bzip2 xz-utils vim less
jobs=$(nproc)

echo "== build and test =="
cmake -S . -B build-test -G Ninja -DREEL_WERROR=ON >/dev/null
ninja -C build-test
ctest --test-dir build-test --output-on-failure -j "$jobs"

echo "== clang-tidy =="
scripts/tidy.sh

echo "== layout =="
# Every C++ source as .clang-format lays it out.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

echo "== build and test with sanitizers =="
cmake -S . -B build-asan -G Ninja -DREEL_WERROR=ON -DREEL_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
ninja -C build-asan
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== the interpreter's pipes under ThreadSanitizer =="
# reelcmd's stages are threads: its pipe tests again, every data race fatal.
# The memory ceiling of one of them means nothing beside TSan's shadow memory.
cmake -S . -B build-tsan -G Ninja -DREEL_WERROR=ON -DREEL_TSAN=ON >/dev/null
ninja -C build-tsan reel_tests reelcmd reel_no_tmpfile reel_signal_in_write reel_fail_once
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R '^Reelcmd\.' -E 'HoldsLittleOfTheFile'

if [ -x fuzz/run.sh ]; then
  echo "== fuzz =="
  fuzz/run.sh "${FUZZ_SECONDS:-60}"
fi
