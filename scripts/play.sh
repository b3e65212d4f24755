#!/usr/bin/env bash
# Plays the demo: installs what is missing, builds the game and its content
# archives, and starts the game from build/game/. Arguments are passed to the
# game (a script file name starts that script at once).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
targets=(mireva)
for extra in content mireva-config; do
  if cmake --build build --target help | grep -q "^${extra}:"; then targets+=("$extra"); fi
done
cmake --build build --target "${targets[@]}"
cd build/game
exec ./mireva "$@"
