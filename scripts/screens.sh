#!/usr/bin/env bash
# Walks the built game through its screens and keeps one capture of each,
# plus a contact sheet of them all:
#   scripts/screens.sh [folder]      (default: build/screens)
# The game runs from a copy in a temporary folder under Xvfb (started here
# when there is no display), driven by xdotool as a player would; each
# capture is the game's own (its capture short-cut, Alt+P). The script waits
# on what the game reports (lines of its log, new capture files), not on time
# alone. Needs the built game (build/game), xdotool, Xvfb and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${1:-build/screens}
case $out in /*) ;; *) out="$root/$out" ;; esac

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$out"
fi
for tool in xdotool montage convert; do
  command -v "$tool" >/dev/null || { echo "screens.sh: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
[ -x build/game/mireva ] && [ -f build/game/image.pck ] ||
  { echo "screens.sh: no built game in build/game (cmake --build build --target mireva content)" >&2; exit 1; }

export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
mkdir -p "$out"
rm -f "$out"/*.png
work=$(mktemp -d /tmp/mireva-screens-XXXXXX)
game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "screens.sh: $*" >&2
  echo "screens.sh: the game's log: $work/game/log/main.log (kept)" >&2
  trap - EXIT
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  exit 1
}

# ----- the game

# A fresh copy of the game with a config that logs what it does and shows text at once.
fresh_game() {
  rm -rf "$work/game"
  mkdir -p "$work/game/savedata" "$work/game/run" "$work/game/capture"
  cp build/game/mireva "$work/game/"
  for pack in build/game/*.pck; do ln -s "$root/$pack" "$work/game/"; done
  printf '[log]\r\nmain=1\r\n[window]\r\nshowFPS=0\r\n[text]\r\nspeed=3\r\nautospeed=3\r\n' \
    >"$work/game/savedata/config.ini"
}

# A script beside the game (it reads loose scripts before its archive).
script() { printf '%s\r\n' "$@" >"$work/game/$SCRIPT_NAME"; }

log_lines() { cat "$work/game/log/main.log" 2>/dev/null || true; }

# Waits until the game's log holds the text (seconds, 60 unless given).
wait_log() {
  local text=$1 limit=${2:-60}
  for _ in $(seq $((limit * 10))); do
    log_lines | grep -qF -- "$text" && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for '$text'"
    sleep 0.1
  done
  fail "the game did not log '$text'"
}

# The count of log lines holding the text, to wait for the next one.
log_count() { log_lines | grep -cF -- "$1" || true; }
wait_log_more() {
  local text=$1 before=$2 limit=${3:-60}
  for _ in $(seq $((limit * 10))); do
    [ "$(log_count "$text")" -gt "$before" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for '$text'"
    sleep 0.1
  done
  fail "the game did not log '$text' again"
}

window=""
start_game() {
  rm -f "$work/game/log/main.log"  # each run of the game writes its log afresh
  (cd "$work/game" && XDG_RUNTIME_DIR="$work/game/run" exec ./mireva "$@" >"$work/game/game.txt" 2>&1) &
  game_pid=$!
  window=""
  # The window is looked for once the game has logged its main loop: a
  # window that exists but is not reported as visible is then mapped here.
  wait_log "*** main Loop start ***" 120
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    window=$(xdotool search --pid "$game_pid" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && xdotool windowmap --sync "$window"
  fi
  [ -n "$window" ] || fail "no game window"
  xdotool windowmove "$window" 0 0 windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool mousemove --window "$window" 640 300
}

stop_game() {
  [ -n "$game_pid" ] || return 0
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
}

# A button held for a few frames, as a person does: a press and a release
# inside one frame of a busy game could pass unseen. Wheel notches are single events.
click() {
  local button=${3:-1}
  if [ "$button" -ge 4 ]; then
    xdotool mousemove --window "$window" "$1" "$2" sleep 0.1 click "$button"
  else
    xdotool mousemove --window "$window" "$1" "$2" sleep 0.1 mousedown "$button" sleep 0.1 mouseup "$button"
  fi
  sleep 0.5
}
key() { xdotool key --delay 120 "$1"; sleep 0.3; }

# The game's capture short-cut; the new file is kept under the given name.
capture_count=0
capture() {
  local name=$1 file
  file=$(printf '%s/game/capture/image%04d.png' "$work" "$capture_count")
  while [ -e "$file" ]; do
    capture_count=$((capture_count + 1))
    file=$(printf '%s/game/capture/image%04d.png' "$work" "$capture_count")
  done
  xdotool keydown alt sleep 0.15 key p sleep 0.15 keyup alt
  for _ in $(seq 200); do
    if [ -s "$file" ] && [ "$(stat -c %s "$file")" = "$(sleep 0.1; stat -c %s "$file")" ]; then
      cp "$file" "$out/$name.png"
      echo "  $name"
      return 0
    fi
    sleep 0.1
  done
  fail "no capture for $name"
}

# Captures until two in a row agree (a screen that has finished fading in),
# or the sixth one of a screen that keeps moving.
capture_settled() {
  local name=$1 previous="" now
  for _ in $(seq 6); do
    capture "$name"
    now=$(md5sum <"$out/$name.png")
    [ "$now" = "$previous" ] && return 0
    previous=$now
  done
}

SCRIPT_NAME=screens.scr

# Title-screen menu rows, the story's button bar, the hub's menu rows and the status menu's icons.
menu_x=1220 start_y=555 continue_y=585 option_y=615 extras_y=645
bar_y=706 log_x=852 load_x=952 save_x=1102
hub_row() { echo $((62 + 24 * $1)); }
status_icon() { echo $((40 + 70 * $1)); }

echo "screens.sh: captures into $out"
fresh_game

# ----- title, story with a CG and a choice, backlog, save, load, options
start_game
wait_log "*** main Loop start ***"
capture_settled title
click "$menu_x" "$option_y"
wait_log "OptionPart init end"
capture_settled options_game
for tab in 1 2; do
  click $((70 + 135 * tab)) 30
  capture_settled "options_$([ "$tab" = 1 ] && echo system || echo sound)"
done
click 640 360 3
stop_game

SCRIPT_NAME=screens_story.scr
script '*start' '[setMenuEnable true]' '[bg cg01_a type=fade speed=200]' \
  'CG.<e>' '[bg bg_classroom type=fade speed=200]' '[im rinsya face=smile x=c]' \
  'Rinsya<e>' '[select "Rooftop*a" "Library*b"]' '*a' 'A.<e>' '*b' 'B.<e>'
start_game "$SCRIPT_NAME"
wait_log "commandLine:$SCRIPT_NAME"
capture_settled story_cg
click 640 300
capture_settled story
# A script started from the command line offers no saving (its SAVE button is
# grey): the save screen is the load screen's other mode, reached from the title.
click "$load_x" "$bar_y"
wait_log "loadNowPage end"
capture_settled load
click 640 360 3
click 640 300
capture_settled story_choice
click 640 200 4
capture_settled backlog
click 640 200 3
stop_game

# ----- gallery (the CG above unlocked its set) and its viewer
start_game
wait_log "*** main Loop start ***"
click "$menu_x" "$extras_y"
capture_settled gallery
click 150 95
capture_settled gallery_cg
stop_game

# ----- manual and staff roll
SCRIPT_NAME=screens_manual.scr
script '*start' '[showManual no=0]' 'Manual.<e>'
start_game "$SCRIPT_NAME"
wait_log "commandLine:$SCRIPT_NAME"
capture_settled manual
stop_game
SCRIPT_NAME=screens_staff.scr
script '*start' '[changeScene name=staff]'
start_game "$SCRIPT_NAME"
wait_log "commandLine:$SCRIPT_NAME"
capture_settled staff_roll
stop_game

# ----- hub, quest board, shop, status tabs, quest-clear screen
SCRIPT_NAME=screens_hub.scr
script '*start' '[addMember no=2 level=3]' '[addMember no=3 level=3]' '[addGold gold=500]' \
  '[addItem no=1 num=3]' '[goGakuen]'
start_game "$SCRIPT_NAME"
wait_log "game command: gakuen"
capture_settled hub
click 100 "$(hub_row 1)"
capture_settled quest_board
click 400 "$(hub_row 1)" 3
click 100 "$(hub_row 2)"
capture_settled shop
click 100 70
capture_settled shop_list
click 350 70 3
click 60 70 3
capture_settled hub
click 100 "$(hub_row 4)"
names=(status item skill_use equip skills quest formation manual system)
for i in "${!names[@]}"; do
  click 35 "$(status_icon "$i")"
  capture_settled "status_${names[$i]}"
done
# The system page's first line opens the save screen (the hub allows saving).
click 150 27
wait_log "loadNowPage end"
capture_settled save
click 640 360 3
click 640 360 3
stop_game

SCRIPT_NAME=screens_clear.scr
script '*start' '[setQuestNo no=2]' '[clearQuest no=2]'
start_game "$SCRIPT_NAME"
wait_log "clearquest no=2"
capture_settled quest_clear
stop_game

# ----- dungeon room with its overview map, battle, rewards
start_game dungeon_demo.scr
click 640 300
wait_log "Dungeon2D: room 1-4 entered"
key x  # the dungeon's first visit opens its manual page
# One capture, not a settled pair: the slimes soon reach the party and start a battle.
capture dungeon
stop_game

SCRIPT_NAME=screens_battle.scr
script '*start' '[setLevel no=1 level=40]' '[addMember no=2 level=40]' \
  '[goBattle dungeonNo=1 groupNo=1 endScript=screens_battle.scr,screens_battle.scr]'
start_game "$SCRIPT_NAME"
wait_log "Battle2D::init end"
capture_settled battle
# The leader's second skill slot holds her special move: C held, then up.
# Captures follow at once until one shows its red band; the last of those
# (the picture furthest in) is kept.
skill_logged() { [ "$(log_count "Battle2D: fighter 1 uses skill 3")" -gt "$1" ]; }
band_shown() {
  local rgb
  rgb=$(convert "$1" -format '%[fx:int(255*p{640,100}.r)] %[fx:int(255*p{640,100}.g)]' info:)
  [ "${rgb% *}" -gt $((${rgb#* } + 60)) ]
}
before=$(log_count "Battle2D: fighter 1 uses skill 3")
for _ in $(seq 5); do
  xdotool keydown c sleep 0.3 keydown Up sleep 0.2 keyup Up keyup c
  for _ in $(seq 10); do skill_logged "$before" && break; sleep 0.1; done
  skill_logged "$before" && break
done
skill_logged "$before" || fail "the leader's special move did not start"
kept=""
for _ in $(seq 8); do
  capture battle_cutin_try
  if band_shown "$out/battle_cutin_try.png"; then
    cp "$out/battle_cutin_try.png" "$out/battle_cutin.png"
    kept=1
  elif [ -n "$kept" ]; then
    break
  fi
done
rm -f "$out/battle_cutin_try.png"
[ -n "$kept" ] || fail "no capture shows the special move's cut-in"
before=0  # the special move above may already have won the battle
for _ in $(seq 120); do
  [ "$(log_count "Battle2D: won")" -gt "$before" ] && break
  xdotool keydown Right sleep 0.3 key x sleep 0.2 keyup Right
done
wait_log_more "Battle2D: won" "$before" 30
# A won battle shows its rewards on the next decide press.
for _ in $(seq 10); do
  [ "$(log_count "Battle2D: rewards")" -gt 0 ] && break
  key x
  sleep 0.5
done
wait_log "Battle2D: rewards" 10
capture_settled battle_rewards
stop_game

# ----- the contact sheet
shots=()
for name in title story_cg story story_choice backlog save load options_game options_system options_sound \
  gallery gallery_cg manual staff_roll hub quest_board shop shop_list status_status status_item \
  status_skill_use status_equip status_skills status_quest status_formation status_manual status_system \
  quest_clear dungeon battle battle_cutin battle_rewards; do
  [ -f "$out/$name.png" ] && shots+=(-label "$name" "$out/$name.png")
done
montage "${shots[@]}" -font /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf -tile 6x -geometry 320x180+4+4 -background '#202020' -fill white "$out/contact_sheet.png"
echo "screens.sh: contact sheet $out/contact_sheet.png"
