#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: first the
# normal build, then the tests again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

scripts/deps.sh

JOBS=$(nproc)
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export LIBGL_ALWAYS_SOFTWARE=1
export GTEST_COLOR=no

configure_and_build() {
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run_tests() {
  local dir=$1; shift
  # e2e tests need a display: they run under a virtual X server.
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" -LE e2e "$@"
  if ctest --test-dir "$dir" -N -L e2e | grep -q "Total Tests: [1-9]"; then
    xvfb-run -a -s "-screen 0 1920x1080x24" \
      ctest --test-dir "$dir" --output-on-failure -L e2e "$@"
  fi
}

echo "== normal build"
configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_tests build

echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DMIREVA_SANITIZE=ON -DMIREVA_BENCH=OFF
run_tests build-asan -LE e2e

echo "== all tests passed"
