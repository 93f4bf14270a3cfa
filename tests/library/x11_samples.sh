#!/usr/bin/env bash
# The first run in the running application on a private X server (started by
# run-with-xvfb), driven as a user drives it: a fresh start shows the welcome page; going
# through it opens the sample library, whose select-all toggle clears the selection;
# Tab reaches the first tile, which Space and Return toggle; three categories picked
# and added by Tab and Return on "Add sample prompts" land in the library file (linked,
# without texts of their own) and on the home page; a second start offers nothing.
# Usage: x11_samples.sh LANTERNWISE
runner=$1
name=samples
. "$(dirname "$0")/../support/x11-app.sh"

# The ids of the last "Selected samples:" line (none when nothing is selected).
selection() { grep -F "Selected samples:" "$log" | tail -n1 | sed 's/.*Selected samples: *//'; }
selected_count() { selection | wc -w; }
# key_toggles KEY: the key changes the selection (a new "Selected samples:" line).
key_toggles() {
  local before; before=$(grep -cF "Selected samples:" "$log")
  xdotool key "$1"
  answered "Selected samples:" "$before"
}

# 1. A fresh start shows the welcome page; its main button walks through the slides
# and finishes; then the sample library opens, after the welcome page.
start_app || exit 1
shot 01-welcome
fab_y=$((wh - 44))
# Slides move in animations that take longer on a loaded machine: tap until the offer.
for _ in $(seq 1 20); do
  grep -qF "Offering the sample library" "$log" && break
  click $((ww / 2)) "$fab_y"
  sleep 1
done
wait_log "Offering the sample library" 100 || fail "no sample offer after the welcome page"
wait_log "Sample library opened" 100 || fail "the sample library did not open"
offer_line=$(grep -nF "Offering the sample library" "$log" | head -n1 | cut -d: -f1)
opened_line=$(grep -nF "Sample library opened" "$log" | head -n1 | cut -d: -f1)
[ -n "$offer_line" ] && [ -n "$opened_line" ] && [ "$offer_line" -lt "$opened_line" ] || fail "the library opened before the offer"
sleep 1
shot 02-sample-library

# 2. The select-all toggle: some selected -> all -> none.
toggle_x=$((ww - 76))
click "$toggle_x" 32
click "$toggle_x" 32
[ "$(selected_count)" = 0 ] || fail "the toggle left $(selection) selected"

# 2b. The keyboard: Tab goes over the select-all toggle and the close button to the first
# tile; Space and Return toggle it.
xdotool windowfocus --sync "$(window)" 2>/dev/null
xdotool mousemove 0 0
xdotool key Tab Tab Tab; sleep 0.3
key_toggles space || fail "Space on the first tile selected nothing"
[ "$(selected_count)" = 1 ] || fail "Space on the first tile: '$(selection)' selected"
first_tile=$(selection)
shot 02b-first-tile-focused
key_toggles Return || fail "Return on the first tile changed nothing"
[ "$(selected_count)" = 0 ] || fail "Return on the first tile left '$(selection)' selected"
key_toggles Return || fail "a second Return on the first tile changed nothing"
[ "$(selection)" = "$first_tile" ] || fail "Return toggled '$(selection)', not '$first_tile'"

# 3. Three tiles, picked from the top of the list down.
y=200
while [ "$(selected_count)" -lt 3 ] && [ $y -lt $((wh - 120)) ]; do
  before=$(selected_count)
  click $((ww / 2)) "$y"
  after=$(selected_count)
  # A second tap on the same tile takes it out again: tap it once more and move on.
  [ "$after" -lt "$before" ] && click $((ww / 2)) "$y"
  y=$((y + 60))
done
picked=$(selection)
[ "$(selected_count)" = 3 ] || fail "picked: '$picked'"
shot 03-three-picked
# Tab over the other eleven tiles (the list follows them) to "Add sample prompts";
# Return presses it. The clicks above left the keyboard on the first tile.
for _ in $(seq 1 11); do xdotool key Tab; sleep 0.1; done
sleep 0.5
shot 03b-last-tile-focused
xdotool key Tab; sleep 0.3
xdotool key Return
wait_log "Samples added: 3 categories" 100 || fail "adding the samples did not finish"
sleep 1
shot 04-home-with-samples

# 4. The file holds the three categories and their 18 prompts, linked and without texts.
for id in $picked; do
  [ "$(q "SELECT count(*) FROM prompt_categories_local WHERE origin_id = '$id' AND name = '' AND deleted_at IS NULL")" = 1 ] \
    || fail "category $id is not stored as a linked copy"
  [ "$(q "SELECT count(*) FROM prompt_entries_local p JOIN prompt_categories_local c ON c.id = p.category_id
          WHERE c.origin_id = '$id' AND p.origin_id LIKE '$id.%' AND p.title = ''")" = 6 ] || fail "the prompts of $id"
done
[ "$(q 'SELECT count(*) FROM prompt_entries_local')" = 18 ] || fail "$(q 'SELECT count(*) FROM prompt_entries_local') prompts stored"
# The home page lists them.
grep -F "[HomePage] Listed prompts: 18" "$log" >/dev/null || fail "the home page does not list the 18 prompts"
stop_app

# 5. A second start is no first run: no welcome page, no offer.
start_app || exit 1
sleep 1
grep -qF "Offering the sample library" "$log" && fail "a second start offered the samples"
grep -qF "Sample library opened" "$log" && fail "a second start opened the sample library"
wait_log "[HomePage] Listed prompts: 18" || fail "the second start does not list the 18 prompts"
shot 05-second-start

finish
