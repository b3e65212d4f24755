#!/usr/bin/env bash
# Fuzzes every parser of outside data: builds the fuzz targets (fuzz/build.sh)
# and runs each for the given minutes (default 10), starting from its committed
# corpus (fuzz/corpus/<target>). Prints one line per target: executions,
# seconds, new corpus entries, crashes, timeouts (over 2 s) and out-of-memory
# (over 2 GB). Findings are kept in build-fuzz/artifacts/<target>.
#   scripts/fuzz.sh [-p parallel] [-w workers] [minutes] [target...]
# By default the targets run one after another, each with a worker on every
# core. On a shared machine, -p runs that many targets side by side and -w
# bounds the workers of each (so p x w cores in all). Naming targets runs
# only those.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
PARALLEL=1
WORKERS=$(nproc)
while getopts "p:w:" option; do
  case $option in
    p) PARALLEL=$OPTARG ;;
    w) WORKERS=$OPTARG ;;
    *) echo "usage: scripts/fuzz.sh [-p parallel] [-w workers] [minutes] [target...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
MINUTES=${1:-10}
[ $# -gt 0 ] && shift
SECONDS_EACH=$(awk -v m="$MINUTES" 'BEGIN { printf "%d", m * 60 }')
OUT=$ROOT/build-fuzz
fuzz/build.sh "$OUT" >/dev/null

names=()
if [ $# -gt 0 ]; then
  names=("$@")
else
  for corpus in fuzz/corpus/*/; do names+=("$(basename "$corpus")"); done
fi

# Runs one target and leaves its table line in $OUT/row-<target>.
run_target() {
  local name=$1
  local target=$OUT/build/fuzz/fuzz_$name
  local work=$OUT/corpus/$name
  local artifacts=$OUT/artifacts/$name
  local log=$OUT/fuzz-$name.log
  rm -rf "$work" "$artifacts"
  mkdir -p "$work" "$artifacts"
  cp fuzz/corpus/"$name"/* "$work"/
  local seeds
  seeds=$(find "$work" -type f | wc -l)
  (cd "$OUT" && "$target" -fork="$WORKERS" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$SECONDS_EACH" -timeout=2 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1) || true
  local stats execs seconds entries crashes timeouts ooms
  stats=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
  execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$stats")
  seconds=$(sed -E 's/.* time: ([0-9]+)s.*/\1/' <<<"$stats")
  entries=$(($(find "$work" -type f | wc -l) - seeds))
  crashes=$(find "$artifacts" -name 'crash-*' | wc -l)
  timeouts=$(find "$artifacts" -name 'timeout-*' | wc -l)
  ooms=$(find "$artifacts" -name 'oom-*' | wc -l)
  printf '%-10s %12s %8s %12s %8s %9s %14s\n' "$name" "${execs:-?}" "${seconds:-?}" "$entries" \
    "$crashes" "$timeouts" "$ooms" >"$OUT/row-$name"
}

for name in "${names[@]}"; do
  if [ ! -x "$OUT/build/fuzz/fuzz_$name" ] || [ ! -d "fuzz/corpus/$name" ]; then
    echo "no fuzz target $name" >&2
    exit 2
  fi
  rm -f "$OUT/row-$name"
done
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do wait -n || true; done
  run_target "$name" &
done
wait

printf '%-10s %12s %8s %12s %8s %9s %14s\n' target executions seconds "new entries" crashes timeouts out-of-memory
faults=0
for name in "${names[@]}"; do
  if [ ! -f "$OUT/row-$name" ]; then
    printf '%-10s (no result)\n' "$name"
    faults=$((faults + 1))
    continue
  fi
  row=$(cat "$OUT/row-$name")
  echo "$row"
  read -r _ _ _ _ crashes timeouts ooms <<<"$row"
  faults=$((faults + crashes + timeouts + ooms))
done
[ "$faults" -eq 0 ]
