#!/usr/bin/env bash
# Crash test of saving: a helper program saves in a loop (quick saves, slot
# saves, "sys.dat", "config.ini") and is killed with SIGKILL at a random
# moment, the given number of times (default 1000). After every kill each file
# must be the old or the new one, whole, and load; no file once written may
# go missing. Prints kills, files checked and files lost or damaged.
#   scripts/crashtest.sh [kills]      (MIREVA_BUILD: the build folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
KILLS=${1:-1000}
BUILD=${MIREVA_BUILD:-build}
SAVER=$BUILD/tests/crash/crash_saver
if [ ! -x "$SAVER" ]; then
  cmake --build "$BUILD" --target crash_saver >/dev/null
fi
# In the build folder, not in a memory file system: flushing must mean something.
WORK=$(mktemp -d "$(cd "$BUILD" && pwd)/crashtest.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

checked=0
bad=0
for ((i = 1; i <= KILLS; i++)); do
  "$SAVER" save "$WORK/game" 2>>"$WORK/saver.log" &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 200 + 5)))"
  if ! kill -KILL "$pid" 2>/dev/null; then
    echo "kill $i: the saver had already stopped" >&2
    bad=$((bad + 1))
  fi
  wait "$pid" 2>/dev/null || true
  out=$("$SAVER" check "$WORK/game" 2>&1) || true
  summary=$(grep -E '^checked [0-9]+ damaged [0-9]+ lost [0-9]+$' <<<"$out" || true)
  if [ -z "$summary" ]; then
    echo "kill $i: the check did not finish: $out" >&2
    bad=$((bad + 1))
    continue
  fi
  read -r _ files _ damaged _ lost <<<"$summary"
  checked=$((checked + files))
  if [ $((damaged + lost)) -ne 0 ]; then
    echo "kill $i: $out" >&2
    bad=$((bad + damaged + lost))
  fi
done

echo "crashtest: kills $KILLS, files checked $checked, files lost or damaged $bad"
[ "$bad" -eq 0 ]
