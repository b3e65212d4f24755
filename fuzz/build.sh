#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into a folder (default build-fuzz): first the
# copy of the sources whose literals hold their Shift-JIS bytes
# (fuzz/cp932_literals.py), then the targets over that copy. Further arguments
# go to CMake. Debug information is line tables only: enough for the file and
# line of every frame of a report, at a fraction of the compile time of full -g.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-$ROOT/build-fuzz}
shift || true
mkdir -p "$OUT"
python3 "$ROOT/fuzz/cp932_literals.py" "$ROOT" "$OUT/source"
cmake -S "$OUT/source" -B "$OUT/build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
  -DMIREVA_FUZZ=ON -DMIREVA_TESTS=OFF -DMIREVA_BENCH=OFF "$@" >/dev/null
cmake --build "$OUT/build" -j "${JOBS:-4}"
