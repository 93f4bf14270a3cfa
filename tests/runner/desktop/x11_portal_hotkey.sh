#!/usr/bin/env bash
# The running application in a Wayland session with a stand-in desktop portal on a
# private session bus: the hotkey is bound through the portal's global shortcuts (the
# stored combination as the preferred trigger, "Show LanternWise" as its description),
# the portal's Activated toggles the window, the X11 grab is not held beside it, a
# rebinding in the desktop's settings reaches the application, and quitting releases
# the session. Without the stand-in the X11 grab takes over, with one log line on its
# limit. Runs under run-with-xvfb; skips (77) without dbus-daemon or xdotool.
# Usage: x11_portal_hotkey.sh LANTERNWISE FAKE_PORTAL
set -u
runner=$1
portal_helper=$2
name=portal
command -v dbus-daemon >/dev/null 2>&1 || { echo "dbus-daemon is not installed; skipping"; exit 77; }
source "$(dirname "$0")/../../support/x11-app.sh"

bus_pid=""
portal_pid=""
trap '[ -n "$portal_pid" ] && kill "$portal_pid" 2>/dev/null; [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null; cleanup' EXIT
dbus-daemon --session --nofork --print-address=3 3>"$home/bus" &
bus_pid=$!
for _ in $(seq 1 50); do [ -s "$home/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$home/bus")
[ -n "$DBUS_SESSION_BUS_ADDRESS" ] || { echo "dbus-daemon did not start"; exit 1; }
export XDG_SESSION_TYPE=wayland

portal_log=$home/portal.log
mkfifo "$home/portal.in"
"$portal_helper" <"$home/portal.in" >"$portal_log" 2>&1 &
portal_pid=$!
exec 3>"$home/portal.in"
portal() { echo "$*" >&3; }
portal_saw() { # portal_saw LINE: the stand-in answered that call within 10 s
  for _ in $(seq 1 100); do grep -qxF -- "$1" "$portal_log" && return 0; sleep 0.1; done
  return 1
}
portal_saw ready || { cat "$portal_log"; echo "the stand-in portal did not start"; exit 1; }

visible() { [ -n "$(window)" ]; }
wait_shown() { # wait_shown yes|no: within 5 s
  for _ in $(seq 1 50); do
    if visible; then [ "$1" = yes ] && return 0; else [ "$1" = no ] && return 0; fi
    sleep 0.1
  done
  return 1
}
start_hidden() {
  : >"$log"
  "$runner" -v -startup >>"$log" 2>&1 &
  app_pid=$!
  wait_log "[Init] Start-up finished" 150 || fail "start-up did not finish"
}

# 1. Bound through the portal; the X11 grab stays free.
start_hidden
portal_saw "CreateSession" || fail "no portal session created"
portal_saw "BindShortcuts show-hide LOGO+SHIFT+p Show LanternWise" || fail "the stored combination was not bound"
wait_log 'The desktop binds the hotkey to "Shift+Meta+P"' || fail "the desktop's trigger is not taken"
grep -qF "works only while an X11 window has the focus" "$log" && fail "fell back to the X11 grab beside the portal"

# 2. The desktop reports the shortcut: shown; released and pressed again: hidden.
portal activate show-hide
wait_shown yes || fail "Activated did not show the window"
portal deactivate show-hide
sleep 0.8
# The X11 combination is not grabbed as well: pressing it changes nothing, so the next
# activation hides the window.
xdotool key super+shift+p
sleep 0.5
portal activate show-hide
wait_shown no || fail "the second Activated did not hide the window (or the X11 grab toggled it too)"
portal deactivate show-hide

# 3. The user rebinds it in the desktop's settings.
portal changed show-hide Ctrl+Alt+L
wait_log 'The desktop binds the hotkey to "Ctrl+Alt+L"' || fail "ShortcutsChanged did not reach the application"

# 4. Quitting releases the session.
stop_app
portal_saw "Close" || fail "the session was not closed at quit"

# 5. Without the portal: the X11 grab, with one note on its limit.
portal quit
wait "$portal_pid" 2>/dev/null
portal_pid=""
start_hidden
wait_log "works only while an X11 window has the focus" || fail "no note on the X11 grab's limit"
[ "$(grep -cF "works only while an X11 window has the focus" "$log")" -eq 1 ] || fail "the note is repeated"
xdotool key super+shift+p
wait_shown yes || fail "the X11 grab did not show the window"

finish
