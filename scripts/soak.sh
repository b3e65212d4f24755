#!/usr/bin/env bash
# Soak test (not in CI): plays the demo under a virtual X server with real
# key and mouse input for the given minutes (default 30), in rounds: the
# title, a new game whose story is read with clicks, auto (Alt+R) and skip
# (Ctrl held), quick save and load (Shift+Alt+S/L), the save, load, option
# and camp screens; back to the title through the option screen; the load
# screen from the title into the school hub, its status menu, a sortie into
# the forest and a walk; a save loaded in the forest's clearing, a walk into
# its slime and the battle (from a fixed seed) won, or else run away from;
# a save and a load in the dungeon; back to the title. Each step waits for
# the game's log to show it done. Every 10 s it samples the game's resident
# memory, open file descriptors and threads; at the end it prints them with
# the growth from the second quarter of the run to the last (each must stay
# under 5 %) and fails on any error line in the game's logs, a step that did
# not come about, or the game ending by itself.
#
# Before the run, two starts of the game with small scripts of the soak's
# own make the two saves the rounds load (see make_saves).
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
pid=""
# SOAK_KEEP=1 keeps the game's folder (its logs and saves) and prints its path.
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  if [ -n "${SOAK_KEEP:-}" ]; then echo "soak: kept $WORK" >&2; else rm -rf "$WORK"; fi' EXIT
cp -r "$ROOT/build/game/." "$WORK/"
mkdir -p "$WORK/savedata" "$WORK/run"
chmod 700 "$WORK/run"  # the instance lock lives here, apart from other copies of the game
# Battles replay from a fixed seed, so a round's fight goes the same way each time.
printf '[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\nautospeed=3\r\n[debug]\r\nbattleSeed=20261217\r\n' \
  >"$WORK/savedata/config.ini"
# The game reads a script its archives lack from its folder.
printf '*start\r\n[setMenuEnable true]\r\n[setLevel no=1 level=8]\r\n[addMember no=2 level=8]\r\n[goGakuen]\r\n' \
  >"$WORK/soak_hub.scr"
printf '*start\r\n[setMenuEnable true]\r\n[setLevel no=1 level=8]\r\n[addMember no=2 level=8]\r\n%s\r\n' \
  '[goDungeon dungeonNo=1 roomNo=4 x=3 y=20]' >"$WORK/soak_forest.scr"
LOG=$WORK/log/main.log
window=""

# Reports a failure, with the game's own capture of its screen (Alt+P, into
# capture/ of the game's folder, which SOAK_KEEP keeps).
fail() {
  echo "soak: $*" >&2
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    xdotool keydown alt sleep 0.15 key p sleep 0.15 keyup alt sleep 1.5 2>/dev/null || true
  fi
  tail -30 "$LOG" >&2 2>/dev/null || true
  tail -20 "$WORK/stdout.log" >&2 2>/dev/null || true
  exit 1
}

# How often a text stands in the game's log.
count() {
  local n
  n=$(grep -acF -- "$1" "$LOG" 2>/dev/null) || true
  echo "${n:-0}"
}

# Waits until a text stands in the log the given number of times, running
# the command after the seconds between looks (or resting a moment).
await() {
  local text=$1 times=$2 seconds=$3 until
  shift 3
  until=$(($(date +%s) + seconds))
  while [ "$(count "$text")" -lt "$times" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended by itself (waiting for \"$text\")"
    [ "$(date +%s)" -lt "$until" ] || fail "no \"$text\" within $seconds s"
    if [ $# -gt 0 ]; then "$@"; else sleep 0.2; fi
  done
}

# Waits until a file's time of change differs from the given one.
await_file() {
  local file=$1 before=$2 until=$(($(date +%s) + 20))
  while [ "$(stat -c %Y.%s "$file" 2>/dev/null || echo none)" = "$before" ]; do
    [ "$(date +%s)" -lt "$until" ] || fail "$file was not written"
    sleep 0.2
  done
}
stamp() { stat -c %Y.%s "$1" 2>/dev/null || echo none; }

start_game() {
  (cd "$WORK" && XDG_RUNTIME_DIR="$WORK/run" SDL_AUDIODRIVER=dummy exec ./mireva "$@" >>"$WORK/stdout.log" 2>&1) &
  pid=$!
  window=""
  for _ in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || fail "the game showed no window"
  xdotool windowfocus --sync "$window" mousemove --window "$window" 640 300 2>/dev/null || true
}

# Ends the game as the system asks a program to: it closes down in order.
stop_game() {
  kill -TERM "$pid"
  wait "$pid" || true
  pid=""
}

# A person holds a button or key for a few frames; a press and release inside
# one frame of a busy game could pass unseen.
click() {
  xdotool mousemove --window "$window" "$1" "$2" sleep 0.1 mousedown "${3:-1}" sleep 0.1 mouseup "${3:-1}" sleep 0.5
}
key() { xdotool key --delay 120 "$1" sleep 0.5; }
# Moves the pointer off every button: a hovered button takes the focus.
pointer_away() { xdotool mousemove --window "$window" 5 30; }
hold() { xdotool keydown "$1" sleep "$2" keyup "$1"; }
tap() { xdotool keydown "$1" sleep 0.09 keyup "$1" sleep 0.06; }

# The status menu's system tab (its icon at the foot of the tab column) and
# its rows: save (where saving is allowed), load, options.
system_row() {
  click 37 600
  click 150 $((27 + 24 * $1))
  sleep 0.8
}
# The save screen's slots, two a row.
slot_x() { echo $((($1 & 1) ? 960 : 320)); }
slot_y() { echo $((137 + 163 * ($1 >> 1))); }

save_in_menu() {
  local slot=$1 file=$WORK/savedata/save_$1.dat before
  before=$(stamp "$file")
  key v
  system_row 0
  click "$(slot_x "$slot")" "$(slot_y "$slot")"
  key Return
  await_file "$file" "$before"
  sleep 0.5
  click 640 300 3
  click 640 300 3
}

# Loads a slot of the forest's clearing through the status menu's system
# tab (the menu open).
load_in_menu() {
  system_row 1
  load_slot "$1" "Dungeon2D: room 1-4 entered"
}

# Back to the title from the status menu: its option screen's title button,
# and the question answered yes.
to_title() {
  local reboots
  reboots=$(count "reboot init end")
  system_row 2
  click 1013 697
  sleep 0.8
  pointer_away
  key Return
  await "reboot init end" $((reboots + 1)) 30
}

sample() {
  local rss fds threads
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
  fds=$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
  echo "$rss $fds $threads"
}

# Fights the battle on screen for up to the given number of swings, mostly
# toward the enemies' side; succeeds once it is won.
fight() {
  local won swing
  won=$(count "Battle2D: won")
  sleep 2
  for swing in $(seq 1 "$1"); do
    hold "$([ $((swing % 5)) -eq 4 ] && echo Left || echo Right)" 0.25
    [ "$(count "Battle2D: won")" -gt "$won" ] && return 0
    tap x
  done
  [ "$(count "Battle2D: won")" -gt "$won" ]
}

# Runs away: Left held without a break at the stage's end (a release starts
# the escape's count again), then the banner clicked away; until the battle
# has ended (the given count of its ends in the log) or a minute has passed.
escape() {
  local try
  for try in 1 2 3 4 5 6; do
    xdotool keydown Left sleep 8 keyup Left
    tap x
    sleep 1
    [ "$(count "Battle2D::dispose end")" -ge "$1" ] && return 0
  done
  return 0
}

# B (which closes a page over the dungeon), then a step to the right with a
# jump over what stands in the way.
walk_on() {
  tap x
  xdotool keydown Right sleep 0.15 keydown z sleep 0.1 keyup z sleep 0.3 keyup Right
}

# The rewards (after a victory) clicked away until the battle has ended.
battle_end() { await "Battle2D::dispose end" "$1" 30 tap x; }

# The two saves the rounds load, made by two first starts of the game: the
# forest's clearing once its roaming slime is beaten (slot 1; the other
# monster there is the rounds' foe) and the hub (slot 2).
make_saves() {
  start_game soak_forest.scr
  await "Dungeon2D: room 1-4 entered" 1 30
  # The dungeon's manual page may greet the party first: B closes it.
  await "Battle2D::init end" 1 60 walk_on
  fight 400 || fail "the first battle in the clearing was not won"
  battle_end 1
  sleep 1
  save_in_menu 1
  stop_game
  start_game soak_hub.scr
  await "game command: gakuen" 1 30
  sleep 2
  click 100 $((62 + 24 * 4))
  sleep 1
  system_row 0
  click "$(slot_x 2)" "$(slot_y 2)"
  key Return
  await_file "$WORK/savedata/save_2.dat" none
  stop_game
}

# The text window's buttons.
TEXT_BUTTON_Y=706
SKIP_X=752 AUTO_X=802 LOG_X=852 LOAD_X=952 QUICK_LOAD_X=1002 SAVE_X=1102 QUICK_SAVE_X=1152

# Loads a slot from the load screen already open and waits for the log to
# show the loaded place (a text, once more than before); the scene's word
# that the game was loaded is closed with the decide key.
load_slot() {
  local shown
  shown=$(count "$2")
  click "$(slot_x "$1")" "$(slot_y "$1")"
  key Return
  await "$2" $((shown + 1)) 30
  sleep 0.8
  pointer_away
  key Return
}

# The story from the title's new game, read with clicks (a choice on the way
# taken where it stands), auto, skip, a quick save and a quick load, the save
# screen and the backlog; then the hub's save from the load screen.
play_story() {
  local quick=$WORK/savedata/save_q0.dat before
  sleep 4  # the title's opening
  click 1220 555
  sleep 2
  for _ in 1 2 3 4 5 6; do click 640 400; click 640 345; done
  click "$AUTO_X" "$TEXT_BUTTON_Y"
  sleep 2
  click "$AUTO_X" "$TEXT_BUTTON_Y"
  xdotool keydown Control_L sleep 1.5 keyup Control_L
  # A manual page that greets a first reading closes with the right button
  # (which otherwise hides the text window until the next click).
  click 640 300 3
  click 640 400
  before=$(stamp "$quick")
  click "$QUICK_SAVE_X" "$TEXT_BUTTON_Y"
  await_file "$quick" "$before"
  click 640 400
  click "$QUICK_LOAD_X" "$TEXT_BUTTON_Y"
  sleep 2
  pointer_away
  key Return
  for screen in "$SAVE_X" "$LOG_X"; do
    click "$screen" "$TEXT_BUTTON_Y"
    sleep 1
    click 640 300 3
    sleep 0.5
  done
  click "$SKIP_X" "$TEXT_BUTTON_Y"
  sleep 1
  click "$SKIP_X" "$TEXT_BUTTON_Y"
  click "$LOAD_X" "$TEXT_BUTTON_Y"
  sleep 1
  load_slot 2 "game command: gakuen"
}

# The hub: its status menu turned through its pages, a sortie into the forest
# and a walk.
play_hub() {
  local rooms
  click 100 $((62 + 24 * 4))
  for _ in 1 2 3 4; do tap c; sleep 0.3; done
  key x
  sleep 0.5
  rooms=$(count "Dungeon2D: room 1-1 entered")
  click 100 62
  click 400 62
  await "Dungeon2D: room 1-1 entered" $((rooms + 1)) 30
  sleep 1.5
  tap x
  hold Right 1.5
  hold Left 0.5
}

# The forest's clearing from its save, a walk into its monster, and the
# battle: fought for a while, else run away from; then a save and a load in
# the dungeon.
play_battle() {
  local inits touches battles
  key v
  load_in_menu 1
  inits=$(count "Battle2D::init end")
  touches=$(count "dungeon2d checkAtariHantei battle")
  battles=$(count "Battle2D::dispose end")
  await "dungeon2d checkAtariHantei battle" $((touches + 1)) 60 walk_on
  await "Battle2D::init end" $((inits + 1)) 20
  fight 60 || escape $((battles + 1))
  battle_end $((battles + 1))
  sleep 1.5
  save_in_menu 3
  key v
  load_in_menu 3
  sleep 0.5
  click 640 300 3
}

make_saves
start_game
end=$(($(date +%s) + MINUTES * 60))
rounds=0
: >"$WORK/samples"
(while kill -0 "$pid" 2>/dev/null; do sample >>"$WORK/samples"; sleep 10; done) &
sampler=$!
while [ "$(date +%s)" -lt "$end" ]; do
  kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
  play_story
  play_hub
  play_battle
  key v
  to_title
  rounds=$((rounds + 1))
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
echo "rounds $rounds"
echo "$report"

errors=$(cat "$WORK"/log/*.log "$WORK/stdout.log" 2>/dev/null | grep -aiE 'error|異常終了' || true)
if [ -n "$errors" ]; then
  echo "soak: error lines in the logs:" >&2
  echo "$errors" | head -20 >&2
  exit 1
fi
stop_game
[ "$status" -eq 0 ] || { echo "soak: growth of 5 % or more" >&2; exit 1; }
echo "soak: passed"
