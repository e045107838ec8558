# Sourced by the tests that play a game in qor's window: a folder of their own ($work, gone at
# the end with the program, if it still runs), the game's start, and its end.
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/game/txt" "$work/run"

# Ends the test with why and what the program said.
fail() {
  echo "$1"
  cat "$work/out.txt"
  exit 1
}

# start_game QOR: plays $work/game (its START.TXT written by the test) in the background, with a
# single-instance lock of its own; its output goes to $work/out.txt, its pid to $pid.
start_game() {
  XDG_RUNTIME_DIR="$work/run" "$1" "$work/game" >"$work/out.txt" 2>&1 &
  pid=$!
}

# game_ended STATUS WHY: waits up to 20 s for the program to end (failing with WHY when it goes
# on) and checks its exit status.
game_ended() {
  local want="$1" why="$2" status=0 _
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  ! kill -0 "$pid" 2>/dev/null || fail "$why"
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq "$want" ] || fail "exit status $status, not $want"
}
