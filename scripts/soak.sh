#!/usr/bin/env bash
# Soak test (not in CI): plays the demo under a virtual X server with real
# key and mouse input for the given minutes (default 30): advancing text,
# auto (Alt+R) and skip (Ctrl held), quick save and load (Shift+Alt+S/L), the
# save and load screens (Alt+S, Alt+L), the options (Alt+O), the camp keys,
# menus opened and closed again, in a loop. Every 10 s it samples the game's
# resident memory, open file descriptors and threads; at the end it prints
# them with the growth from the second quarter of the run to the last (each
# must stay under 5 %) and fails on any error line in the game's logs or when
# the game ended by itself.
#   scripts/soak.sh [minutes]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
MINUTES=${1:-30}

if [ -z "${SOAK_DISPLAY_READY:-}" ]; then
  scripts/deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  targets=(mireva)
  if cmake --build build --target help | grep -q "^content:"; then targets+=(content); fi
  cmake --build build --target "${targets[@]}" >/dev/null
  export SOAK_DISPLAY_READY=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/mireva-soak.XXXXXX")
trap 'kill -KILL "$pid" 2>/dev/null || true; rm -rf "$WORK"' EXIT
cp -r "$ROOT/build/game/." "$WORK/"
mkdir -p "$WORK/savedata"
printf '[log]\r\nmain=1\r\n' >"$WORK/savedata/config.ini"
(cd "$WORK" && SDL_AUDIODRIVER=dummy exec ./mireva >"$WORK/stdout.log" 2>&1) &
pid=$!

window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
if [ -z "$window" ]; then
  echo "soak: the game showed no window" >&2
  cat "$WORK/stdout.log" >&2
  exit 1
fi

# One round of play, about ten seconds of input.
play_round() {
  xdotool windowfocus --sync "$window" mousemove --window "$window" 640 360 2>/dev/null || true
  for _ in 1 2 3 4 5; do xdotool key Return sleep 0.2 key space sleep 0.2 key z sleep 0.2; done
  xdotool key alt+r sleep 1 key alt+r                        # auto on, then off
  xdotool keydown Control_L sleep 1.5 keyup Control_L        # skip
  xdotool key shift+alt+s sleep 0.5 key shift+alt+l sleep 0.5 # quick save, quick load
  for menu in alt+s alt+l alt+o alt+e; do                    # save, load, options, camp
    xdotool key "$menu" sleep 0.4 key Down sleep 0.1 key Up sleep 0.1 key x sleep 0.3
  done
  xdotool key F1 sleep 0.2 key x sleep 0.2
  xdotool click 1 sleep 0.2 click 3 sleep 0.2 click 4 sleep 0.1 click 5 sleep 0.2
}

sample() {
  local rss fds threads
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
  fds=$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
  echo "$rss $fds $threads"
}

end=$(($(date +%s) + MINUTES * 60))
: >"$WORK/samples"
(while kill -0 "$pid" 2>/dev/null; do sample >>"$WORK/samples"; sleep 10; done) &
sampler=$!
while [ "$(date +%s)" -lt "$end" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "soak: the game ended by itself" >&2
    tail -20 "$WORK/stdout.log" >&2
    exit 1
  fi
  play_round
done
kill "$sampler" 2>/dev/null || true

# Averages of the second and the last quarter of the samples, and the growth.
report=$(awk '
  { rss[NR] = $1; fds[NR] = $2; thr[NR] = $3 }
  END {
    q = int(NR / 4); if (q < 1) q = 1
    for (i = q + 1; i <= 2 * q; i++) { a1 += rss[i]; b1 += fds[i]; c1 += thr[i]; n1++ }
    for (i = NR - q + 1; i <= NR; i++) { a2 += rss[i]; b2 += fds[i]; c2 += thr[i]; n2++ }
    printf "samples %d (every 10 s)\n", NR
    printf "%-16s %12s %12s %8s\n", "", "2nd quarter", "last quarter", "growth"
    bad = 0
    split("resident KiB|open files|threads", names, "|")
    m[1, 1] = a1 / n1; m[1, 2] = a2 / n2
    m[2, 1] = b1 / n1; m[2, 2] = b2 / n2
    m[3, 1] = c1 / n1; m[3, 2] = c2 / n2
    for (k = 1; k <= 3; k++) {
      g = m[k, 1] > 0 ? (m[k, 2] - m[k, 1]) * 100 / m[k, 1] : 0
      printf "%-16s %12.1f %12.1f %7.2f%%\n", names[k], m[k, 1], m[k, 2], g
      if (g >= 5) bad = 1
    }
    exit bad
  }' "$WORK/samples") && status=0 || status=$?
echo "$report"

errors=$(cat "$WORK"/log/*.log "$WORK/stdout.log" 2>/dev/null | grep -aiE 'error|異常終了' || true)
if [ -n "$errors" ]; then
  echo "soak: error lines in the logs:" >&2
  echo "$errors" | head -20 >&2
  exit 1
fi
xdotool key alt+F4 2>/dev/null || true
[ "$status" -eq 0 ] || { echo "soak: growth of 5 % or more" >&2; exit 1; }
echo "soak: passed"
