#!/usr/bin/env bash
# Plays the demo: installs what is missing, builds the game and its content
# archives, and starts the game from build/game/. Arguments are passed to the
# game (a script file name starts that script at once).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
# The game, its content archives and the configuration tool: the game cannot
# start without the archives, so a target the build does not offer stops here.
targets=(mireva content mireva-config)
help=$(cmake --build build --target help)
for target in "${targets[@]}"; do
  if [[ $'\n'"$help" != *$'\n'"$target:"* ]]; then
    echo "play.sh: the build in build/ has no target '$target'; 'cmake -S . -B build' says what it lacks" >&2
    exit 1
  fi
done
cmake --build build --target "${targets[@]}"
cd build/game
exec ./mireva "$@"
