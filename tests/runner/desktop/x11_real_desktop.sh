#!/usr/bin/env bash
# The running application under a real window manager (openbox) with an XEmbed tray host
# (trayer), on a private X server started by run-with-xvfb:
#   - a hotkey that another program holds is refused, and the refusal is shown;
#   - the tray icon appears when the tray host starts after the application;
#   - a click on the tray icon shows the window, a second one hides it;
#   - a start at login keeps the window hidden (the first tray click shows it);
#   - the hotkey shows the window with the keyboard focus in it, a click on another
#     window hides it, so does the hotkey again, and typing (Control+Q) reaches the page
#     and ends the process with exit code 0;
#   - with the edge trigger on, the pointer resting at the screen's right edge shows the
#     window; SIGTERM ends the process with exit code 0.
# Every step waits for what it checks with a generous deadline: a loaded machine is slow,
# not wrong.
# Usage: x11_real_desktop.sh LANTERNWISE HELPER
set -u
runner=$1
helper=$2
for tool in xdotool openbox trayer; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipping"; exit 77; }
done

home=$(mktemp -d "${TMPDIR:-/tmp}/lw-real-desktop.XXXXXX")
app_pid="" wm_pid="" tray_pid="" grab_pid="" other_pid=""
cleanup() {
  for p in $app_pid $grab_pid $other_pid $tray_pid $wm_pid; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime XDG_STATE_HOME=$home/state
# No session bus: the tray is the XEmbed one.
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# poll SECONDS COMMAND...: true once COMMAND succeeds.
poll() {
  local tries=$(( $1 * 10 )); shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
log_has() { grep -qF -- "$1" "$home/app.log"; }
started() { log_has "Start-up finished"; }
panel() { xdotool search --onlyvisible --name '^LanternWise$' 2>/dev/null | head -n1; }
visible() { [ -n "$(panel)" ]; }
hidden() { ! visible; }
tray_icon() { "$helper" tray-icon "$app_pid" 2>/dev/null; }
focus_in_panel() { local p; p=$(panel); [ -n "$p" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$p" ]; }
# The shown window has ended its slide: it stands at the screen's left or right edge and
# has not moved since the last look.
last_place=""
docked_still() {
  local p g
  p=$(panel); [ -n "$p" ] || return 1
  g=$(xdotool getwindowgeometry --shell "$p" 2>/dev/null | tr '\n' ' ') || return 1
  eval "$g"
  local still=1
  [ "$g" = "$last_place" ] || still=0
  last_place=$g
  [ "$still" -eq 1 ] && { [ "$X" -eq 0 ] || [ $((X + WIDTH)) -eq "$screen_width" ]; }
}
shown_docked() { last_place=""; poll 30 visible && poll 30 docked_still; }
read -r screen_width _ < <(xdotool getdisplaygeometry)

start_app() {
  : >"$home/app.log"
  "$runner" -v "$@" >>"$home/app.log" 2>&1 &
  app_pid=$!
  poll 60 started && return 0
  fail "the application did not finish its start-up ($*)"
  tail -n 40 "$home/app.log"
  return 1
}
# SIGTERM ends the application through the quit handshake, with exit code 0.
stop_app() {
  [ -n "$app_pid" ] || return 0
  kill -TERM "$app_pid" 2>/dev/null
  poll 30 eval '! kill -0 "$app_pid" 2>/dev/null' || kill -9 "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  local rc=$?
  app_pid=""
  [ $rc -eq 0 ] || fail "SIGTERM with the window shown: exit code $rc"
}

# The window manager.
openbox --sm-disable >"$home/openbox.log" 2>&1 &
wm_pid=$!
poll 30 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' || {
  echo "openbox did not start"; cat "$home/openbox.log"; exit 1; }

# 1. Another program holds Super+Shift+P: the refusal reaches the window as an error
#    message (the first start shows the window).
"$helper" grab-key >"$home/grab.log" 2>&1 &
grab_pid=$!
poll 30 grep -q grabbed "$home/grab.log" || fail "the key grab helper did not grab"
start_app || exit 1
poll 30 log_has "Error toast: Failed to register Super+Shift+P" || fail "the refused hotkey was not shown"
stop_app
kill "$grab_pid" 2>/dev/null; wait "$grab_pid" 2>/dev/null; grab_pid=""

# 2. Started at login before any tray host: the window stays hidden (the first tray
#    click below shows it), and the icon appears once trayer starts.
start_app -startup || exit 1
visible && fail "the window shows although started at login"
tray_icon >/dev/null && fail "a tray icon without a tray host"
trayer --edge bottom --align left --widthtype pixel --width 120 --heighttype pixel --height 32 \
  --SetDockType true --expand false >"$home/trayer.log" 2>&1 &
tray_pid=$!
poll 30 tray_icon >/dev/null || fail "the tray icon did not appear when the tray host started"
icon=$(tray_icon)

# 3. Tray clicks toggle the window.
if [ -n "$icon" ]; then
  xdotool mousemove --window "$icon" 4 4 click 1
  shown_docked || fail "a click on the tray icon did not show the window"
  xdotool mousemove --window "$icon" 4 4 click 1
  poll 30 hidden || fail "a second click on the tray icon did not hide the window"
fi

# 4. The hotkey shows the window with the keyboard focus in it; a click on another window
#    hides it, and so does the hotkey pressed again.
"$helper" window 40 40 300 300 >"$home/other.log" 2>&1 &
other_pid=$!
poll 30 eval 'xdotool search --onlyvisible --name "^Elsewhere$" >/dev/null 2>&1' || fail "the other window did not map"
xdotool mousemove 190 190 click 1
poll 30 eval '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$(xdotool search --onlyvisible --name "^Elsewhere$" | head -n1)" ]' ||
  fail "the other window did not take the focus"
xdotool key super+shift+p
shown_docked || fail "the hotkey did not show the window"
poll 30 focus_in_panel || fail "the shown window does not have the keyboard focus"
xdotool mousemove 190 190 click 1
poll 30 hidden || fail "a click on another window did not hide the window"
xdotool key super+shift+p
shown_docked || fail "the hotkey did not show the window again"
xdotool key super+shift+p
poll 30 hidden || fail "the hotkey pressed again did not hide the window"

# 5. Typing reaches the page: after the hotkey, Control+Q (the shell's quit shortcut)
#    ends the application with exit code 0, no focusing by the test.
xdotool key super+shift+p
shown_docked || fail "the hotkey did not show the window once more"
poll 30 focus_in_panel || fail "the window shown once more does not have the keyboard focus"
xdotool key --clearmodifiers ctrl+q
if poll 30 eval '! kill -0 "$app_pid" 2>/dev/null'; then
  wait "$app_pid"; rc=$?; app_pid=""
  [ $rc -eq 0 ] || fail "Control+Q: exit code $rc"
else
  fail "Control+Q typed into the shown window did not reach the page"
fi

# 6. The edge trigger: the pointer resting at the right edge shows the hidden window.
prefs=$XDG_CONFIG_HOME/LanternWise/preferences.json
python3 - "$prefs" <<'PY'
import json, sys
p = sys.argv[1]
d = json.load(open(p))
d["edge_trigger"] = True
d["window_on_right"] = True
json.dump(d, open(p, "w"))
PY
start_app -startup || exit 1
xdotool mousemove 400 400
poll 30 eval '[ "$(xdotool getmouselocation --shell | sed -n "s/^X=//p")" = 400 ]'
xdotool mousemove $((screen_width - 1)) 400
shown_docked || fail "the pointer at the right edge did not show the window"
stop_app

if [ $failures -ne 0 ]; then
  echo "--- application log"; tail -n 60 "$home/app.log"
  exit 1
fi
echo "all real-desktop checks passed"
