#!/usr/bin/env bash
# What a waiting game costs: the Release qor on the demo's pictures in a private Xvfb, the CPU of
# the whole process over a stretch of seconds, its peak resident memory, and the presents the
# engine counted (QOR_PRESENT_LOG), in three scenes:
#   still  a text page waiting for a click, nothing animated (no wait icon)
#   icon   the same page with the demo's wait icons (a 32x32 cell every 66 ms)
#   clock  the same page with the demo's animated clock sprite over it
# Usage: bench/idle_cost.sh [BUILD_DIR] [SECONDS]   (default build/release, 10)
# QOR_PRESENT=renderer|surface picks the presenting path instead of the machine's choice.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
seconds=${2:-10}
qor=$build/bin/qor
mkdemo=$build/bin/mkdemo
for t in "$qor" "$mkdemo"; do
  [ -x "$t" ] || { echo "missing $t: build the Release first (make release)"; exit 2; }
done
for t in Xvfb xdotool iconv; do
  command -v "$t" >/dev/null || { echo "missing $t (scripts/install-deps.sh installs it)"; exit 2; }
done

work=$(mktemp -d)
xpid=
gpid=
cleanup() {
  if [ -n "$gpid" ]; then kill "$gpid" 2>/dev/null || true; fi
  if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$mkdemo" "$here/demo" "$work/demo" >/dev/null

# A private X server at the demo's usual desktop size; it names its display on fd 3.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
exec 3>&-
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
export SDL_AUDIODRIVER=dummy

# The scene scripts: the demo's own pictures and window, held on a page that waits for a click.
scene_script() {
  local kind=$1
  printf '%s\r\n' '::START' '' 'title("qor-idle-bench")' 'mode(1)' 'spr(4)' 'ch(2,6,2)' 'ch(3,4,1)' \
    'bgon("bg03",0,0)' 'chon(2,"chr02a",CENTER,120,0,0)'
  if [ "$kind" = clock ]; then printf '%s\r\n' 'chon(3,"anim01",1120,20,0,0)'; fi
  printf '%s\r\n' 'ud(29,800)' 'wnd(1)' 'wnd(0,POS,50,500)' 'wnd(0,SIZE,1180,200)' \
    'wnd(0,TXT,560,56,6,0,4,24)' 'wnd(0,FRM,"msgwnd01",0,0)'
  if [ "$kind" = icon ]; then printf '%s\r\n' 'wnd(0,FP,"pwait01",-1,-1)' 'wnd(0,PP,"lwait01")'; fi
  printf '%s\r\n' 'wnd(0,BTN,"automode","automode",900,8)' 'wnd(0,BTN,"calllog","calllog",1030,8)' \
    'fnt(24,0xFFFFFF,2,0x202020)' 'wndon(300)' '夕暮れの駅前に、小さな風が吹いていた。' \
    '人の波が、ゆっくりと流れていく。'
}

ticks=$(getconf CLK_TCK)
# A signal ends the game as a confirmed quit does; one that still asks is not waited for.
stop_game() {
  kill "$gpid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$gpid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$gpid" 2>/dev/null || true
  wait "$gpid" 2>/dev/null || true
  gpid=
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

run_scene() {
  local kind=$1 game=$work/game-$kind
  cp -r "$work/demo" "$game"
  mkdir -p "$game/txt" "$work/run-$kind"
  scene_script "$kind" | iconv -f UTF-8 -t CP932 >"$game/txt/START.TXT"
  local plog=$work/presents-$kind.txt
  XDG_RUNTIME_DIR="$work/run-$kind" QOR_PRESENT_LOG="$plog" "$qor" "$game" >"$work/out-$kind.txt" 2>&1 &
  gpid=$!
  local wid
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name 'qor-idle-bench' | head -1)
  # No window manager: the window gets the input focus as a click would give it.
  xdotool windowfocus --sync "$wid"
  # The cursor away from the window's buttons, then time for the page to be typed and drawn.
  xdotool mousemove --window "$wid" 300 200
  sleep 4
  local t0 c0 t1 c1 p0 p1
  p0=$(wc -l <"$plog" 2>/dev/null || echo 0)
  c0=$(cpu_ticks "$gpid")
  t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(cpu_ticks "$gpid")
  t1=$(date +%s.%N)
  p1=$(wc -l <"$plog" 2>/dev/null || echo 0)
  local hwm path
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$gpid/status")
  path=$(awk -F'\t' 'NR == 1 {print $2}' "$plog" 2>/dev/null || true)
  stop_game
  # The goals: a still page at most 3 % of a core and no present, one animated sprite at most
  # 10 %, at most 100 MB resident at the peak.
  local goal
  case $kind in
    still) goal="cpu <= 3, presents 0" ;;
    clock) goal="cpu <= 10" ;;
    *) goal="-" ;;
  esac
  awk -v k="$kind" -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v hwm="$hwm" \
    -v p0="$p0" -v p1="$p1" -v path="${path:-?}" -v goal="$goal" 'BEGIN {
      s = t1 - t0
      printf "%-6s cpu %5.1f %% of a core   peak rss %4d MB   presents %5.1f /s   path %-8s (goal: %s, rss <= 100)\n",
        k, 100 * (c1 - c0) / hz / s, hwm / 1024, (p1 - p0) / s, path, goal }'
}

echo "qor: $qor, $DISPLAY (Xvfb 1920x1080), ${seconds} s a scene"
for kind in still icon clock; do run_scene "$kind"; done
