#!/usr/bin/env bash
# Fuzzes every parser of outside data: builds the fuzz targets (fuzz/build.sh)
# and runs each for the given minutes (default 10) on all cores, starting from
# its committed corpus (fuzz/corpus/<target>). Prints one line per target:
# executions, seconds, new corpus entries, crashes, timeouts (over 2 s) and
# out-of-memory (over 2 GB). Findings are kept in build-fuzz/artifacts/<target>.
#   scripts/fuzz.sh [minutes]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
MINUTES=${1:-10}
SECONDS_EACH=$(awk -v m="$MINUTES" 'BEGIN { printf "%d", m * 60 }')
OUT=$ROOT/build-fuzz
JOBS=$(nproc)
fuzz/build.sh "$OUT" >/dev/null

rows=()
faults=0
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  target=$OUT/build/fuzz/fuzz_$name
  work=$OUT/corpus/$name
  artifacts=$OUT/artifacts/$name
  rm -rf "$work" "$artifacts"
  mkdir -p "$work" "$artifacts"
  cp "$corpus"* "$work"/
  seeds=$(find "$work" -type f | wc -l)
  log=$OUT/fuzz-$name.log
  (cd "$OUT" && "$target" -fork="$JOBS" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$SECONDS_EACH" -timeout=2 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1) || true
  stats=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
  execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$stats")
  seconds=$(sed -E 's/.* time: ([0-9]+)s.*/\1/' <<<"$stats")
  entries=$(($(find "$work" -type f | wc -l) - seeds))
  crashes=$(find "$artifacts" -name 'crash-*' | wc -l)
  timeouts=$(find "$artifacts" -name 'timeout-*' | wc -l)
  ooms=$(find "$artifacts" -name 'oom-*' | wc -l)
  faults=$((faults + crashes + timeouts + ooms))
  rows+=("$(printf '%-10s %12s %8s %12s %8s %9s %14s' "$name" "${execs:-?}" "${seconds:-?}" "$entries" \
    "$crashes" "$timeouts" "$ooms")")
done

printf '%-10s %12s %8s %12s %8s %9s %14s\n' target executions seconds "new entries" crashes timeouts out-of-memory
printf '%s\n' "${rows[@]}"
[ "$faults" -eq 0 ]
