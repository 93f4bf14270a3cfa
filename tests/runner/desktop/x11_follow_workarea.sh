#!/usr/bin/env bash
# The docked window follows the work area while it shows: under a window manager
# (openbox) that keeps _NET_WORKAREA, another client starts reserving the top 40 pixels
# as a panel does (_NET_WM_STRUT_PARTIAL); within 1 s the window must stand docked below
# it, as high as the work area left.
# Usage: x11_follow_workarea.sh LANTERNWISE HELPER
runner=$1
helper=$2
name=follow-workarea
. "$(dirname "$0")/../../support/x11-app.sh"
for tool in openbox xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipping"; exit 77; }
done
wm_pid=""
panel_pid=""
trap 'cleanup; kill $panel_pid $wm_pid 2>/dev/null' EXIT

geometry() { # the window's place as "X Y W H"
  local g; g=$(xdotool getwindowgeometry --shell "$(window)" 2>/dev/null) || return 1
  eval "$g"; echo "$X $Y $WIDTH $HEIGHT"
}

openbox --sm-disable >"$home/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
start_app || exit 1
stop_app
# Pinned: the panel that appears takes the focus, which would hide an unpinned window.
set_pref keep_on_top true
start_app || exit 1
[ "$(geometry)" = "800 0 480 800" ] || fail "the window is not docked right on the whole screen: $(geometry)"

"$helper" window 0 0 1280 40 >"$home/panel.log" 2>&1 &
panel_pid=$!
panel=""
for _ in $(seq 1 50); do panel=$(xdotool search --name '^Elsewhere$' 2>/dev/null | head -n1); [ -n "$panel" ] && break; sleep 0.1; done
[ -n "$panel" ] || fail "the panel window did not appear"
xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "0,0,40,0,0,0,0,0,0,1279,0,0"
for _ in $(seq 1 10); do [ "$(geometry)" = "800 40 480 760" ] && break; sleep 0.1; done
[ "$(geometry)" = "800 40 480 760" ] || fail "the window did not dock below the new panel within 1 s: $(geometry)"

finish
