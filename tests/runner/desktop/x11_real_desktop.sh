#!/usr/bin/env bash
# The running application on a private X server started by run-with-xvfb (1280 x 1000,
# LW_XVFB_SCREEN), first under a real window manager (openbox) with an XEmbed tray host
# (trayer):
#   1. a hotkey that another program holds is refused, and the refusal is shown;
#   2. a start at login keeps the window hidden (the first tray click shows it), and the
#      tray icon appears when the tray host starts after the application;
#   3. a click on the tray icon shows the window, a right click pops up the menu and
#      leaves the window shown, a second click hides it;
#   4. the hotkey shows the window with the keyboard focus in it, asked for as the user's
#      wish (_NET_ACTIVE_WINDOW from source 2) with the time of the hotkey's press, which
#      a window manager that prevents focus stealing grants; a click on another window
#      hides it, so does the hotkey again;
#      dragging its left edge (openbox's resize has the keyboard) neither hides it nor
#      keeps it from hiding on a click elsewhere afterwards;
#   5. typing (Control+Q) reaches the page and ends the process with exit code 0;
#   6. with the edge trigger on, the pointer resting at the screen's right edge shows the
#      window; SIGTERM ends the process with exit code 0.
# Then, without the window manager, the show/hide hotkey under the keyboard layouts its
# users have, switched while the application runs:
#   7. setxkbmap de: Ctrl+Alt+Y (the key marked Y, Z's place on a US keyboard) records as
#      "Ctrl+Alt+Y", is stored as that physical key, and toggles the window; the key
#      marked Z (Y's place on a US keyboard) does not;
#   8. setxkbmap ru: Ctrl+Alt+Г records (the letter is not ignored), is stored as the key
#      it sits on, and toggles the window;
#   9. a combination another program holds reaches the recorder (it has the whole
#      keyboard while it records), which shows it and refuses it: OK stores nothing, and
#      after Escape the hotkey of step 8 still toggles the window.
# Row positions are those of a 480 x 1000 window.
# Every step waits for what it checks with a generous deadline (a loaded machine is slow,
# not wrong), and a key reaches the page only once the recorder has let the keyboard go.
# Usage: x11_real_desktop.sh LANTERNWISE HELPER
runner=$1
helper=$2
name=real-desktop
click_pause=0.6
for tool in openbox trayer setxkbmap; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipping"; exit 77; }
done
# The screen file is where the test sees the settings list come to rest.
[ -n "${LW_FBDIR:-}" ] || { echo "run through run-with-xvfb"; exit 1; }
. "$(dirname "$0")/../../support/x11-app.sh"
# No session bus: the tray is the XEmbed one.
unset DBUS_SESSION_BUS_ADDRESS
wm_pid="" tray_pid="" grab_pid="" other_pid=""
stop_helpers() {
  for p in $grab_pid $other_pid $tray_pid $wm_pid; do kill -9 "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  wm_pid="" tray_pid="" grab_pid="" other_pid=""
}
trap 'cleanup; stop_helpers' EXIT

# poll SECONDS COMMAND...: true once COMMAND succeeds.
poll() {
  local tries=$(( $1 * 10 )); shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
log_has() { grep -qF -- "$1" "$log"; }
started() { log_has "Start-up finished"; }
panel() { window; }
visible() { [ -n "$(panel)" ]; }
hidden() { ! visible; }
shown() { visible; }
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

start_desktop() {
  : >"$log"
  "$runner" -v "$@" >>"$log" 2>&1 &
  app_pid=$!
  poll 60 started && return 0
  fail "the application did not finish its start-up ($*)"
  return 1
}
# SIGTERM ends the application through the quit handshake, with exit code 0.
stop_desktop() {
  [ -n "$app_pid" ] || return 0
  kill -TERM "$app_pid" 2>/dev/null
  poll 30 eval '! kill -0 "$app_pid" 2>/dev/null' || kill -9 "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  local rc=$?
  app_pid=""
  [ $rc -eq 0 ] || fail "SIGTERM with the window shown: exit code $rc"
}

count() { grep -cF -- "$1" "$log"; }
more() { [ "$(count "$1")" -gt "$2" ]; }
pref_is() { [ "$(pref "$1")" = "$2" ]; }
# The screen has not changed for 0.3 s (the list has stopped scrolling).
screen_still() {
  local a b
  a=$(md5sum <"$LW_FBDIR/Xvfb_screen0")
  sleep 0.3
  b=$(md5sum <"$LW_FBDIR/Xvfb_screen0")
  [ "$a" = "$b" ]
}
to_list_end() {
  at $((ww / 2)) 400
  for _ in $(seq 1 40); do xdotool click 5; done
  poll 30 screen_still || fail "the settings list did not come to rest"
}
# record KEYS LABEL: opens the recorder from the hotkey row, waits until it shows the
# combination it starts from, then presses KEYS until it logs LABEL (pressing them again
# records the same again; before the recorder holds the keyboard a combination another
# program holds goes to that program). The recorder stays open.
record() {
  to_list_end
  local opened before
  opened=$(count "Hotkey recorded: ")
  before=$(count "Hotkey recorded: $2 ")
  click 120 "${LW_HOTKEY_Y:-587}"
  poll 30 more "Hotkey recorded: " "$opened" || { fail "the recorder did not open"; return 1; }
  for _ in $(seq 1 30); do
    xdotool key "$1"
    poll 1 more "Hotkey recorded: $2 " "$before" && return 0
  done
  fail "$1 did not record as $2"
  return 1
}
keyboard_free() { "$helper" keyboard-free; }
# closed: the recorder has let the keyboard go (it holds all of it while it records).
closed() { poll 30 keyboard_free || fail "the recorder still holds the keyboard"; }
ok() { click $((ww / 2 + ${LW_RECORDER_OK_DX:-152})) $((wh / 2 + ${LW_RECORDER_OK_DY:-87})); }
# toggles KEYS WHAT: KEYS hides the shown window and shows it again.
toggles() {
  xdotool key "$1"
  poll 30 hidden || { fail "$1 did not hide the window ($2)"; return 1; }
  xdotool key "$1"
  poll 30 shown || fail "$1 did not show the window again ($2)"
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
start_desktop || exit 1
poll 30 log_has "Error toast: Failed to register Super+Shift+P" || fail "the refused hotkey was not shown"
stop_desktop
kill "$grab_pid" 2>/dev/null; wait "$grab_pid" 2>/dev/null; grab_pid=""

# 2. Started at login before any tray host: the window stays hidden (the first tray
#    click below shows it), and the icon appears once trayer starts.
start_desktop -startup || exit 1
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
  xdotool mousemove --window "$icon" 4 4 click 3
  poll 30 popup_shown || fail "a right click on the tray icon did not pop up the menu"
  # Past the hide after a focus loss: the menu has the keyboard.
  sleep 1
  visible || fail "a right click on the tray icon hid the window"
  xdotool key Escape
  poll 30 eval '! popup_shown' || fail "Escape did not close the tray's menu"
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
"$helper" activations >"$home/activations.log" 2>&1 &
activations_pid=$!
poll 30 grep -q '^ready ' "$home/activations.log" || fail "the activation listener did not start"
before_key=$(sed -n 's/^ready //p' "$home/activations.log" | head -n1)
xdotool key super+shift+p
shown_docked || fail "the hotkey did not show the window"
poll 30 focus_in_panel || fail "the shown window does not have the keyboard focus"
# The press came after the listener's time and before the window asked.
user_request() {
  awk -v w="$(panel)" -v t="${before_key:-0}" '$1 == "request" && $2 == w && $3 == 2 && $4 >= t && $4 > 0 { found = 1 }
    END { exit !found }' "$home/activations.log"
}
poll 30 user_request || fail "the hotkey's window did not ask for the keys as the user's wish with the press's time: $(cat "$home/activations.log")"
kill "$activations_pid" 2>/dev/null; wait "$activations_pid" 2>/dev/null
xdotool mousemove 190 190 click 1
poll 30 hidden || fail "a click on another window did not hide the window"
xdotool key super+shift+p
shown_docked || fail "the hotkey did not show the window again"
xdotool key super+shift+p
poll 30 hidden || fail "the hotkey pressed again did not hide the window"

# 4b. Dragging the left edge: openbox takes the keyboard for its resize, and so the focus;
#     the window stays through the drag, past its hide after a focus loss, and ends wider.
xdotool key super+shift+p
shown_docked || fail "the hotkey did not show the window for the resize"
poll 30 focus_in_panel || fail "the window shown for the resize does not have the keyboard focus"
eval "$(xdotool getwindowgeometry --shell "$(panel)")"
width_before=$WIDTH
xdotool mousemove $((X + 2)) 400 mousedown 1
for step in 1 2 3 4 5 6; do sleep 0.15; xdotool mousemove $((X + 2 - step * 10)) 400; done
sleep 1
visible || fail "the window vanished during the resize"
xdotool mouseup 1
poll 30 eval '[ "$(xdotool getwindowgeometry --shell "$(panel)" 2>/dev/null | sed -n "s/^WIDTH=//p")" -gt "$width_before" ]' ||
  fail "the drag did not widen the window"
poll 30 focus_in_panel || fail "the window does not have the keys after the resize"
xdotool mousemove 190 190 click 1
poll 30 hidden || fail "a click on another window after the resize did not hide the window"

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
python3 - "$prefs" <<'PY'
import json, sys
p = sys.argv[1]
d = json.load(open(p))
d["edge_trigger"] = True
d["window_on_right"] = True
json.dump(d, open(p, "w"))
PY
start_desktop -startup || exit 1
xdotool mousemove 400 400
poll 30 eval '[ "$(xdotool getmouselocation --shell | sed -n "s/^X=//p")" = 400 ]'
xdotool mousemove $((screen_width - 1)) 400
shown_docked || fail "the pointer at the right edge did not show the window"
stop_desktop


# 7.-9. Without the window manager and the tray: the layouts. Pinned, as the focus has
# nowhere definite to go once openbox has gone (an unpinned window hides when it loses it).
stop_helpers
set_pref slide_animation false
set_pref edge_trigger false
set_pref keep_on_top true
start_app || finish
cell=$(( (ww - 48) / 4 ))
click $((2 * cell + 48 + cell / 2)) $((wh - 28))
wait_log "Tab: HomeTab.settings" 300 || fail "the settings tab did not open"

# 7. German layout, switched to while the application runs (the X server tells the
#    application before any later key reaches it).
setxkbmap de
record ctrl+alt+y "Ctrl+Alt+Y"
ok
closed
# Y sits where a US keyboard has Z: usage 0x1D.
poll 30 pref_is show_hide_hotkey '{"usageCode":458781,"modifiers":["alt","control"]}' ||
  fail "Ctrl+Alt+Y under de stored $(pref show_hide_hotkey)"
# The key marked Z (Y's place on a US keyboard) toggles nothing: after it, Ctrl+Alt+Y
# hides the window (had Z shown or hidden it, Y would bring it back).
xdotool key ctrl+alt+z
toggles ctrl+alt+y "de, after Ctrl+Alt+Z"

# 8. Russian layout: a Cyrillic letter records; Г sits where a US keyboard has U (0x18).
setxkbmap ru
record ctrl+alt+Cyrillic_ghe "Ctrl+Alt+Г"
ok
closed
poll 30 pref_is show_hide_hotkey '{"usageCode":458776,"modifiers":["alt","control"]}' ||
  fail "Ctrl+Alt+Г under ru stored $(pref show_hide_hotkey)"
toggles ctrl+alt+Cyrillic_ghe "ru"

# 9. Another program holds Super+Shift+P: the recorder sees it and refuses it; OK stays
#    disabled, and Escape closes the recorder with the hotkey of step 8 still in effect.
setxkbmap us
"$helper" grab-key >"$home/grab.log" 2>&1 &
grab_pid=$!
poll 30 grep -q grabbed "$home/grab.log" || fail "the key grab helper did not grab"
record super+shift+p "Shift+Super+P" &&
  grep -F "Hotkey recorded: Shift+Super+P " "$log" | tail -n1 | grep -qF "heldElsewhere: true" ||
  fail "the recorder did not see that another program holds Super+Shift+P"
ok
xdotool key Escape
closed
# The hotkey of step 8 still toggles: nothing replaced it.
toggles ctrl+alt+u "us, after the refusal"
[ "$(pref show_hide_hotkey)" = '{"usageCode":458776,"modifiers":["alt","control"]}' ] ||
  fail "a combination another program holds was stored: $(pref show_hide_hotkey)"

finish
