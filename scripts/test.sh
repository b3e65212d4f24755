#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: first the
# normal build, then the tests again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

scripts/deps.sh

echo "== layers and format"
scripts/check_layers.sh
scripts/check_format.sh

echo "== content flags"
python3 scripts/check_flags.py content
# The check must still see a flag used for two purposes.
if python3 scripts/check_flags.py tests/fixtures/flags_collision 2>/dev/null; then
  echo "check_flags.py passed tests/fixtures/flags_collision, whose skit and event share flag 1101" >&2
  exit 1
fi

JOBS=${MIREVA_JOBS:-$(nproc)}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# With no session bus, SDL's start asks D-Bus to launch one, forking from a threaded process:
# under AddressSanitizer the child can hang on an allocator lock. The tests need no bus.
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/mireva-no-bus}
export LIBGL_ALWAYS_SOFTWARE=1
export GTEST_COLOR=no

configure_and_build() {
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run_tests() {
  local dir=$1
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" -L unit
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" -L gl --no-tests=ignore
}

run_e2e() {
  local dir=$1
  # The end-to-end tests start the real program: they need a display. They run once:
  # each input waits for the game's own record that a frame took the one before, so
  # a busy machine makes them slower, not flaky. A failed test keeps its game folder
  # (logs, captures, the input log) and prints its path.
  if ctest --test-dir "$dir" -N -L e2e | grep -q "Total Tests: [1-9]"; then
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$dir" --output-on-failure -L e2e
  fi
}

# Every build precompiles the standard headers (and GoogleTest's), compiles each
# target's sources in batches (unity build) and links with lld, which links the
# test programs in less than half the time of GNU ld; the benchmarks, which no
# test runs, are left out.
LINK_LLD=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
FAST=(-DMIREVA_PRECOMPILED_HEADERS=ON -DMIREVA_UNITY_BUILD=ON -DMIREVA_BENCH=OFF "${LINK_LLD[@]}")

# The sanitizer and fuzz builds compile in the background at the lowest
# priority while the normal build's tests, the end-to-end tests and the crash
# test run: those wait on the game much of the time, and whatever they run gets
# the cores first. Each background build writes its own log, shown if it fails.
BACKGROUND=()
trap 'for p in "${BACKGROUND[@]}"; do kill -- -"$p" 2>/dev/null || true; done' EXIT
# Job control (set -m) gives each background build a process group of its own,
# which the trap ends as a whole; it stays in this session, so that its low
# priority counts against the tests (the kernel shares the processor out
# between sessions first).
background() {
  local log=$1; shift
  set -m
  nice -n 19 "$@" >"$log" 2>&1 &
  set +m
  BACKGROUND+=($!)
}
finish() {
  local pid=$1 log=$2 what=$3
  if ! wait "$pid"; then
    cat "$log"
    echo "$what failed (log: $log)" >&2
    exit 1
  fi
  echo "$what: done ($(tail -n 1 "$log"))"
}

echo "== normal build"
configure_and_build build -DCMAKE_BUILD_TYPE=Release "${FAST[@]}"

echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer) and fuzz build, in the background"
# For every program built with the sanitizers, from the archive packer the
# sanitizer build runs to the tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Debug information is line tables and function names (-g1): enough for the file
# and line of every frame of a report, at less compile time than full -g.
cmake -S "$ROOT" -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIREVA_SANITIZE=ON "${FAST[@]}" \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 >/dev/null
background build-asan/build.log cmake --build build-asan -j "$JOBS"
ASAN_BUILD=$!
mkdir -p build-fuzz
background build-fuzz/build.log env JOBS="$JOBS" fuzz/build.sh "$ROOT/build-fuzz" -DMIREVA_PRECOMPILED_HEADERS=ON \
  -DMIREVA_UNITY_BUILD=ON "${LINK_LLD[@]}"
FUZZ_BUILD=$!

echo "== normal build's tests"
run_tests build
run_e2e build

echo "== crash test of saving (50 kills)"
MIREVA_BUILD=build scripts/crashtest.sh 50

echo "== sanitizer build's tests"
finish "$ASAN_BUILD" build-asan/build.log "sanitizer build"
ctest --test-dir build-asan --output-on-failure -j "$JOBS" -L unit
# Mesa's drivers are unloaded before the leak check runs, so what they keep
# cannot even be named; the OpenGL tests run without the leak check.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" -L gl --no-tests=ignore
# The game itself, built with the sanitizers, through start and a normal quit
# (SIGTERM and the window's close button); Mesa is loaded here as well.
(cd build-asan/tests/e2e && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  xvfb-run -a -s "-screen 0 1920x1080x24" ./test_e2e --gtest_brief=1 --gtest_filter='ShutDown.*')

echo "== fuzz targets over their corpora (clang, libFuzzer, sanitizers)"
finish "$FUZZ_BUILD" build-fuzz/build.log "fuzz build"
python3 fuzz/check_literals.py "$ROOT" build "$ROOT/build-fuzz/source" build-fuzz/build
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  if ! build-fuzz/build/fuzz/fuzz_"$name" -timeout=2 -rss_limit_mb=2048 -malloc_limit_mb=2048 "$corpus"* \
      >"build-fuzz/corpus-$name.log" 2>&1; then
    cat "build-fuzz/corpus-$name.log"
    echo "fuzz target $name failed on its corpus" >&2
    exit 1
  fi
  echo "fuzz_$name: $(find "$corpus" -type f | wc -l) inputs passed"
done

echo "== all tests passed"
