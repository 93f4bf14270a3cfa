#!/usr/bin/env bash
# The show/hide hotkey of the running application on a private X server (started by
# run-with-xvfb) under the keyboard layouts its users have, switched while it runs:
#   1. setxkbmap de: Ctrl+Alt+Y (the key marked Y, Z's place on a US keyboard) records as
#      "Ctrl+Alt+Y", is stored as that physical key, and toggles the window; the key
#      marked Z (Y's place on a US keyboard) does not;
#   2. setxkbmap ru: Ctrl+Alt+Г records (the letter is not ignored), is stored as the key
#      it sits on, and toggles the window;
#   3. a combination another program holds reaches the recorder (it has the whole
#      keyboard while it records), which shows it and refuses it: OK stores nothing.
# Row positions are those of a 480 × 1000 window (LW_XVFB_SCREEN=1280x1000).
# Usage: x11_hotkey_layouts.sh LANTERNWISE GRAB_HELPER
runner=$1
helper=$2
name=hotkey-layouts
click_pause=0.6
. "$(dirname "$0")/../../support/x11-app.sh"
command -v setxkbmap >/dev/null 2>&1 || { echo "setxkbmap is not installed; skipping"; exit 77; }
grab_pid=""
trap 'cleanup; [ -n "$grab_pid" ] && kill -9 "$grab_pid" 2>/dev/null' EXIT

count() { grep -cF -- "$1" "$log"; }
shown() { [ -n "$(window)" ]; }
wait_shown() { # wait_shown yes|no: within 3 s
  for _ in $(seq 1 30); do
    if shown; then [ "$1" = yes ] && return 0; else [ "$1" = no ] && return 0; fi
    sleep 0.1
  done
  return 1
}
wait_pref() { # wait_pref KEY VALUE: the stored value within 3 s
  for _ in $(seq 1 30); do [ "$(pref "$1")" = "$2" ] && return 0; sleep 0.1; done
  return 1
}
to_list_end() {
  at $((ww / 2)) 400
  for _ in $(seq 1 40); do xdotool click 5; done
  sleep 1.5
}
# record KEYS LABEL: opens the recorder from the hotkey row, presses KEYS and waits for
# the recorder to log LABEL; the recorder stays open.
record() {
  to_list_end
  local before; before=$(count "Hotkey recorded: $2 ")
  click 120 "${LW_HOTKEY_Y:-587}"
  sleep 1
  xdotool key "$1"
  answered "Hotkey recorded: $2 " "$before" || { fail "$1 did not record as $2"; return 1; }
}
ok() { click $((ww / 2 + ${LW_RECORDER_OK_DX:-152})) $((wh / 2 + ${LW_RECORDER_OK_DY:-87})); sleep 0.5; }
# toggles KEYS: KEYS hides the shown window and shows it again.
toggles() {
  xdotool key "$1"
  wait_shown no || { fail "$1 did not hide the window ($2)"; return 1; }
  sleep 0.8
  xdotool key "$1"
  wait_shown yes || fail "$1 did not show the window again ($2)"
  sleep 1
}

start_app || exit 1
stop_app
set_pref slide_animation false
start_app || exit 1
cell=$(( (ww - 48) / 4 ))
click $((2 * cell + 48 + cell / 2)) $((wh - 28))
wait_log "Tab: HomeTab.settings" || fail "the settings tab did not open"

# 1. German layout, switched to while the application runs.
setxkbmap de
sleep 0.5
record ctrl+alt+y "Ctrl+Alt+Y"
ok
# Y sits where a US keyboard has Z: usage 0x1D.
wait_pref show_hide_hotkey '{"usageCode":458781,"modifiers":["alt","control"]}' ||
  fail "Ctrl+Alt+Y under de stored $(pref show_hide_hotkey)"
xdotool key ctrl+alt+z
sleep 1
shown || fail "Ctrl+Alt+Z (Y's place on a US keyboard) toggled the window"
toggles ctrl+alt+y "de"

# 2. Russian layout: a Cyrillic letter records; Г sits where a US keyboard has U (0x18).
setxkbmap ru
sleep 0.5
record ctrl+alt+Cyrillic_ghe "Ctrl+Alt+Г"
ok
wait_pref show_hide_hotkey '{"usageCode":458776,"modifiers":["alt","control"]}' ||
  fail "Ctrl+Alt+Г under ru stored $(pref show_hide_hotkey)"
toggles ctrl+alt+Cyrillic_ghe "ru"

# 3. Another program holds Super+Shift+P: the recorder sees it and refuses it.
setxkbmap us
sleep 0.5
"$helper" grab-key >"$home/grab.log" 2>&1 &
grab_pid=$!
for _ in $(seq 1 50); do grep -q grabbed "$home/grab.log" && break; sleep 0.1; done
grep -q grabbed "$home/grab.log" || fail "the key grab helper did not grab"
record super+shift+p "Shift+Super+P" &&
  grep -F "Hotkey recorded: Shift+Super+P " "$log" | tail -n1 | grep -qF "heldElsewhere: true" ||
  fail "the recorder did not see that another program holds Super+Shift+P"
ok
xdotool key Escape
sleep 1
[ "$(pref show_hide_hotkey)" = '{"usageCode":458776,"modifiers":["alt","control"]}' ] ||
  fail "a combination another program holds was stored: $(pref show_hide_hotkey)"
shown || fail "the window went while the recorder refused a held combination"

finish
