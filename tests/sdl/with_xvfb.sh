#!/usr/bin/env bash
# Runs a command against a private X server of its own, and ends the server after it; the
# command's status is the script's.
#   with_xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGS...]
# Several of these run side by side on one machine (and in chroots sharing its network, where the
# /tmp lock files of the others cannot be seen), so the server picks its display number itself
# (-displayfd: a number whose sockets are all its own) and lets in only the holders of its cookie.
# It never resets (-noreset): a server whose last client leaves resets, and a client connecting in
# that moment is turned away. The command starts only once the server answers with its screen;
# it finds the server's pid in XVFB_PID (to take the display away from a program under test).
# It gets a runtime folder of its own too, so the single-instance lock of a program it starts is
# never one another test holds.
set -euo pipefail
size=$1
shift
want_w=${size%%x*}
rest=${size#*x}
want_h=${rest%%x*}
work=$(mktemp -d)
xpid=
cleanup() {
  if [ -n "$xpid" ]; then
    kill "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "with_xvfb: $1" >&2
  cat "$work/xvfb.log" >&2 2>/dev/null || true
  exit 1
}
# Seconds to wait for the server, generous for a loaded machine.
deadline=$((SECONDS + 60))

# The server reads every cookie of its file whatever display it is filed under; the clients' file
# gets the cookie under the display's number once the server has named it.
cookie=$(mcookie)
: >"$work/server.auth"
: >"$work/client.auth"
xauth -q -f "$work/server.auth" add :0 . "$cookie"
Xvfb -displayfd 3 -noreset -nolisten tcp -auth "$work/server.auth" -screen 0 "$size" \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
until grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; do
  kill -0 "$xpid" 2>/dev/null || { xpid=; fail "Xvfb ended before naming its display"; }
  [ "$SECONDS" -lt "$deadline" ] || fail "Xvfb named no display within 60 s"
  sleep 0.05
done
export DISPLAY=":$(head -1 "$work/display")"
export XAUTHORITY="$work/client.auth"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"

# Answering with our screen's size also shows it is our server and not another one on that name.
until [ "$(xdotool getdisplaygeometry 2>/dev/null)" = "$want_w $want_h" ]; do
  kill -0 "$xpid" 2>/dev/null || { xpid=; fail "Xvfb on $DISPLAY ended before it answered"; }
  [ "$SECONDS" -lt "$deadline" ] || fail "Xvfb on $DISPLAY did not answer within 60 s"
  sleep 0.05
done

export XVFB_PID=$xpid
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
status=0
"$@" || status=$?
exit "$status"
