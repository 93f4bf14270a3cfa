#!/usr/bin/env bash
# The application in a Wayland session: a headless weston beside the private Xvfb
# (started by run-with-xvfb), which stands in for XWayland, XDG_SESSION_TYPE=wayland and
# no QT_QPA_PLATFORM. It starts without crashing, chooses X11 and docks at the screen
# edge, and notes the edge trigger's limit there; with QT_QPA_PLATFORM=wayland set by the user it keeps that choice, runs on
# Wayland without crashing and ends cleanly on SIGTERM.
# Usage: wayland_session.sh LANTERNWISE
set -u
runner=$1
name=wayland
command -v weston >/dev/null 2>&1 || { echo "weston is not installed; skipping"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  { echo "qt6-wayland is not installed; skipping"; exit 77; }
source "$(dirname "$0")/../support/x11-app.sh"

weston_pid=""
trap '[ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null; cleanup' EXIT
weston --backend=headless-backend.so --socket=lw-wayland --no-config --idle-time=0 >"$home/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 1 100); do [ -S "$XDG_RUNTIME_DIR/lw-wayland" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/lw-wayland" ] || { cat "$home/weston.log"; echo "weston did not start"; exit 1; }

unset QT_QPA_PLATFORM
export XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=lw-wayland
# No desktop bus: nothing of the machine's own session is reached.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus"

alive_or_fail() { # alive_or_fail WHAT: the application still runs, or its log shows why not
  kill -0 "$app_pid" 2>/dev/null && return 0
  wait "$app_pid"; fail "$1: the application ended with status $? (139: segmentation fault)"
  tail -n 20 "$log"; app_pid=""; return 1
}
stop_checked() { # SIGTERM ends it with 0
  kill -TERM "$app_pid" 2>/dev/null
  for _ in $(seq 1 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$app_pid"; local rc=$?; app_pid=""
  [ $rc -eq 0 ] || fail "$1: exit status $rc after SIGTERM"
}

# 1. Qt's choice is made for it: X11 through XWayland, the window docked at a screen edge
#    at full height (no window manager: the work area is the screen).
start_app || { tail -n 20 "$log"; finish; }
alive_or_fail "default start" && {
  wait_log "Qt platform xcb through XWayland" || fail "the choice of X11 is not logged"
  wait_log "(running on xcb)" || fail "not running on xcb"
  read -r screen_width screen_height < <(xdotool getdisplaygeometry)
  [ "$wx" -eq 0 ] || [ $((wx + ww)) -eq "$screen_width" ] || fail "window not at an edge (x=$wx, width $ww)"
  [ "$wh" -eq "$screen_height" ] || fail "window not at full height ($wh of $screen_height)"
  shot wayland-session-docked
  stop_checked "default start"
}

# 1b. With the edge trigger on, the log says once that X11 sees the pointer only over
#     X11 windows; the trigger still runs (no "not supported").
set_pref edge_trigger true
start_app || { tail -n 20 "$log"; finish; }
alive_or_fail "edge trigger" && {
  wait_log "the edge trigger may miss it over native Wayland windows" || fail "no note on the edge trigger's limit"
  grep -qF "not supported" "$log" && fail "the edge trigger reported not supported"
  stop_checked "edge trigger"
}

# 2. The user's QT_QPA_PLATFORM=wayland: kept, no crash; the window is Wayland's, so the
#    X server has none.
: >"$log"
WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland "$runner" -v >>"$log" 2>&1 &
app_pid=$!
wait_log "[Init] Start-up finished" 150 || fail "wayland: start-up did not finish"
if alive_or_fail "QT_QPA_PLATFORM=wayland"; then
  grep -qF 'Qt platform "wayland", as QT_QPA_PLATFORM asks' "$log" || fail "the user's choice is not logged"
  grep -qF "(running on wayland)" "$log" || fail "not running on wayland"
  [ -z "$(window)" ] || fail "an X11 window although the user chose Wayland"
  # The compositor matches the window to its desktop entry by the app id: from the build
  # tree that is the per-user entry, lanternwise.desktop.
  for _ in $(seq 1 50); do grep -qF 'set_app_id("' "$log" && break; sleep 0.1; done
  grep -qF 'set_app_id("lanternwise")' "$log" ||
    fail "the window's app id is not the desktop entry's: $(grep -o 'set_app_id("[^"]*")' "$log" | head -n1)"
  # A second later, with the pages built and the first frames drawn, it still runs.
  sleep 1
  alive_or_fail "QT_QPA_PLATFORM=wayland, after start-up" && stop_checked "QT_QPA_PLATFORM=wayland"
fi

[ "$failures" -eq 0 ] || { echo "--- application log"; tail -n 40 "$log"; }
finish
