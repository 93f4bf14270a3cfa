#!/usr/bin/env bash
# The application in a Wayland session: a headless weston beside the private Xvfb
# (started by run-with-xvfb), which stands in for XWayland, XDG_SESSION_TYPE=wayland and
# no QT_QPA_PLATFORM. It starts without crashing, chooses X11 and docks at the screen
# edge, and notes the edge trigger's limit there; with QT_QPA_PLATFORM=wayland set by the user it keeps that choice, runs on
# Wayland without crashing and ends cleanly on SIGTERM.
# Then on weston's own XWayland the window stands docked, wholly on the output.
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
for _ in $(seq 1 300); do [ -S "$XDG_RUNTIME_DIR/lw-wayland" ] && break; sleep 0.1; done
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
  for _ in $(seq 1 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$app_pid"; local rc=$?; app_pid=""
  [ $rc -eq 0 ] || fail "$1: exit status $rc after SIGTERM"
}

# 1. Qt's choice is made for it: X11 through XWayland, the window docked at a screen edge
#    at full height (no window manager: the work area is the screen).
start_app || { tail -n 20 "$log"; finish; }
alive_or_fail "default start" && {
  wait_log "Qt platform xcb through XWayland" 300 || fail "the choice of X11 is not logged"
  wait_log "(running on xcb)" 300 || fail "not running on xcb"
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
  wait_log "the edge trigger may miss it over native Wayland windows" 300 || fail "no note on the edge trigger's limit"
  grep -qF "not supported" "$log" && fail "the edge trigger reported not supported"
  stop_checked "edge trigger"
}

# 2. The user's QT_QPA_PLATFORM=wayland: kept, no crash; the window is Wayland's, so the
#    X server has none. Qt learns the output's size but not the 32 px of weston's panel,
#    under which weston places the window: the window leaves room for it.
: >"$log"
WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland "$runner" -v >>"$log" 2>&1 &
app_pid=$!
wait_log "[Init] Start-up finished" 600 || fail "wayland: start-up did not finish"
if alive_or_fail "QT_QPA_PLATFORM=wayland"; then
  grep -qF 'Qt platform "wayland", as QT_QPA_PLATFORM asks' "$log" || fail "the user's choice is not logged"
  grep -qF "(running on wayland)" "$log" || fail "not running on wayland"
  [ -z "$(window)" ] || fail "an X11 window although the user chose Wayland"
  # The compositor matches the window to its desktop entry by the app id: from the build
  # tree that is the per-user entry, lanternwise.desktop.
  for _ in $(seq 1 300); do grep -qF 'set_app_id("' "$log" && break; sleep 0.1; done
  grep -qF 'set_app_id("lanternwise")' "$log" ||
    fail "the window's app id is not the desktop entry's: $(grep -o 'set_app_id("[^"]*")' "$log" | head -n1)"
  output_height=$(grep -o 'wl_output@[0-9]*\.mode([0-9]*, [0-9]*, [0-9]*' "$log" | head -n1 | awk -F', ' '{print $3}')
  window_height=""
  for _ in $(seq 1 300); do
    window_height=$(grep -o 'set_window_geometry(0, 0, [0-9]*, [0-9]*' "$log" | tail -n1 | awk -F', ' '{print $4}')
    [ -n "$window_height" ] && break
    sleep 0.1
  done
  if [ -z "$output_height" ] || [ -z "$window_height" ]; then
    fail "wayland: no output size ($output_height) or window size ($window_height) in the protocol log"
  elif [ $((window_height + 32)) -gt "$output_height" ]; then
    fail "wayland: the window ($window_height high) does not fit below weston's 32 px panel on the $output_height px output"
  fi
  # Once a frame of the pages has been drawn (a buffer attached to a surface and
  # committed), it still runs.
  for _ in $(seq 1 300); do grep -qE 'wl_surface@[0-9]+\.attach\(wl_buffer@' "$log" && break; sleep 0.1; done
  grep -qE 'wl_surface@[0-9]+\.attach\(wl_buffer@' "$log" || fail "wayland: no frame was drawn"
  alive_or_fail "QT_QPA_PLATFORM=wayland, after a frame" && stop_checked "QT_QPA_PLATFORM=wayland"
fi

# 3. Weston's own XWayland, with weston shown in a window of the private X server (its
#    headless output never tells XWayland where windows show): weston's window manager
#    places the window once, where it is mapped (a utility window like a popup, at no
#    place X knows), and ignores later moves. The window sees that, maps itself anew in
#    place as an ordinary window and stands docked at the right edge, wholly on the
#    output; it does not slide there.
xwayland_step=""
if ! command -v Xwayland >/dev/null 2>&1; then
  xwayland_step="xwayland is not installed"
elif ! ls /usr/lib/*/libweston-*/x11-backend.so >/dev/null 2>&1; then
  xwayland_step="weston has no X11 backend"
else
  kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null
  weston --backend=x11-backend.so --use-pixman --width=1024 --height=640 --socket=lw-xwayland --no-config \
    --idle-time=0 --xwayland >"$home/weston-x.log" 2>&1 &
  weston_pid=$!
  xdisplay=""
  for _ in $(seq 1 300); do
    xdisplay=$(grep -o 'xserver listening on display :[0-9]*' "$home/weston-x.log" | grep -o ':[0-9]*$')
    [ -n "$xdisplay" ] && break
    sleep 0.1
  done
  if [ -z "$xdisplay" ]; then
    cat "$home/weston-x.log"; fail "weston's XWayland did not start"
  else
    set_pref window_side true
    : >"$log"
    DISPLAY=$xdisplay WAYLAND_DISPLAY=lw-xwayland "$runner" -v >>"$log" 2>&1 &
    app_pid=$!
    # The client window's place on XWayland's root, once it stands docked and wholly on
    # the output (at most 30 s: a loaded machine starts XWayland and the pages slowly).
    placed=""
    for _ in $(seq 1 300); do
      alive_or_fail "XWayland" || break
      id=$(DISPLAY=$xdisplay xdotool search --onlyvisible --name '^LanternWise$' 2>/dev/null | head -n1)
      if [ -n "$id" ]; then
        placed=$(DISPLAY=$xdisplay xwininfo -id "$id" 2>/dev/null |
          awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
               END {print x, y, w, h}')
        read -r px py pw ph <<<"$placed"
        [ -n "${ph:-}" ] && [ $((px + pw)) -eq 1024 ] && [ "$py" -eq 0 ] && [ "$ph" -le 640 ] && break
      fi
      sleep 0.1
    done
    read -r px py pw ph <<<"${placed:-0 0 0 0}"
    if [ -n "$app_pid" ]; then
      [ $((px + pw)) -eq 1024 ] && [ "$py" -eq 0 ] && [ "$ph" -le 640 ] ||
        fail "XWayland: the window is not docked at the right edge of the 1024x640 output (at $px,$py ${pw}x$ph)"
      grep -qF "The window manager did not put the window where it was asked" "$log" ||
        fail "XWayland: the window manager's placement is not noticed in the log"
      grep -F "[WindowWatcher]" "$log" | tail -n 3
      stop_checked "XWayland"
    fi
  fi
fi

if [ -n "$xwayland_step" ] && [ "$failures" -eq 0 ]; then
  echo "$xwayland_step: the XWayland step is skipped"
  [ -n "$app_pid" ] && stop_app
  exit 77
fi

[ "$failures" -eq 0 ] || { echo "--- application log"; tail -n 40 "$log"; }
finish
