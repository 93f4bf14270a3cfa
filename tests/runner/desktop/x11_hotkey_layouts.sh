#!/usr/bin/env bash
# The show/hide hotkey of the running application on a private X server (started by
# run-with-xvfb) under the keyboard layouts its users have, switched while it runs:
#   1. setxkbmap de: Ctrl+Alt+Y (the key marked Y, Z's place on a US keyboard) records as
#      "Ctrl+Alt+Y", is stored as that physical key, and toggles the window; the key
#      marked Z (Y's place on a US keyboard) does not;
#   2. setxkbmap ru: Ctrl+Alt+Г records (the letter is not ignored), is stored as the key
#      it sits on, and toggles the window;
#   3. a combination another program holds reaches the recorder (it has the whole
#      keyboard while it records), which shows it and refuses it: OK stores nothing, and
#      after Escape the hotkey of step 2 still toggles the window.
# Each step waits for what it checks with a generous deadline; a key reaches the page only
# once the recorder has let the keyboard go.
# Row positions are those of a 480 × 1000 window (LW_XVFB_SCREEN=1280x1000), as in
# tests/app/settings/x11_settings_use.sh.
# Usage: x11_hotkey_layouts.sh LANTERNWISE GRAB_HELPER
runner=$1
helper=$2
name=hotkey-layouts
click_pause=0.6
# The screen file is where the test sees the list come to rest.
[ -n "${LW_FBDIR:-}" ] || { echo "run through run-with-xvfb"; exit 1; }
. "$(dirname "$0")/../../support/x11-app.sh"
command -v setxkbmap >/dev/null 2>&1 || { echo "setxkbmap is not installed; skipping"; exit 77; }
grab_pid=""
trap 'cleanup; [ -n "$grab_pid" ] && kill -9 "$grab_pid" 2>/dev/null' EXIT

count() { grep -cF -- "$1" "$log"; }
# poll SECONDS COMMAND...: true once COMMAND succeeds (a loaded machine is slow, not wrong).
poll() {
  local tries=$(( $1 * 10 )); shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
shown() { [ -n "$(window)" ]; }
hidden() { ! shown; }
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

start_app || exit 1
stop_app
set_pref slide_animation false
start_app || exit 1
cell=$(( (ww - 48) / 4 ))
click $((2 * cell + 48 + cell / 2)) $((wh - 28))
wait_log "Tab: HomeTab.settings" 300 || fail "the settings tab did not open"

# 1. German layout, switched to while the application runs (the X server tells the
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

# 2. Russian layout: a Cyrillic letter records; Г sits where a US keyboard has U (0x18).
setxkbmap ru
record ctrl+alt+Cyrillic_ghe "Ctrl+Alt+Г"
ok
closed
poll 30 pref_is show_hide_hotkey '{"usageCode":458776,"modifiers":["alt","control"]}' ||
  fail "Ctrl+Alt+Г under ru stored $(pref show_hide_hotkey)"
toggles ctrl+alt+Cyrillic_ghe "ru"

# 3. Another program holds Super+Shift+P: the recorder sees it and refuses it; OK stays
#    disabled, and Escape closes the recorder with the hotkey of step 2 still in effect.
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
# The hotkey of step 2 still toggles: nothing replaced it.
toggles ctrl+alt+u "us, after the refusal"
[ "$(pref show_hide_hotkey)" = '{"usageCode":458776,"modifiers":["alt","control"]}' ] ||
  fail "a combination another program holds was stored: $(pref show_hide_hotkey)"

finish
