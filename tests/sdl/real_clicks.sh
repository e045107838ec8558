#!/usr/bin/env bash
# Real clicks on the real window (run under Xvfb): the third choice picked with the mouse takes
# its branch; a choice picked with the keyboard after an absolute pointer move takes the one under
# the pointer; two boxes in a row sit centred on the game window, and the first one is gone from
# the screen while the second is up; then the menu's quit item asks for confirmation and the
# program ends with 0.
set -euo pipefail
qor="$1"
probe="$2"
. "$(dirname "$0")/game_run.sh"

# The window at (0, 400): the question on its first text line, the choices one line apart below.
printf '%s\r\n' '::START' '' 'title("qor-click-test")' 'mode(1)' 'wnd(1)' 'wnd(0,POS,0,400)' \
  'wnd(0,SIZE,1280,320)' 'wnd(0,TXT,100,40,6,0,6,40)' 'fnt(24,0xFFFFFF,0,0)' 'wndon(100)' 'どれにしますか。' \
  '/一つ目/二つ目/三つ目//' '^if(%reg==2)' 'title("picked-2")' '^else' 'title("picked-other")' '^endi' \
  '三つ目を選びました。' 'もう一度どれにしますか。' '/一つ目/二つ目/三つ目//' '^if(%reg==0)' 'title("hover-1")' \
  '^else' 'title("hover-other")' '^endi' '%dbg=1' \
  'debug("一つ目の箱です。二つ目の箱より長い文で、その両脇は二つ目が開いている間に見えます。")' \
  'debug("二つ目の箱")' 'title("boxes-done")' 'wait(600000)' \
  | iconv -f UTF-8 -t CP932 >"$work/game/txt/START.TXT"

# The windows a search finds, as xdotool search prints them; fails when none is found. A window
# that goes away while xdotool looks at it (a box just closed) ends xdotool with an X error: that
# search is made again, as it says nothing of what is on the screen.
xsearch() {
  local out _
  for _ in $(seq 1 20); do
    if out=$(xdotool search "$@" 2>"$work/search.err"); then
      printf '%s\n' "$out"
      return 0
    fi
    grep -q 'X Error' "$work/search.err" || return 1
    sleep 0.1
  done
  return 1
}

start_game "$qor"
wid=
for _ in $(seq 1 300); do
  wid=$(xsearch --onlyvisible --name 'qor-click-test' | head -1) || true
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window came"
  sleep 0.2
done
[ -n "$wid" ] || fail "no game window"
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
# Runs the given command up to 20 times until the window's caption names the branch taken, and
# prints the caption found (nothing when neither came).
until_branch() {
  local taken="$1" other="$2" _
  shift 2
  for _ in $(seq 1 20); do
    # Again each round: a focus given while the window was still being mapped can be lost.
    xdotool windowfocus "$wid" 2>/dev/null || true
    "$@"
    for title in "$taken" "$other"; do
      if xsearch --name "$title" >/dev/null; then
        echo "$title"
        return 0
      fi
    done
  done
}
third_x=150
third_y=$((400 + 40 + 30 + 2 * 30 + 15 + 20))
click_third() {
  xdotool mousemove --window "$wid" 640 320
  press
  sleep 0.5
  xdotool mousemove --window "$wid" "$third_x" "$third_y"
  sleep 0.5
  # A quick tap (press and release at once) counts as a click too.
  xdotool click 1
  sleep 0.5
}
picked=$(until_branch picked-2 picked-other click_third)
[ "$picked" = picked-2 ] || fail "the third choice was not taken (got '${picked:-nothing}'); focus on $(xdotool getwindowfocus 2>/dev/null), game window $wid"

# The same choices again, picked with Return after the pointer was put on the first one by an
# absolute move (a warp, as a tablet or a remote desktop moves it): the last relative move and
# click were on the third one. The page goes on: the new question is its second line, the first
# choice its third.
first_y=$((400 + 40 + 2 * 30 + 15 + 20))
key_on_first() {
  xdotool mousemove --window "$wid" "$third_x" "$first_y"
  sleep 0.5
  xdotool key Return
  sleep 0.5
}
picked=$(until_branch hover-1 hover-other key_on_first)
[ "$picked" = hover-1 ] || fail "Return after an absolute move did not take the choice under the pointer (got '${picked:-nothing}')"

# A box: a window of its own found by its caption (compared here, since the search's pattern match
# does not take every locale's multibyte text), not the one given as $2.
find_box() {
  local caption="$1" other="${2:-}" w
  for _ in $(seq 1 100); do
    for w in $(xsearch --onlyvisible --class ''); do
      if [ "$w" != "$other" ] && [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$caption" ]; then
        echo "$w"
        return 0
      fi
    done
    sleep 0.2
  done
  return 1
}
# X Y W H of a window on the screen.
geometry() {
  xdotool getwindowgeometry --shell "$1" | awk -F= '/^(X|Y|WIDTH|HEIGHT)=/ {printf "%s ", $2}'
}
read -r gx gy gw gh <<<"$(geometry "$wid")"
box1=$(find_box 'debugコマンド実行') || fail "no first box"
sleep 0.3
read -r b1x b1y b1w b1h <<<"$(geometry "$box1")"
centred() {
  local dx=$(( ($1 + $3 / 2) - (gx + gw / 2) )) dy=$(( ($2 + $4 / 2) - (gy + gh / 2) ))
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
}
centred "$b1x" "$b1y" "$b1w" "$b1h" ||
  fail "the box at $b1x,$b1y ${b1w}x$b1h is not centred on the game window at $gx,$gy ${gw}x$gh"
xdotool windowfocus --sync "$box1" key Return
box2=$(find_box 'debugコマンド実行' "$box1") || fail "no second box"
sleep 0.5
read -r b2x b2y b2w b2h <<<"$(geometry "$box2")"
centred "$b2x" "$b2y" "$b2w" "$b2h" || fail "the second box is not centred"
# The first box's left end, which the narrower second one leaves free: it must show the game now,
# as it does once both boxes are gone.
strip_w=$((b2x - b1x))
[ "$strip_w" -gt 0 ] || fail "the second box ($b2w wide) is not narrower than the first ($b1w)"
during=$("$probe" "$b1x" "$b1y" "$strip_w" "$b1h")
xdotool windowfocus --sync "$box2" key Return
for _ in $(seq 1 50); do
  xsearch --name 'boxes-done' >/dev/null && break
  sleep 0.2
done
sleep 0.5
after=$("$probe" "$b1x" "$b1y" "$strip_w" "$b1h")
[ "$during" = "$after" ] || fail "the first box was still on the screen while the second one was up"

# The menu: "システム" opens at the strip's left, "ゲームの終了" is its second item.
xdotool mousemove --window "$wid" 30 10
press
sleep 0.5
xdotool mousemove --window "$wid" 100 55
press
box=$(find_box '確認') || fail "no confirmation box"
sleep 0.3
xdotool windowfocus --sync "$box" key Return
game_ended 0 "the program did not quit after the confirmation"
echo "picked the third choice by click and the first by key after a warp, two boxes centred and cleared, quit through the menu"
