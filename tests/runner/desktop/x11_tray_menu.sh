#!/usr/bin/env bash
# The tray's menu as status-notifier hosts show it, against a host of the test's own
# (sni_host) on a private session bus, under openbox on the private Xvfb:
#   1. the item's menu is a D-Bus menu (not "/NO_DBUSMENU") whose layout lists
#      "Show LanternWise" and "Quit";
#   2. a right click while the window shows (the host's menu takes the whole keyboard for
#      a while, as a panel's does) leaves the window shown where it was;
#   3. a host that asks the item to show the menu itself gets it popped up, and the
#      window stays shown;
#   4. "Show LanternWise" keeps the shown window, and "Quit" ends the process with exit
#      code 0.
# Skips (77) without openbox or dbus-daemon.
# Usage: x11_tray_menu.sh LANTERNWISE SNI_HOST
runner=$1
host=$2
name=tray-menu
for tool in openbox dbus-daemon; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipping"; exit 77; }
done
. "$(dirname "$0")/../../support/x11-app.sh"
bus_pid="" wm_pid="" watch_pid=""
stop_helpers() {
  for p in $watch_pid $wm_pid $bus_pid; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  watch_pid="" wm_pid="" bus_pid=""
}
trap 'cleanup; stop_helpers' EXIT

poll() { # poll SECONDS COMMAND...: true once COMMAND succeeds
  local tries=$(( $1 * 10 )); shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
geometry() {
  local g; g=$(xdotool getwindowgeometry --shell "$(window)" 2>/dev/null) || return 1
  eval "$g"; echo "$X $Y $WIDTH $HEIGHT"
}
focused() { local w; w=$(window); [ -n "$w" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ]; }
item() { sed -n 's/^item //p' "$home/watch.log" | tail -n1; }

# A session bus of the test's own, with the host's watcher on it before the application
# starts (as a panel usually is).
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$home/bus" >"$home/bus.log" 2>&1 &
bus_pid=$!
poll 30 test -s "$home/bus" || { fail "the session bus did not start"; finish; }
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$home/bus")
export DBUS_SESSION_BUS_ADDRESS
"$host" watch >"$home/watch.log" 2>&1 &
watch_pid=$!
poll 30 grep -q '^watching' "$home/watch.log" || { cat "$home/watch.log"; fail "the host did not start"; finish; }
openbox --sm-disable >"$home/openbox.log" 2>&1 &
wm_pid=$!
poll 30 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
  { fail "openbox did not start"; finish; }

start_app || exit 1
poll 30 eval '[ -n "$(item)" ]' || { fail "the tray item did not register with the host"; finish; }
service=$(item)

# 1. A real D-Bus menu with the two entries.
"$host" menu "$service" >"$home/menu.log" 2>&1 || fail "the item's menu layout could not be read: $(cat "$home/menu.log")"
grep -q '^path /NO_DBUSMENU$' "$home/menu.log" && fail "the item exports no menu"
grep -qx 'label Show LanternWise' "$home/menu.log" || fail "the menu lists no \"Show LanternWise\": $(cat "$home/menu.log")"
grep -qx 'label Quit' "$home/menu.log" || fail "the menu lists no \"Quit\": $(cat "$home/menu.log")"

# 2. The host's menu over the shown window.
poll 30 focused || fail "the shown window does not have the keys"
before=$(geometry)
"$host" right-click "$service" >"$home/right.log" 2>&1 || fail "the host's right click failed: $(cat "$home/right.log")"
# The window's hide after a focus loss would have come during the menu; after it the
# focus comes back.
poll 30 focused || fail "the window did not get the keys back after the host's menu"
[ "$(geometry)" = "$before" ] || fail "after a right click the window stands at $(geometry), not at $before"
grep -qF "The window lost the focus: hiding it" "$log" && fail "the window hid for the host's menu"

# 3. A host that leaves the menu to the item.
"$host" context-menu "$service" || fail "ContextMenu was not answered"
poll 30 popup_shown || fail "the item's own menu did not pop up"
sleep 1
visible_now=$(window)
[ -n "$visible_now" ] || fail "the window hid for the item's own menu"
xdotool key Escape
poll 30 eval '! popup_shown' || fail "Escape did not close the item's menu"
grep -qF "The window lost the focus: hiding it" "$log" && fail "the window hid for the item's own menu"

# 4. The entries.
"$host" click "$service" "Show LanternWise" || fail "\"Show LanternWise\" could not be clicked"
sleep 1
[ "$(geometry)" = "$before" ] || fail "\"Show LanternWise\" moved the shown window to $(geometry)"
"$host" click "$service" "Quit" || fail "\"Quit\" could not be clicked"
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "\"Quit\" did not end the process"
else
  wait "$app_pid"; code=$?
  app_pid=""
  [ "$code" -eq 0 ] || fail "\"Quit\" ended the process with exit code $code"
fi
finish
