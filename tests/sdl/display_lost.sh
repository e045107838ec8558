#!/usr/bin/env bash
# The X server goes away under a running game (run by with_xvfb.sh, which names it in XVFB_PID):
# the program ends with status 1 and says why, and the files it keeps are written all the same:
# the read marks and the settings (written only when the program ends) and the global variables.
set -euo pipefail
qor="$1"
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$1"
  cat "$work/out.txt"
  exit 1
}

mkdir -p "$work/game/txt" "$work/run"
printf '%s\r\n' '::START' '' 'global(%lost,7)' 'title("qor-display-lost")' 'wnd(1)' 'wndon(100)' \
  '消える画面の前で待っています。' 'wait(600000)' \
  | iconv -f UTF-8 -t CP932 >"$work/game/txt/START.TXT"

XDG_RUNTIME_DIR="$work/run" "$qor" "$work/game" >"$work/out.txt" 2>&1 &
pid=$!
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
for _ in $(seq 1 150); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
! kill -0 "$pid" 2>/dev/null || fail "the program went on without its display"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
grep -q 'the connection to the X display is lost' "$work/out.txt" || fail "the program did not say why it ended"
for f in $files; do
  [ -e "$save/$f" ] || fail "$f was not written"
done
for f in readal.dat system.dat; do
  [ "$(stamp "$f")" != "${before[$f]}" ] || fail "$f was not written again as the program ended"
done
echo "the display went away: status 1, readal.dat and system.dat written again, global.dat kept"
