#!/usr/bin/env bash
# Fuzzes every parser of outside data: builds the fuzz targets (fuzz/build.sh)
# and runs each for the given minutes (default 10), starting from its committed
# corpus (fuzz/corpus/<target>). Prints one line per target: executions,
# seconds, new corpus entries, crashes, timeouts (over 2 s) and out-of-memory
# (over 2 GB). Findings are kept in build-fuzz/artifacts/<target>.
#   scripts/fuzz.sh [-p parallel] [-w workers] [-s] [minutes] [target...]
# By default the targets run one after another, each with a worker on every
# core. On a shared machine, -p runs that many targets side by side and -w
# bounds the workers of each (so p x w cores in all). Naming targets runs
# only those; -s prints the table of the last run again without fuzzing.
#
# libFuzzer times an input by the clock on the wall, so on a loaded machine
# (or at a low priority) an input can pass 2 s while waiting for a core. Each
# input it reports is run again alone: a timeout counts only when the input
# itself needs 2 s of processor time beyond the target's start-up; the others
# are listed apart as slow under load (renamed slow-*).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
PARALLEL=1
WORKERS=$(nproc)
TABLE_ONLY=0
HANG_SECONDS=2
while getopts "p:w:s" option; do
  case $option in
    p) PARALLEL=$OPTARG ;;
    w) WORKERS=$OPTARG ;;
    s) TABLE_ONLY=1 ;;
    *) echo "usage: scripts/fuzz.sh [-p parallel] [-w workers] [-s] [minutes] [target...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
MINUTES=${1:-10}
[ $# -gt 0 ] && shift
SECONDS_EACH=$(awk -v m="$MINUTES" 'BEGIN { printf "%d", m * 60 }')
OUT=$ROOT/build-fuzz
[ "$TABLE_ONLY" -eq 1 ] || fuzz/build.sh "$OUT" >/dev/null

names=()
if [ $# -gt 0 ]; then
  names=("$@")
else
  for corpus in fuzz/corpus/*/; do names+=("$(basename "$corpus")"); done
fi

# Processor seconds (user + system) of the target over one input; a run that
# has not ended after a minute counts as that minute.
cpu_seconds() {
  local target=$1 input=$2 spent
  spent=$( { TIMEFORMAT='%3U %3S'; time (cd "$OUT" && timeout 60 "$target" -runs=1 -timeout=0 \
    -rss_limit_mb=2048 "$input" >/dev/null 2>&1 || true); } 2>&1 | tail -1)
  awk -v s="$spent" 'BEGIN { split(s, t, " "); printf "%.3f", t[1] + t[2] }'
}

# Runs each reported timeout of a target again; renames those that need less
# than HANG_SECONDS of processor time beyond the start-up to slow-*.
sort_timeouts() {
  local name=$1 target=$OUT/build/fuzz/fuzz_$1 artifacts=$OUT/artifacts/$1 empty base spent
  [ -n "$(find "$artifacts" -name 'timeout-*' -print -quit)" ] || return 0
  empty=$(mktemp)
  base=$(cpu_seconds "$target" "$empty")
  rm -f "$empty"
  for input in "$artifacts"/timeout-*; do
    spent=$(cpu_seconds "$target" "$input")
    if awk -v s="$spent" -v b="$base" -v h="$HANG_SECONDS" 'BEGIN { exit !(s - b < h) }'; then
      mv "$input" "$artifacts/slow-${input##*/timeout-}"
    fi
  done
}

# Leaves the table line of a run in $OUT/row-<target>.
write_row() {
  local name=$1 work=$OUT/corpus/$1 artifacts=$OUT/artifacts/$1 log=$OUT/fuzz-$1.log
  local seeds stats execs seconds entries crashes timeouts ooms slow
  seeds=$(find "fuzz/corpus/$name" -type f | wc -l)
  stats=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
  execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$stats")
  seconds=$(sed -E 's/.* time: ([0-9]+)s.*/\1/' <<<"$stats")
  entries=$(($(find "$work" -type f | wc -l) - seeds))
  crashes=$(find "$artifacts" -name 'crash-*' | wc -l)
  timeouts=$(find "$artifacts" -name 'timeout-*' | wc -l)
  ooms=$(find "$artifacts" -name 'oom-*' | wc -l)
  slow=$(find "$artifacts" -name 'slow-*' | wc -l)
  printf '%-10s %12s %8s %12s %8s %9s %14s %16s\n' "$name" "${execs:-?}" "${seconds:-?}" "$entries" \
    "$crashes" "$timeouts" "$ooms" "$slow" >"$OUT/row-$name"
}

run_target() {
  local name=$1
  local target=$OUT/build/fuzz/fuzz_$name work=$OUT/corpus/$name artifacts=$OUT/artifacts/$name
  rm -rf "$work" "$artifacts"
  mkdir -p "$work" "$artifacts"
  cp fuzz/corpus/"$name"/* "$work"/
  (cd "$OUT" && "$target" -fork="$WORKERS" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$SECONDS_EACH" -timeout="$HANG_SECONDS" -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -artifact_prefix="$artifacts/" "$work" >"$OUT/fuzz-$name.log" 2>&1) || true
  sort_timeouts "$name"
  write_row "$name"
}

for name in "${names[@]}"; do
  if [ ! -x "$OUT/build/fuzz/fuzz_$name" ] || [ ! -d "fuzz/corpus/$name" ]; then
    echo "no fuzz target $name" >&2
    exit 2
  fi
  [ "$TABLE_ONLY" -eq 1 ] || rm -f "$OUT/row-$name"
done
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do wait -n || true; done
  if [ "$TABLE_ONLY" -eq 1 ]; then
    [ -f "$OUT/fuzz-$name.log" ] && (sort_timeouts "$name" && write_row "$name") &
  else
    run_target "$name" &
  fi
done
wait

printf '%-10s %12s %8s %12s %8s %9s %14s %16s\n' target executions seconds "new entries" crashes timeouts \
  out-of-memory "slow under load"
faults=0
for name in "${names[@]}"; do
  if [ ! -f "$OUT/row-$name" ]; then
    printf '%-10s (no result)\n' "$name"
    faults=$((faults + 1))
    continue
  fi
  row=$(cat "$OUT/row-$name")
  echo "$row"
  read -r _ _ _ _ crashes timeouts ooms _ <<<"$row"
  faults=$((faults + crashes + timeouts + ooms))
done
[ "$faults" -eq 0 ]
