#!/usr/bin/env bash
# The welcome page of a fresh profile in the running application on a private X server
# (started by run-with-xvfb), driven by the keyboard alone: Tab goes from the language
# picker over the close button to Next, which then shows its focus ring; Return presses
# it (the second slide, whose button reads "Get started"), keypad Enter finishes the
# page and the home page shows (it offers the sample library).
# Usage: x11_welcome_keys.sh LANTERNWISE
runner=$1
name=welcomekeys
. "$(dirname "$0")/../../support/x11-app.sh"

start_app || exit 1
xdotool windowfocus --sync "$(window)" 2>/dev/null
# Off the window, so that no hover lights a control.
xdotool mousemove 0 0
sleep 0.3
# The strip just above Next (where its ring shows) and the button's label.
ring_strip() { region_pixels 40 $((wh - 90)) $((ww - 80)) 24 | md5sum; }
label_pixels() { pixels_where 'r > 200 and g > 200 and b > 200' $((ww / 2 - 120)) $((wh - 60)) 240 30; }

unfocused=$(ring_strip)
next_label=$(label_pixels)
shot 01-welcome
xdotool key Tab Tab; sleep 0.5
[ "$(ring_strip)" = "$unfocused" ] || fail "the strip above Next changed before Next had the focus"
xdotool key Tab; sleep 0.5
shot 02-next-focused
[ "$(ring_strip)" != "$unfocused" ] || fail "the focused Next shows no ring"

# Return: the second slide. The slide moves for 700 ms; a loaded machine takes longer.
xdotool key Return
for _ in $(seq 1 15); do
  get_started_label=$(label_pixels)
  [ "$get_started_label" -gt $((next_label * 3 / 2)) ] && break
  sleep 0.2
done
shot 03-second-slide
[ "$get_started_label" -gt $((next_label * 3 / 2)) ] ||
  fail "Return on Next did not bring the second slide (label pixels $next_label -> $get_started_label)"
grep -qF "Offering the sample library" "$log" && fail "one Return walked past the second slide"

# Keypad Enter: "Get started" closes the page; the home page shows.
xdotool key KP_Enter
wait_log "[HomePage] Offering the sample library" 100 || fail "keypad Enter on \"Get started\" did not reach the home page"
sleep 1
shot 04-home
finish
