#!/usr/bin/env bash
# A JSON file dragged from another application onto the unpinned window, on a private X
# server (started by run-with-xvfb) under a window manager (openbox), as on a desktop: the
# press in the other application's window gives that window the focus, and the window
# stays all the same because the drag enters it within the grace; the drop asks, and
# "OK" imports the file's prompts with a toast. Then the control: a press on the other
# window that carries nothing onto this one hides it.
# Every step waits for what it needs (the library file, the windows, the focus, the
# dialog standing still) with a deadline of many seconds, so a loaded machine only makes
# it slower; only the hold over the window is timed, and as a least time (the grace it
# outlasts is one too).
# Usage: x11_library_drop.sh LANTERNWISE DRAG_SOURCE
runner=$1
drag_source=$2
name=library-drop
. "$(dirname "$0")/../support/x11-app.sh"
command -v openbox >/dev/null 2>&1 || { echo "openbox is not installed; skipping"; exit 77; }

wm_pid="" source_pid=""
trap 'kill -9 $source_pid $wm_pid 2>/dev/null; cleanup' EXIT

# Deadlines, in tenths of a second: generous, as a busy machine delays every answer.
long=200
poll() { # poll TENTHS COMMAND...: true once COMMAND succeeds
  local tries=$1; shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
shown() { [ -n "$(window)" ]; }
hidden() { ! shown; }
focus_in_window() { local w; w=$(window); [ -n "$w" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ]; }
source_window() { xdotool search --onlyvisible --name '^Drag source$' 2>/dev/null | head -n1; }
source_says() { grep -qF -- "$1" "$home/source.log"; }
source_placed() { # source_placed X Y W H: the other window stands there (its frame aside)
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$(source_window)" 2>/dev/null) || return 1
  eval "$geometry"
  [ "$WIDTH" = "$3" ] && [ "$HEIGHT" = "$4" ] && [ $((X - $1)) -ge 0 ] && [ $((X - $1)) -le 40 ] &&
    [ $((Y - $2)) -ge 0 ] && [ $((Y - $2)) -le 40 ]
}
pinned() { [ "$(pref keep_on_top)" = "True" ]; }
imported() { [ "$(q "SELECT group_concat(title, ',') FROM (SELECT title FROM prompt_entries_local WHERE deleted_at IS NULL ORDER BY title)")" = "Dropped first,Dropped second" ]; }

openbox --sm-disable >"$home/openbox.log" 2>&1 &
wm_pid=$!
poll $long eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' || {
  echo "openbox did not start"; cat "$home/openbox.log"; exit 1; }

# The file to drop: two prompts in one category.
cat >"$home/dropped.json" <<'JSON'
{
  "type": "lantern_wise_data",
  "version": 1,
  "exportedAt": "2024-06-30T12:00:00.000Z",
  "categories": [
    { "id": "c-dropped", "originId": "c-dropped", "name": "Dropped", "color": 2201331, "icon": 983401, "whenDeleted": null }
  ],
  "prompts": [
    { "id": "p-d1", "originId": "p-d1", "title": "Dropped first", "prompt": "From the dropped file.", "categoryId": "c-dropped",
      "timestamp": "2024-06-01T08:00:00.000Z", "whenDeleted": null },
    { "id": "p-d2", "originId": "p-d2", "title": "Dropped second", "prompt": "Also from the dropped file.", "categoryId": "c-dropped",
      "timestamp": "2024-06-01T08:00:00.000Z", "whenDeleted": null }
  ]
}
JSON

# A fresh start makes the library file; one prompt of this device's user is added, so
# the next start shows the home page (the import replaces it). The other application's
# window is mapped before that start: a window mapped later would take the focus at once.
start_app || exit 1
stop_app
device=$(cat "$XDG_DATA_HOME/LanternWise/device_id")
t=2024-05-01T08:00:00.000Z
q "INSERT INTO prompt_categories_local (id, user_id, origin_id, name, color, icon, created_at, updated_at, deleted_at, sort_order, last_modified_by)
   VALUES ('c-old', '$device', 'c-old', 'Old', 2201331, 983401, '$t', '$t', NULL, 0, '$device');
   INSERT INTO prompt_entries_local (id, user_id, origin_id, title, prompt, category_id, created_at, updated_at, deleted_at, sort_order, last_modified_by)
   VALUES ('p-old', '$device', 'p-old', 'Old prompt', 'Before the drop.', 'c-old', '$t', '$t', NULL, 0, '$device');" || fail "seeding failed"
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
"$drag_source" "$home/dropped.json" 0 0 10 10 >"$home/source.log" 2>&1 &
source_pid=$!
poll $long source_says shown || fail "the drag source did not show"
start_app || exit 1
# The window docks at one edge; the other application stands in the middle of the rest.
if [ "$wx" -gt $((screen_w / 2)) ]; then sx=$((wx / 2)); else sx=$(( (wx + ww + screen_w) / 2 )); fi
sy=$((screen_h / 2))
xdotool windowmove "$(source_window)" $((sx - 150)) $((sy - 100)) windowsize "$(source_window)" 300 200
poll $long source_placed $((sx - 150)) $((sy - 100)) 300 200 || fail "the drag source did not move into place"
xdotool windowactivate --sync "$(window)" 2>/dev/null
poll $long focus_in_window || fail "the window does not have the keyboard focus before the drag"
pinned && fail "the window is pinned"

# 1. The drag: pressed in the other window (which takes the focus), moved onto the middle
# of this window in steps, held there beyond the grace, dropped.
tx=$((wx + ww / 2)) ty=$((wy + wh / 2))
# One xdotool command, as a hand moves: a busy machine would otherwise spend the grace
# on starting the commands.
shot drop-0-before
moves=()
for i in $(seq 1 10); do
  moves+=(sleep 0.02 mousemove $((sx + (tx - sx) * i / 10)) $((sy + (ty - sy) * i / 10)))
done
xdotool mousemove --sync "$sx" "$sy" mousedown 1 "${moves[@]}"
poll $long source_says "drag started" || fail "the press did not start a drag"
poll $long eval '! focus_in_window' || fail "the drag source did not take the focus (no focus loss to survive)"
wait_log "Drag entered the window: it stays" $long || fail "the drag's entering was not reported"
# Held over the window for at least twice the grace, moving a little as a hand does.
for i in $(seq 1 8); do xdotool mousemove $((tx + i * 3)) $((ty + i * 2)); sleep 0.1; done
shown || fail "the window hid while the file was dragged over it"
grep -qF "Drag over the window: auto-hide suppressed" "$log" || fail "the drop target did not hold the window"
shot drop-1-hover
xdotool mouseup 1
poll $long source_says "drag ended: copy" || fail "the drop was not accepted ($(tail -n1 "$home/source.log"))"

# 2. The question, then "OK": the file's prompts replace the library, with a toast. OK is
# the dialog's filled button: the longest run of strongly coloured pixels in a row of the
# window's lower middle (Cancel is coloured text, the veil dims everything else). The
# question comes once the file has been read, and opens with a short animation: the
# button counts once it stands at the same place in two looks a moment apart, and is
# clicked once (a second click could land on the page below).
ok_button() {
  region_pixels 0 $((wh / 2)) "$ww" $((wh / 4)) | python3 -c '
import sys
w = int(sys.argv[1])
best, run = (0, 0, 0), 0
for n, line in enumerate(sys.stdin):
    r, g, b = map(int, line.split())
    x, y = n % w, n // w
    run = run + 1 if x > 0 and max(r, g, b) - min(r, g, b) > 80 else int(max(r, g, b) - min(r, g, b) > 80)
    if run > best[0]:
        best = (run, x - run // 2, y)
if best[0] >= 30: print(best[1], best[2])' "$ww"
}
ok="" last_ok=""
for _ in $(seq 1 60); do
  ok=$(ok_button)
  [ -n "$ok" ] && [ "$ok" = "$last_ok" ] && break
  last_ok=$ok ok=""
  sleep 0.3
done
shown || fail "the window hid after the drop"
pinned && fail "the drop pinned the window"
shot drop-2-confirm
if [ -n "$ok" ]; then
  read -r okx oky <<<"$ok"
  click "$okx" $((wh / 2 + oky + 4))
else
  fail "no OK button in the question"
fi
poll $long imported || fail "the library after the drop holds: $(q "SELECT group_concat(title, ',') FROM prompt_entries_local WHERE deleted_at IS NULL")"
wait_log "Toast: Imported 2 prompts and 1 category" $long || fail "no toast for the imported file"
shot drop-3-imported
shown || fail "the window hid after the import"

# 3. The control: a press and release on the other window carries nothing here, so the
# focus it takes hides the window after the grace.
xdotool mousemove --sync "$sx" "$sy" click 1
poll $long hidden || fail "a press on another window that brought no drag did not hide the window"

finish
