#!/usr/bin/env bash
# The docked window follows RandR changes of the primary monitor while it shows. Xvfb has
# one RandR output with one mode, so this test starts its own X server: Xorg with the dummy
# video driver (no hardware, no root), whose virtual outputs xrandr switches on, makes
# primary and resizes as it would real monitors. Within 1 s of each change the window
# must stand docked at the right edge of the primary monitor, as high as it:
#   1. a second monitor becomes the primary one;
#   2. the primary monitor shrinks (another mode).
# Skips (77) without Xorg, its dummy driver, xrandr or xdotool.
# Usage: x11_follow_displays.sh LANTERNWISE
set -u
runner=$1
name=follow-displays
for tool in Xorg xrandr; do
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
for _ in $(seq 1 100); do [ -s "$xdir/display" ] && break; kill -0 "$xorg_pid" 2>/dev/null || break; sleep 0.1; done
if [ ! -s "$xdir/display" ]; then
  echo "Xorg with the dummy driver did not start; skipping"; tail -n 20 "$xdir/xorg.log" 2>/dev/null
  kill "$xorg_pid" 2>/dev/null; rm -rf "$xdir"; exit 77
fi
export DISPLAY=":$(cat "$xdir/display")" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
. "$(dirname "$0")/../../support/x11-app.sh"
trap 'cleanup; kill "$xorg_pid" 2>/dev/null; wait "$xorg_pid" 2>/dev/null; rm -rf "$xdir"' EXIT

geometry() { # the window's place as "X Y W H"
  local g; g=$(xdotool getwindowgeometry --shell "$(window)" 2>/dev/null) || return 1
  eval "$g"; echo "$X $Y $WIDTH $HEIGHT"
}
# docks_within_1s WHAT "X Y W H"
docks_within_1s() {
  for _ in $(seq 1 10); do [ "$(geometry)" = "$2" ] && return 0; sleep 0.1; done
  fail "$1: the window stands at $(geometry), not at $2, 1 s after the change"
}

# Two monitors side by side, the left one primary.
xrandr --output DUMMY0 --mode 1024x768 --primary
xrandr --addmode DUMMY1 1024x768
xrandr --output DUMMY1 --mode 1024x768 --right-of DUMMY0
[ "$(xrandr --listmonitors | head -n1)" = "Monitors: 2" ] || fail "the dummy server does not show two monitors"

start_app || exit 1
stop_app
set_pref slide_animation false
start_app || exit 1
[ "$(geometry)" = "544 0 480 768" ] || fail "the window is not docked right on the left monitor: $(geometry)"

xrandr --output DUMMY1 --primary
docks_within_1s "the right monitor became the primary one" "1568 0 480 768"

xrandr --output DUMMY1 --mode 800x600
docks_within_1s "the primary monitor shrank to 800x600" "1344 0 480 600"
grep -qF "Displays changed: the window docks anew" "$log" || fail "no log line of the docking on the changed displays"

finish
