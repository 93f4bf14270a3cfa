#!/usr/bin/env bash
# The first run in the running application on a private X server (started by
# run-with-xvfb), driven as a user drives it: a fresh start shows the welcome page; going
# through it opens the sample library, whose select-all toggle clears the selection;
# three categories picked and added land in the library file (linked, without texts of
# their own) and on the home page; a second start offers nothing.
# Usage: x11_samples.sh LANTERNWISE
set -u
runner=$1
for tool in xdotool sqlite3 python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipping"; exit 77; }
done

home=$(mktemp -d "${TMPDIR:-/tmp}/lw-x11-samples.XXXXXX")
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  [ -n "${LW_KEEP_HOME:-}" ] || rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime XDG_STATE_HOME=$home/state
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
db=$XDG_DATA_HOME/LanternWise/lantern_wise.db
log=$home/app.log
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
q() { sqlite3 "$db" "$1"; }

window() { xdotool search --onlyvisible --name '^LanternWise$' 2>/dev/null | head -n1; }
wait_visible() {
  for _ in $(seq 1 100); do [ -n "$(window)" ] && return 0; sleep 0.1; done
  return 1
}
# wait_log TEXT [TENTHS]: the text appears in the log within 3 s (or the given time).
wait_log() {
  for _ in $(seq 1 "${2:-30}"); do grep -qF -- "$1" "$log" && return 0; sleep 0.1; done
  return 1
}
start_app() {
  : >"$log"
  "$runner" -v >>"$log" 2>&1 &
  app_pid=$!
  wait_visible || { fail "the window did not appear"; return 1; }
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$(window)")"
  wx=$X; wy=$Y; ww=$WIDTH; wh=$HEIGHT
}
stop_app() {
  kill -TERM "$app_pid" 2>/dev/null
  for _ in $(seq 1 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$app_pid" 2>/dev/null
  app_pid=""
}
at() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)); }
click() { at "$1" "$2"; xdotool click 1; sleep 0.5; }
shot() { # with LW_SHOTS=<dir> and an Xvfb started with -fbdir LW_FBDIR: one PNG per step
  [ -n "${LW_SHOTS:-}" ] && [ -n "${LW_FBDIR:-}" ] && \
    "$(dirname "$0")/../../scripts/xwd-to-png" "$LW_FBDIR/Xvfb_screen0" "$LW_SHOTS/$1.png" "$wx" "$wy" "$ww" "$wh"
  return 0
}
# The ids of the last "Selected samples:" line (none when nothing is selected).
selection() { grep -F "Selected samples:" "$log" | tail -n1 | sed 's/.*Selected samples: *//'; }
selected_count() { selection | wc -w; }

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
click $((ww / 2)) "$fab_y"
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

exit_code=0
[ $failures -eq 0 ] || exit_code=1
stop_app
echo "$failures failure(s)"
exit $exit_code
