#!/usr/bin/env bash
# Real clicks on the real window (run under Xvfb): the third choice picked with the mouse takes
# its branch, then the menu's quit item asks for confirmation and the program ends with 0.
set -euo pipefail
qor="$1"
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/game/txt" "$work/run"
# The window at (0, 400): the question on its first text line, the choices one line apart below.
printf '%s\r\n' '::START' '' 'title("qor-click-test")' 'mode(1)' 'wnd(1)' 'wnd(0,POS,0,400)' \
  'wnd(0,SIZE,1280,320)' 'wnd(0,TXT,100,40,6,0,6,40)' 'fnt(24,0xFFFFFF,0,0)' 'wndon(100)' 'どれにしますか。' \
  '/一つ目/二つ目/三つ目//' '^if(%reg==2)' 'title("picked-2")' '^else' 'title("picked-other")' '^endi' \
  '三つ目を選びました。' \
  | iconv -f UTF-8 -t CP932 >"$work/game/txt/START.TXT"

XDG_RUNTIME_DIR="$work/run" "$qor" "$work/game" >"$work/out.txt" 2>&1 &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name 'qor-click-test' | head -1)
# No window manager runs here: the game window gets the input focus by hand, so that it is the
# active window whose cursor the hover follows.
xdotool windowfocus --sync "$wid"
# Below the 20-pixel menu strip: picture point (x, y) is window point (x, y + 20).
# A press held as a hand holds it.
press() {
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}
third_x=150
third_y=$((400 + 40 + 30 + 2 * 30 + 15 + 20))
picked=
for _ in $(seq 1 20); do
  # Again each round: a focus given while the window was still being mapped can be lost.
  xdotool windowfocus "$wid" 2>/dev/null || true
  xdotool mousemove --window "$wid" 640 320
  press
  sleep 0.5
  xdotool mousemove --window "$wid" "$third_x" "$third_y"
  sleep 0.5
  # A quick tap (press and release at once) counts as a click too.
  xdotool click 1
  sleep 0.5
  if xdotool search --name 'picked-2' >/dev/null 2>&1; then picked=2; break; fi
  if xdotool search --name 'picked-other' >/dev/null 2>&1; then picked=other; break; fi
done
if [ "$picked" != 2 ]; then
  echo "the third choice was not taken (got '${picked:-nothing}'); focus on $(xdotool getwindowfocus 2>/dev/null), game window $wid"
  cat "$work/out.txt"
  exit 1
fi

# The menu: "システム" opens at the strip's left, "ゲームの終了" is its second item.
xdotool mousemove --window "$wid" 30 10
press
sleep 0.5
xdotool mousemove --window "$wid" 100 55
press
# The confirmation box is a window of its own, found by its caption (compared here, since the
# search's pattern match does not take every locale's multibyte text).
box=
for _ in $(seq 1 100); do
  for w in $(xdotool search --onlyvisible --class '' 2>/dev/null); do
    if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = '確認' ]; then box=$w; fi
  done
  [ -n "$box" ] && break
  sleep 0.2
done
if [ -z "$box" ]; then
  echo "no confirmation box"
  exit 1
fi
sleep 0.3
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not quit after the confirmation"
  exit 1
fi
status=0
wait "$pid" || status=$?
pid=
if [ "$status" -ne 0 ]; then
  echo "exit status $status"
  cat "$work/out.txt"
  exit 1
fi
echo "picked the third choice, quit through the menu"
