#!/usr/bin/env bash
# The settings tab of the running application on a private X server (started by
# run-with-xvfb), used as a new user uses it:
#   1. samples added from the "Sample Prompts" row land on the prompts tab;
#   2. a switch far down the list changes only itself: the list stays where it was;
#   3. the About row sits fully above the bottom bar, a click on its lower part opens
#      About, and the list is where it was when About closes;
#   4. the hotkey recorder refuses a bare "a" (OK stays disabled, nothing is stored);
#   5. Control+V in the accent dialog's code field applies the pasted colour, a click on its
#      colour wheel is stored and applied, and the keys come back to the row after Escape;
#   6. the language dialog scrolls with the mouse wheel down to its last entry;
#   7. "a" typed in another X client reaches that client and does not toggle the window,
#      after the recorder and when a bare "a" is found in the preference file.
# Row positions are those of a 480 × 1000 window (LW_XVFB_SCREEN=1280x1000).
# Usage: x11_settings_use.sh LANTERNWISE
runner=$1
name=settings-use
click_pause=0.6
. "$(dirname "$0")/../../support/x11-app.sh"
for tool in xev xclip; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipping"; exit 77; }
done
other_pid=""
trap 'cleanup; [ -n "$other_pid" ] && kill -9 "$other_pid" 2>/dev/null' EXIT

wait_pref() { # wait_pref KEY VALUE: the stored value within 3 s
  for _ in $(seq 1 30); do [ "$(pref "$1")" = "$2" ] && return 0; sleep 0.1; done
  return 1
}
# count TEXT: how many log lines hold TEXT.
count() { grep -cF -- "$1" "$log"; }
# crop NAME X Y W H: a PNG of that part of the window (compared byte for byte).
# The pointer rests on the top bar first, so that no row shows a hover. The part compared
# is the list beside its switches, down to the rows above About.
crop() {
  at $((ww / 2)) 20
  sleep 0.5
  "$support_dir/../../scripts/xwd-to-png" "$LW_FBDIR/Xvfb_screen0" "$home/$1.png" $((wx + $2)) $((wy + $3)) "$4" "$5"
}
# same A B: the two crops show the same (a moved list changes thousands of pixels; the
# renderer's dithering changes a few by a unit or two).
same() {
  python3 - "$home/$1.png" "$home/$2.png" <<'PY'
import struct, sys, zlib
def pixels(path):
    data, body, pos = open(path, 'rb').read(), b'', 8
    while pos < len(data):
        size, kind = struct.unpack('>I4s', data[pos:pos + 8])
        if kind == b'IHDR':
            width = struct.unpack('>I', data[pos + 8:pos + 12])[0]
        if kind == b'IDAT':
            body += data[pos + 8:pos + 8 + size]
        pos += 12 + size
    raw, stride = zlib.decompress(body), 1 + 3 * width
    return [raw[r * stride + 1:(r + 1) * stride] for r in range(len(raw) // stride)]
a, b = pixels(sys.argv[1]), pixels(sys.argv[2])
differ = len(a) != len(b) or sum(1 for ra, rb in zip(a, b) for i in range(0, len(ra), 3)
                                 if max(abs(ra[i + k] - rb[i + k]) for k in range(3)) > 24)
sys.exit(0 if differ is not True and differ < 50 else 1)
PY
}
# The list scrolled to its end by the wheel (more steps than it needs), at rest.
to_list_end() {
  at $((ww / 2)) 400
  for _ in $(seq 1 40); do xdotool click 5; done
  sleep 1.5
}
shown() { [ -n "$(window)" ]; }

# A fresh start creates the profile (its first run shows the welcome page); the second
# start opens on the home page.
start_app || exit 1
stop_app
set_pref theme_mode '"light"'
set_pref slide_animation true
start_app || exit 1
cell=$(( (ww - 48) / 4 ))
bar_y=$((wh - 28))
settings_tab() { click $((2 * cell + 48 + cell / 2)) "$bar_y"; }
settings_tab
wait_log "Tab: HomeTab.settings" || fail "the settings tab did not open"
shot 01-settings

# 1. "Sample Prompts" → the sample library → "Add": back on the prompts tab.
before=$(count "Tab: HomeTab.prompts")
click 120 "${LW_SAMPLES_Y:-420}"
wait_log "Sample library opened" 50 || fail "the sample library did not open from the settings"
sleep 1
shot 02-sample-library
# The first categories come selected.
click $((ww / 2)) $((wh - 44))
wait_log "Samples added:" 100 || fail "adding the samples did not finish"
for _ in $(seq 1 30); do [ "$(count "Tab: HomeTab.prompts")" -gt "$before" ] && break; sleep 0.1; done
[ "$(count "Tab: HomeTab.prompts")" -gt "$before" ] || fail "the samples added from the settings did not land on the prompts tab"
grep -F "TypeError" "$log" && fail "a script error after adding the samples"
sleep 1
shot 03-back-on-prompts

# 2. A switch far down: "Animate sliding in/out" changes; the rest of the list stays put.
settings_tab
to_list_end
shot 06-list-end
crop end-before 0 80 $((ww - 100)) $((wh - 300))
click $((ww - 55)) "${LW_SLIDE_Y:-286}"
wait_pref slide_animation False || fail "the slide switch stored '$(pref slide_animation)'"
sleep 1
shot 07-switch-toggled
crop end-after 0 80 $((ww - 100)) $((wh - 300))
same end-before end-after || fail "toggling a switch far down the list moved the list"

# 3. The About row: its lower part, just above the bottom bar, opens About; closing it
# finds the list where it was.
opened=$(count "Page opened: aboutPage")
click 120 $((wh - ${LW_ABOUT_FROM_BOTTOM:-110}))
for _ in $(seq 1 30); do [ "$(count "Page opened: aboutPage")" -gt "$opened" ] && break; sleep 0.1; done
[ "$(count "Page opened: aboutPage")" -gt "$opened" ] || fail "a click on the About row above the bottom bar did not open About"
sleep 1
shot 08-about
xdotool key Escape
sleep 1.5
shot 09-after-about
crop end-back 0 80 $((ww - 100)) $((wh - 300))
same end-after end-back || fail "the list lost its place while About was open"

# 4. The recorder: a bare "a" is shown, but OK does nothing; Cancel leaves the setting.
hotkey_before=$(pref show_hide_hotkey)
click 120 "${LW_HOTKEY_Y:-587}"
sleep 1
xdotool key a
sleep 0.5
shot 10-recorder-bare-a
click $((ww / 2 + ${LW_RECORDER_OK_DX:-152})) $((wh / 2 + ${LW_RECORDER_OK_DY:-87}))
sleep 0.5
shot 11-after-ok
xdotool key Escape
sleep 1
[ "$(pref show_hide_hotkey)" = "$hotkey_before" ] || fail "a bare \"a\" was stored: $(pref show_hide_hotkey)"

# 5. The accent colour dialog (from the top of the list): Control+V after typing in the
# code field applies the colour on the clipboard; a click on the wheel's ring (its hue
# 120° with the pasted red's full saturation and value: green) is stored at once, OK keeps
# it and the interface takes it on (the switches' tracks turn green); Escape gives the
# keys back to the row, whose Space opens the dialog again.
at $((ww / 2)) 400
for _ in $(seq 1 40); do xdotool click 4; done
sleep 1.5
# green_pixels: how many pixels of the first switch's track are clearly green.
green_pixels() { pixels_where 'g > r + 25 and g > b + 25' $((ww - 75)) 215 40 30; }
green_before=$(green_pixels)
click 120 "${LW_ACCENT_Y:-876}"
sleep 1
click 220 "${LW_ACCENT_CODE_Y:-719}"
xdotool key 1 2
printf '#FF0000' | xclip -selection clipboard
sleep 0.3
xdotool key ctrl+v
wait_pref primary_color 4294901760 || fail "Control+V in the code field did not apply the pasted colour ($(pref primary_color))"
shot 12-accent-pasted
# The "Custom" tab, then the ring at hue 120°: 100 px from the wheel's centre, which sits
# in the middle of the window 48 px below its middle.
click $((ww / 2 + 64)) "${LW_ACCENT_TABS_Y:-179}"
sleep 0.5
click $((ww / 2 - 50)) $((wh / 2 - 48 - 87))
sleep 0.5
shot 13-accent-wheel
is_green() { python3 -c 'import sys; c = int(sys.argv[1] or 0); r, g, b = c >> 16 & 255, c >> 8 & 255, c & 255; sys.exit(0 if g > 230 and r < 30 and b < 30 else 1)' "$1"; }
for _ in $(seq 1 30); do is_green "$(pref primary_color)" && break; sleep 0.1; done
is_green "$(pref primary_color)" || fail "a click on the wheel's ring did not store its colour ($(pref primary_color))"
picked=$(pref primary_color)
click $((ww / 2 + 105)) $((wh / 2 + ${LW_ACCENT_OK_DY:-336}))
sleep 1
shot 14-accent-ok
[ "$(pref primary_color)" = "$picked" ] || fail "OK did not keep the picked colour ($(pref primary_color))"
[ "$(green_pixels)" -gt $((green_before + 50)) ] || fail "the picked accent colour is not applied (green pixels $green_before → $(green_pixels))"
# The keyboard: Escape closes the dialog and the row has the keys again (Space opens it
# anew); Tab reaches OK (page switch, swatches, shades, code, copy, "Dynamic color",
# Cancel, OK) and Space on it closes the dialog, the colour kept.
dialog_shown() { [ "$(pixels_where 'r > 200 and g < 100 and b < 100' "${LW_RED_SWATCH_X:-126}" "${LW_RED_SWATCH_Y:-222}" 20 20)" -gt 300 ]; }
click 120 "${LW_ACCENT_Y:-876}"
sleep 1
dialog_shown || fail "the accent dialog did not open (or its red swatch is elsewhere)"
xdotool key Escape
sleep 1
dialog_shown && fail "Escape did not close the accent dialog"
xdotool key space
sleep 1
shot 15-accent-reopened-by-space
dialog_shown || fail "after Escape the settings row does not have the keys: Space did not open the dialog again"
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab space
sleep 1
shot 16-accent-ok-by-keys
dialog_shown && fail "Tab eight times and Space did not press OK"
[ "$(pref primary_color)" = "$picked" ] || fail "the dialog closed by its OK changed the colour ($(pref primary_color))"

# 6. The language dialog: the wheel scrolls it to its last entry, which a click chooses.
click 120 "${LW_LANGUAGE_Y:-754}"
sleep 1
shot 04-language-dialog
at $((ww / 2)) $((wh / 2))
for _ in $(seq 1 30); do xdotool click 5; done
sleep 1.5
shot 05-language-dialog-end
# The dialog is centred, at most 560 high, its footer (Cancel) below the list.
click $((ww / 2)) $((wh / 2 + ${LW_LAST_LANGUAGE_DY:-180}))
wait_pref locale zh-Hant || fail "the last language is not reachable with the wheel (locale '$(pref locale)')"
sleep 1
# 7. Another X client takes the keyboard; "a" typed there is its own.
stdbuf -oL xev -geometry 300x200+600+100 -event keyboard >"$home/xev.log" 2>&1 &
other_pid=$!
other_window() { xdotool search --onlyvisible --name '^Event Tester$' 2>/dev/null | head -n1; }
for _ in $(seq 1 50); do [ -n "$(other_window)" ] && break; sleep 0.1; done
# How many presses of "a" the other client has seen.
presses_of_a() { awk '/^KeyPress/ { p = 1 } /^KeyRelease/ { p = 0 } p && /keysym 0x61, a\)/ { n++ } END { print n + 0 }' "$home/xev.log"; }
typed_in_other_client() {
  local other; other=$(other_window)
  [ -n "$other" ] || { fail "the other X client has no window"; return; }
  xdotool windowfocus --sync "$other" 2>/dev/null
  sleep 1
  local was_shown=no; shown && was_shown=yes
  local pressed; pressed=$(presses_of_a)
  xdotool key a
  sleep 0.5
  xdotool key a
  sleep 1
  local now=no; shown && now=yes
  [ "$now" = "$was_shown" ] || fail "\"a\" typed in another client toggled the window ($1)"
  [ "$(presses_of_a)" -eq $((pressed + 2)) ] ||
    fail "\"a\" typed in another client did not reach it ($1)"
}
typed_in_other_client "after the recorder"

# A bare "a" in the preference file reads as the default: "a" stays the other client's,
# Super+Shift+P toggles the window.
stop_app
set_pref show_hide_hotkey '"{\"usageCode\":458756,\"modifiers\":[]}"'
start_app || exit 1
typed_in_other_client "stored bare a"
before_shown=no; shown && before_shown=yes
xdotool key super+shift+p
sleep 1.5
after_shown=no; shown && after_shown=yes
[ "$before_shown" != "$after_shown" ] || fail "the default hotkey does not toggle in place of a stored bare \"a\""

finish
