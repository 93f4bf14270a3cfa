#!/usr/bin/env bash
# The library in the running application on a private X server (started by
# run-with-xvfb), driven as a user drives it: a fresh start leaves the library file at
# schema version 3 with the four tables; with 50 prompts in 6 categories, typing a
# letter opens the search, a long press enters select mode, a dragged category is
# written only when reordering is saved, and a prompt trashed, restored and deleted
# permanently shows the matching rows in the file.
# Usage: x11_library.sh LANTERNWISE
set -u
runner=$1
for tool in xdotool sqlite3 python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipping"; exit 77; }
done

home=$(mktemp -d "${TMPDIR:-/tmp}/lw-x11-library.XXXXXX")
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
# wait_log TEXT: the text appears in the log within 3 s.
wait_log() {
  for _ in $(seq 1 30); do grep -qF -- "$1" "$log" && return 0; sleep 0.1; done
  return 1
}
count_log() { grep -cF -- "$1" "$log"; }
start_app() {
  : >"$log"
  "$runner" -v >>"$log" 2>&1 &
  app_pid=$!
  wait_visible || { fail "the window did not appear"; return 1; }
  # The window slides in; its place is read once it has arrived.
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
# Window-relative pointer actions.
at() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)); }
click() { at "$1" "$2"; xdotool click 1; sleep 0.4; }
long_press() { at "$1" "$2"; xdotool mousedown 1; sleep 1.2; xdotool mouseup 1; sleep 0.4; }
drag() { # drag X Y1 Y2: press, move in steps, release
  at "$1" "$2"; xdotool mousedown 1; sleep 0.2
  local y=$2 step=$(( ($3 - $2) / 8 ))
  for _ in $(seq 1 8); do y=$((y + step)); at "$1" "$y"; sleep 0.08; done
  at "$1" "$3"; sleep 0.2; xdotool mouseup 1; sleep 0.5
}
shot() { # with LW_SHOTS=<dir> and an Xvfb started with -fbdir LW_FBDIR: one PNG per step
  [ -n "${LW_SHOTS:-}" ] && [ -n "${LW_FBDIR:-}" ] && \
    "$(dirname "$0")/../../scripts/xwd-to-png" "$LW_FBDIR/Xvfb_screen0" "$LW_SHOTS/$1.png" "$wx" "$wy" "$ww" "$wh"
  return 0
}

# 1. A fresh start: the window appears once the lists have loaded, the file is at
# schema version 3 and holds the four tables.
start_app || exit 1
shot 01-first-start
[ "$(q 'PRAGMA user_version')" = 3 ] || fail "user_version is $(q 'PRAGMA user_version'), not 3"
tables=$(q "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'prompt%' ORDER BY name)")
[ "$tables" = "prompt_categories prompt_categories_local prompt_entries prompt_entries_local" ] || fail "tables: $tables"
stop_app

# 2. 50 prompts in 6 categories of this device's user.
device=$(cat "$XDG_DATA_HOME/LanternWise/device_id")
python3 - "$device" >"$home/seed.sql" <<'PY'
import sys
user = sys.argv[1]
names = ["Writing", "Coding", "Research", "Marketing", "Learning", "Personal"]
t = "2024-05-01T08:00:00.000Z"
print("BEGIN;")
for c, name in enumerate(names):
    print(f"INSERT INTO prompt_categories_local (id, user_id, origin_id, name, color, icon, created_at, updated_at, deleted_at, sort_order, last_modified_by) "
          f"VALUES ('c{c}', '{user}', 'c{c}', '{name}', {[16007990, 10233776, 2201331, 38536, 16761095, 7951688][c]}, {[983627, 984270, 983401, 983881, 984180, 983761][c]}, '{t}', '{t}', NULL, {c}, '{user}');")
for i in range(50):
    c = i % 6
    print(f"INSERT INTO prompt_entries_local (id, user_id, origin_id, title, prompt, category_id, created_at, updated_at, deleted_at, sort_order, last_modified_by) "
          f"VALUES ('p{i}', '{user}', 'p{i}', '{names[c]} prompt {i}', 'Write about topic {i} for {{{{audience:text}}}}.', 'c{c}', '{t}', '{t}', NULL, {i}, '{user}');")
print("COMMIT;")
PY
sqlite3 "$db" <"$home/seed.sql" || fail "seeding failed"
[ "$(q 'SELECT count(*) FROM prompt_entries_local')" = 50 ] || fail "seeded prompts"

start_app || exit 1
shot 02-prompts
# The bottom bar's items: four equal cells with a 48 px gap in the middle. While the bar
# is hidden (it hides on scroll), the strip in its place brings it back; a click in the
# middle of the bottom edge hits the strip, or the bar's free gap.
cell=$(( (ww - 48) / 4 ))
bar_y=$((wh - 28))
tab() { click $((ww / 2)) $((wh - 8)); sleep 0.5; click "$1" "$bar_y"; }

# 3. Typing a letter opens the search; Escape closes it.
# The window took the keyboard focus when it was shown.
xdotool type --delay 80 "w"
wait_log "[HomePage] Search opened" || fail "typing a letter did not open the search"
shot 03-search
xdotool key Escape
wait_log "[HomePage] Search closed" || fail "Escape did not close the search"

# 4. A long press on the first card enters select mode; Escape leaves it.
long_press 200 84
wait_log "List mode: HomeTabMode.select" || fail "a long press did not enter select mode"
shot 04-select
xdotool key Escape
wait_log "List mode: HomeTabMode.view" || fail "Escape did not leave select mode"
sleep 0.5
shot 04b-after-select

# 5. Reorder on the categories tab: dragging the first category below the third writes
# nothing; saving writes the new order.
before=$(q "SELECT group_concat(id, ' ') FROM (SELECT id FROM prompt_categories_local ORDER BY sort_order)")
tab $((cell + cell / 2))
wait_log "Tab: HomeTab.categories" || fail "the categories tab did not open"
click $((ww - 50)) 28
wait_log "List mode: HomeTabMode.reorder" || fail "the reorder button did not enter reorder mode"
drag $((ww - 36)) 88 $((88 + 2 * 64))
wait_log "HomeTabMode.reorderDrag" >/dev/null || true
shot 05-reorder-dragged
during=$(q "SELECT group_concat(id, ' ') FROM (SELECT id FROM prompt_categories_local ORDER BY sort_order)")
[ "$during" = "$before" ] || fail "the drag was written before saving: $during"
click $((ww - 50)) 28
sleep 0.6
after=$(q "SELECT group_concat(id, ' ') FROM (SELECT id FROM prompt_categories_local ORDER BY sort_order)")
[ "$after" != "$before" ] || fail "saving the reorder wrote nothing ($after)"
echo "category order: $before -> $after"

# 6. A prompt trashed, restored and deleted permanently.
tab $((cell / 2))
wait_log "Tab: HomeTab.prompts" || fail "the prompts tab did not open"
first=$(q "SELECT p.id FROM prompt_entries_local p JOIN prompt_categories_local c ON c.id = p.category_id ORDER BY c.sort_order, p.sort_order LIMIT 1")
deleted() { q "SELECT coalesce(deleted_at, 'live') FROM prompt_entries_local WHERE id = '$first'"; }
trash_first() {
  long_press 200 84
  shot "06-select-$1"
  click $((ww - 4 - 48 - 24)) 28   # select mode: the delete button
  [ "$(deleted)" != live ] || fail "$first not trashed"
  click $((ww - 48)) $((wh - 38))  # the toast's open-trash action
  sleep 0.5
}
trash_first 1
echo "trashed: $first at $(deleted)"
shot 06-trash-view
click $((ww - 88)) 173           # the trashed card's restore button
sleep 0.5
[ "$(deleted)" = live ] || fail "$first not restored ($(deleted))"
sleep 4.5                        # the "Restored" message covers the floating button for 4 s
click $((ww / 2)) $((wh - 56))   # the floating button closes the trash view
sleep 0.5
shot 06b-closed-trash
trash_first 2
click $((ww - 36)) 173           # delete permanently
sleep 0.8
shot 07-confirm
click $((ww - 80)) $((wh / 2 + 52))  # the confirmation's OK
sleep 0.8
[ -z "$(q "SELECT id FROM prompt_entries_local WHERE id = '$first'")" ] || fail "$first still stored after deleting it permanently"
echo "rows after the permanent delete: $(q 'SELECT count(*) FROM prompt_entries_local') prompts"
shot 08-after-purge
exit_code=0
[ $failures -eq 0 ] || exit_code=1
stop_app
echo "$failures failure(s)"
exit $exit_code
