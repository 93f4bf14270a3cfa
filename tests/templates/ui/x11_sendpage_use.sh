#!/usr/bin/env bash
# The send page in the running application on a private X server (started by
# run-with-xvfb), used with the keyboard as a new user uses it. Three prompts: two with the
# same words and fields, and one whose drop-down option is edited. After Reset, after moving
# to the prompt with the same text and after Edit -> change an option -> Save, typing into
# every text field still reaches the field: the prompt copied with Control+Shift+C and read
# back with xclip holds what was typed. From the last field, Tab reaches Copy, each service
# tile and More; Enter on a tile sends (the recording xdg-open gets the address); when
# xdg-open fails (it exits 3 when no browser is found) the page says "Unable to open
# ChatGPT". Escape goes back to the home page.
# Usage: x11_sendpage_use.sh LANTERNWISE SCREEN_GRAB [SCREENSHOT_DIR]
set -u
runner=$1
grab=$2
shots=${3:-}
. "$(dirname "$0")/x11_sendpage_common.sh"

same="Write about [Topic] for [Reader] in a [Tone|dropdown:calm|bold] tone."
cat >"$home/prompts.json" <<EOF
[{"id": "same_a", "title": "Same A", "prompt": "$same"},
 {"id": "same_b", "title": "Same B", "prompt": "$same"},
 {"id": "edit_me", "title": "Edit Me", "prompt": "Plan [Goal] in a [Length|dropdown:short|long] form."}]
EOF
seed_prompts 3
python3 - "$prefs" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
data["theme_mode"] = "light"
data["ai_engines"] = ["ChatGPT", "Claude"]
json.dump(data, open(sys.argv[1], "w"))
PY

copies=0
# fill_and_copy STEP TABS VALUE... EXPECTED: a click on the page's background gives the
# keys to the page; TABS presses reach the first field; each value replaces a text field's
# content, Tab goes to the next one; the copied prompt must be EXPECTED.
fill_and_copy() {
  local step=$1 tabs=$2
  shift 2
  local values=("$@")
  local expected=${values[-1]}
  unset 'values[-1]'
  click $((ww / 2)) $((wh - 200))
  for _ in $(seq 1 "$tabs"); do xdotool key Tab; done
  local first=1 value
  for value in "${values[@]}"; do
    [ $first -eq 1 ] || xdotool key Tab
    first=0
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 12 "$value"
  done
  xdotool key --clearmodifiers ctrl+shift+c
  copies=$((copies + 1))
  wait_log "Toast: Copied to clipboard" $copies || fail "$step: no \"Copied to clipboard\""
  sleep 0.3
  shot "use-$step"
  printf '%s' "$expected" >"$home/expected.txt"
  check_clipboard "$home/expected.txt" "$step"
}

start_app || exit 1
shot use-home
click 388 170
wait_log "Prompt shown: same_a" || { fail "the first card did not open the send page"; exit 1; }
sleep 1
# The first prompt: Tab passes Next and Close (Previous is disabled).
fill_and_copy opened 3 cats kids "Write about cats for kids in a calm tone."

# Reset: Tab from the last text field passes the drop-down to Reset; Space presses it.
xdotool key Tab Tab space
wait_log "Toast: Prompt inputs reset" || fail "Reset was not pressed"
sleep 0.5
shot use-reset
fill_and_copy reset 3 dogs vets "Write about dogs for vets in a calm tone."

# The keyboard-only pass: drop-down, Reset, Edit, Delete, then the bar: Copy, ChatGPT,
# Claude, More.
xdotool key Tab Tab Tab Tab Tab
xdotool key Return
copies=$((copies + 1))
wait_log "Toast: Copied to clipboard" $copies || fail "Tab did not reach Copy"
: >"$opened"
xdotool key Tab Return
for _ in $(seq 1 30); do [ -s "$opened" ] && break; sleep 0.1; done
grep -q '^https://chatgpt.com/?q=Write+about+dogs+for+vets' "$opened" ||
  fail "Enter on the ChatGPT tile opened: $(cat "$opened")"
# The browser is missing: xdg-open exits 3, and the page says so.
echo 3 >"$home/xdg-open-status"
xdotool key Return
wait_log "Error toast: Unable to open ChatGPT" || fail "a failed xdg-open showed no \"Unable to open ChatGPT\""
sleep 0.3
shot use-unable-to-open
rm -f "$home/xdg-open-status"
xdotool key Tab Tab Return
wait_log "Service chooser opened" || fail "Tab did not reach More past the Claude tile"
sleep 0.6
shot use-chooser
xdotool key Escape
sleep 0.6

# The next prompt has the same text: its controls are those of the page already.
xdotool key --clearmodifiers alt+Right
wait_log "Prompt shown: same_b" || { fail "Alt+Right did not move to same_b"; exit 1; }
sleep 1.2
# Previous, Next and Close come first now.
fill_and_copy same-text 4 owls kids "Write about owls for kids in a calm tone."

# Edit -> change an option -> Save: the same layout comes back with working controls.
xdotool key --clearmodifiers alt+Right
wait_log "Prompt shown: edit_me" || { fail "Alt+Right did not move to edit_me"; exit 1; }
sleep 1.2
fill_and_copy before-edit 3 "a trip" "Plan a trip in a short form."
xdotool key Tab Tab Tab space
sleep 1.2
shot use-editor
click $((ww / 2)) 140
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 12 "Plan [Goal] in a [Length|dropdown:short|longer] form."
xdotool key --clearmodifiers ctrl+s
wait_log "Prompt shown: edit_me" 2 || fail "the saved prompt did not come back to the send page"
sleep 1.2
fill_and_copy after-edit 3 "a walk" "Plan a walk in a short form."

# Escape goes back to the home page, from a text field too.
xdotool key Escape
wait_log "Send page closed: edit_me" || fail "Escape did not close the send page"
sleep 0.6
shot use-back-home
stop_app

finish_checks
