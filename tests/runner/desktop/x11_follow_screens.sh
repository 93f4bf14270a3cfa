#!/usr/bin/env bash
# The docked window follows the screens while it shows. Xvfb has one RandR output with one
# mode, so this test starts its own X server: Xorg with the dummy video driver (no
# hardware, no root), whose virtual outputs xrandr switches on, makes primary and resizes
# as it would real monitors, with openbox as the window manager that keeps _NET_WORKAREA.
# The window (pinned, so that the panel that appears does not hide it by taking the focus)
# must come to stand docked at the right edge of the primary monitor's work area, as high
# as it:
#   1. a second monitor becomes the primary one;
#   2. the primary monitor shrinks (another mode);
#   3. another client starts reserving the top 40 pixels as a panel does
#      (_NET_WM_STRUT_PARTIAL);
#   4. that panel goes and a dock reserves the top 27 pixels of the other monitor only:
#      the primary monitor has its whole height again (the window manager's one work area
#      for the whole screen must not take the dock's room from it);
#   5. the dock moves to the primary monitor: its top 27 pixels are left to it;
#   6. the other monitor becomes the primary one again: the window docks there at its
#      full height, without the room of the dock on the monitor it left.
# Each change is waited for generously (a loaded machine is slow, not wrong); a window
# that stays where it was fails.
# Skips (77) without Xorg, its dummy driver, xrandr, openbox or xdotool.
# Usage: x11_follow_screens.sh LANTERNWISE HELPER
set -u
runner=$1
helper=$2
name=follow-screens
for tool in Xorg xrandr openbox xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipping"; exit 77; }
done
ls /usr/lib/xorg/modules/drivers/dummy_drv.so >/dev/null 2>&1 ||
  { echo "the Xorg dummy driver is not installed; skipping"; exit 77; }

xdir=$(mktemp -d "${TMPDIR:-/tmp}/lw-xorg-dummy.XXXXXX")
cat >"$xdir/dummy.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2048 768
  EndSubSection
EndSection
CONF
# -displayfd: the server picks a free display itself, so parallel tests never race for one.
(cd "$xdir" && exec Xorg -displayfd 3 -noreset -nolisten tcp -config "$xdir/dummy.conf" -configdir "$xdir" \
  -logfile "$xdir/xorg.log" -sharevts -novtswitch 3>"$xdir/display" >"$xdir/xorg.out" 2>&1) &
xorg_pid=$!
for _ in $(seq 1 300); do [ -s "$xdir/display" ] && break; kill -0 "$xorg_pid" 2>/dev/null || break; sleep 0.1; done
if [ ! -s "$xdir/display" ]; then
  echo "Xorg with the dummy driver did not start; skipping"; tail -n 20 "$xdir/xorg.log" 2>/dev/null
  kill "$xorg_pid" 2>/dev/null; rm -rf "$xdir"; exit 77
fi
export DISPLAY=":$(cat "$xdir/display")" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
. "$(dirname "$0")/../../support/x11-app.sh"
wm_pid=""
panel_pid=""
trap 'cleanup; kill $panel_pid $wm_pid 2>/dev/null; kill "$xorg_pid" 2>/dev/null; wait "$xorg_pid" 2>/dev/null; rm -rf "$xdir"' EXIT

geometry() { # the window's place as "X Y W H"
  local g; g=$(xdotool getwindowgeometry --shell "$(window)" 2>/dev/null) || return 1
  eval "$g"; echo "$X $Y $WIDTH $HEIGHT"
}
# docks WHAT "X Y W H": the window comes to stand there within 30 s of the change.
docks() {
  for _ in $(seq 1 300); do [ "$(geometry)" = "$2" ] && return 0; sleep 0.1; done
  fail "$1: the window stands at $(geometry), not at $2"
}

# reserve X Y W H STRUT: another client maps a window there that reserves room as a panel
# does (_NET_WM_STRUT_PARTIAL); its id in $panel, its process in $panel_pid.
reserve() {
  "$helper" window "$1" "$2" "$3" "$4" >"$home/panel.log" 2>&1 &
  panel_pid=$!
  panel=""
  for _ in $(seq 1 300); do panel=$(xdotool search --name '^Elsewhere$' 2>/dev/null | head -n1); [ -n "$panel" ] && break; sleep 0.1; done
  [ -n "$panel" ] || { fail "the panel window did not appear"; return 1; }
  xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "$5"
}

# Two monitors side by side, the left one primary.
xrandr --output DUMMY0 --mode 1024x768 --primary
xrandr --addmode DUMMY1 1024x768
xrandr --output DUMMY1 --mode 1024x768 --right-of DUMMY0
[ "$(xrandr --listmonitors | head -n1)" = "Monitors: 2" ] || fail "the dummy server does not show two monitors"
openbox --sm-disable >"$home/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 300); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || { cat "$home/openbox.log"; fail "openbox did not start"; finish; }

start_app || exit 1
stop_app
set_pref slide_animation false
set_pref keep_on_top true
start_app || exit 1
docks "the first start" "544 0 480 768"

# 1. and 2.: RandR.
xrandr --output DUMMY1 --primary
docks "the right monitor became the primary one" "1568 0 480 768"
xrandr --output DUMMY1 --mode 800x600
docks "the primary monitor shrank to 800x600" "1344 0 480 600"
grep -qF "Displays changed: the window docks anew" "$log" || fail "no log line of the docking on the changed displays"

# 3. A panel across the top of the whole screen reserves 40 pixels.
reserve 0 0 1824 40 "0,0,40,0,0,0,0,0,0,1823,0,0"
docks "a panel reserved the top 40 pixels" "1344 40 480 560"

# 4.-6. A dock on one monitor only: the left one (0-1023), then the primary right one
#       (1024-1823).
kill "$panel_pid" 2>/dev/null; wait "$panel_pid" 2>/dev/null; panel_pid=""
docks "the panel went" "1344 0 480 600"
reserve 0 0 1024 27 "0,0,27,0,0,0,0,0,0,1023,0,0"
# The window manager has taken the dock's room once its work area says so; only then
# does a window that stays tell anything.
for _ in $(seq 1 300); do xprop -root _NET_WORKAREA | grep -q ', 27, ' && break; sleep 0.1; done
sleep 1
docks "a dock reserved the top 27 pixels of the other monitor" "1344 0 480 600"
xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "0,0,27,0,0,0,0,0,1024,1823,0,0"
docks "the dock moved to the primary monitor" "1344 27 480 573"
xrandr --output DUMMY0 --primary
docks "the monitor without the dock became the primary one" "544 0 480 768"

finish
