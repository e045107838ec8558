#!/usr/bin/env bash
# The X server goes away under a running game (run by with_xvfb.sh, which names it in XVFB_PID):
# the program ends with status 1 and says why, and the files it keeps are written all the same:
# the read marks and the settings (written only when the program ends) and the global variables.
set -euo pipefail
qor="$1"
. "$(dirname "$0")/game_run.sh"

printf '%s\r\n' '::START' '' 'global(%lost,7)' 'title("qor-display-lost")' 'wnd(1)' 'wndon(100)' \
  '消える画面の前で待っています。' 'wait(600000)' \
  | iconv -f UTF-8 -t CP932 >"$work/game/txt/START.TXT"

start_game "$qor"
shown=
for _ in $(seq 1 300); do
  if xdotool search --onlyvisible --name 'qor-display-lost' >/dev/null 2>&1; then
    shown=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window came"
  sleep 0.2
done
[ -n "$shown" ] || fail "no game window"
# The page is up and waits. Each file as it stands now (a file written again is a new one, made
# beside it and renamed over it), a second older than any later write.
sleep 1
save="$work/game/save"
files="readal.dat system.dat global.dat"
stamp() { stat -c '%i %Y' "$save/$1" 2>/dev/null || echo none; }
declare -A before
for f in $files; do before[$f]=$(stamp "$f"); done
sleep 1.1

kill "$XVFB_PID"
game_ended 1 "the program went on without its display"
grep -q 'the connection to the X display is lost' "$work/out.txt" || fail "the program did not say why it ended"
for f in $files; do
  [ -e "$save/$f" ] || fail "$f was not written"
done
for f in readal.dat system.dat; do
  [ "$(stamp "$f")" != "${before[$f]}" ] || fail "$f was not written again as the program ended"
done
echo "the display went away: status 1, readal.dat and system.dat written again, global.dat kept"
