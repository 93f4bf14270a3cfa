#!/usr/bin/env bash
# The running application on a private X server (started by run-with-xvfb): start at
# login stays hidden, the global hotkey shows and hides the window, the screen edge shows
# it, and Control+Q and SIGTERM end the process with exit code 0 within 3 s.
# Usage: x11_desktop_integration.sh LANTERNWISE
set -u
runner=$1
for tool in xdotool python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipping"; exit 77; }
done

home=$(mktemp -d "${TMPDIR:-/tmp}/lw-x11-desktop.XXXXXX")
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime XDG_STATE_HOME=$home/state
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

start_app() {
  local from
  from=$(( $(cat "$home/app.log" 2>/dev/null | wc -l) + 1 ))
  "$runner" -v "$@" >>"$home/app.log" 2>&1 &
  app_pid=$!
  # The window is created hidden, so there is nothing to wait for but start-up itself
  # (the hotkey is registered before it is logged as finished).
  for _ in $(seq 1 300); do
    tail -n +"$from" "$home/app.log" | grep -qF "[Init] Start-up finished" && return 0
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && { fail "start-up did not finish within 30 s ($*)"; return 1; }
  fail "the application ended at start ($*)"
  return 1
}
visible() { xdotool search --onlyvisible --name '^LanternWise$' >/dev/null 2>&1; }
wait_visible() { # wait_visible yes|no SECONDS
  local want=$1 tries=$(( $2 * 10 ))
  for _ in $(seq 1 "$tries"); do
    if visible; then [ "$want" = yes ] && return 0; else [ "$want" = no ] && return 0; fi
    sleep 0.1
  done
  return 1
}
# Exit code of the app within SECONDS, or 124.
wait_exit() {
  local tries=$(( $1 * 10 ))
  for _ in $(seq 1 "$tries"); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid"; local rc=$?; app_pid=""; return $rc
    fi
    sleep 0.1
  done
  return 124
}
stop_app() { kill -TERM "$app_pid" 2>/dev/null; wait_exit 3; }

# 1. Started at login: the window stays hidden, yet the hotkey works.
start_app -startup || exit 1
visible && fail "window shown although started with -startup"
xdotool key super+shift+p
wait_visible yes 3 || fail "hotkey did not show the hidden window"
sleep 0.8
xdotool key super+shift+p
wait_visible no 3 || fail "second hotkey press did not hide the window"

# 2. SIGTERM goes through the handshake and ends with 0.
stop_app; rc=$?
[ $rc -eq 0 ] || fail "SIGTERM: exit code $rc (124: still running after 3 s)"

# 3. The edge trigger: pointer held at the right edge for 300 ms shows the window.
prefs=$(find "$XDG_CONFIG_HOME" -name preferences.json | head -n1)
[ -n "$prefs" ] || fail "no preference file written"
python3 - "$prefs" <<'PY'
import json, sys
p = sys.argv[1]
d = json.load(open(p))
d["edge_trigger"] = True
d["window_on_right"] = True
json.dump(d, open(p, "w"))
PY
start_app -startup || exit 1
width=$(xdotool getdisplaygeometry | cut -d' ' -f1)
xdotool mousemove 400 400
sleep 0.3
xdotool mousemove $((width - 1)) 400
sleep 0.3
wait_visible yes 3 || fail "pointer at the right edge did not show the window"

# 4. Control+Q in the window ends the process with 0 within 3 s.
wid=$(xdotool search --onlyvisible --name '^LanternWise$' | head -n1)
[ -n "$wid" ] && xdotool windowfocus --sync "$wid" 2>/dev/null
sleep 0.3
xdotool key --clearmodifiers ctrl+q
wait_exit 3; rc=$?
[ $rc -eq 0 ] || fail "Control+Q: exit code $rc (124: still running after 3 s)"
[ -n "$app_pid" ] && { kill -9 "$app_pid" 2>/dev/null; app_pid=""; }

if [ $failures -ne 0 ]; then
  echo "--- application log"; tail -n 60 "$home/app.log"
  exit 1
fi
echo "all desktop checks passed"
