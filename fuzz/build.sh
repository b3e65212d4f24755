#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into a folder (default build-fuzz): first the
# copy of the sources whose literals hold their Shift-JIS bytes
# (fuzz/cp932_literals.py), then the targets over that copy.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-$ROOT/build-fuzz}
mkdir -p "$OUT"
python3 "$ROOT/fuzz/cp932_literals.py" "$ROOT" "$OUT/source"
cmake -S "$OUT/source" -B "$OUT/build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIREVA_FUZZ=ON -DMIREVA_TESTS=OFF -DMIREVA_BENCH=OFF >/dev/null
cmake --build "$OUT/build" -j "${JOBS:-4}"
