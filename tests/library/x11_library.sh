#!/usr/bin/env bash
# The library in the running application on a private X server (started by
# run-with-xvfb), driven as a user drives it: a fresh start leaves the library file at
# schema version 3 with the four tables; with 50 prompts in 6 categories, screenshots of
# the prompts tab, the categories tab, select mode, reorder mode, the trash and the
# category dialog in the light and the dark theme (into LW_SHOTS); typing a letter opens
# the search; the keyboard's long press (Down, then Space) enters select mode; a dragged
# category is written only when reordering is saved; a prompt created in the editor,
# moved to the trash, restored and deleted for good shows the matching rows in the file;
# pulling the list while signed out offers the sign-in instead of syncing.
# Usage: x11_library.sh LANTERNWISE
runner=$1
name=library
click_pause=0.4
. "$(dirname "$0")/../support/x11-app.sh"

order() { q "SELECT group_concat(id, ' ') FROM (SELECT id FROM prompt_categories_local ORDER BY sort_order)"; }

# 1. A fresh start: the window appears once the lists have loaded (over them the welcome
# page of the first run), the file is at schema version 3 and holds the four tables.
start_app || exit 1
[ "$(q 'PRAGMA user_version')" = 3 ] || fail "user_version is $(q 'PRAGMA user_version'), not 3"
tables=$(q "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'prompt%' ORDER BY name)")
[ "$tables" = "prompt_categories prompt_categories_local prompt_entries prompt_entries_local" ] || fail "tables: $tables"
stop_app

# 2. 50 prompts in 6 categories of this device's user, three of them moved to the trash
# two days ago.
device=$(cat "$XDG_DATA_HOME/LanternWise/device_id")
python3 - "$device" >"$home/seed.sql" <<'PY'
import datetime, sys
user = sys.argv[1]
trashed = {3: 2, 10: 2, 17: 3}
now = datetime.datetime.now(datetime.timezone.utc)
names = ["Writing", "Coding", "Research", "Marketing", "Learning", "Personal"]
colors = [16007990, 10233776, 2201331, 38536, 16761095, 7951688]
icons = [983627, 984270, 983401, 983881, 984180, 983761]
topics = ["Summarise", "Proofread", "Explain", "Outline", "Translate", "Review", "Brainstorm", "Rewrite", "Compare"]
t = "2024-05-01T08:00:00.000Z"
print("BEGIN;")
for c, name in enumerate(names):
    print(f"INSERT INTO prompt_categories_local (id, user_id, origin_id, name, color, icon, created_at, updated_at, deleted_at, sort_order, last_modified_by) "
          f"VALUES ('c{c}', '{user}', 'c{c}', '{name}', {colors[c]}, {icons[c]}, '{t}', '{t}', NULL, {c}, '{user}');")
for i in range(50):
    c = i % 6
    title = f"{topics[i % 9]} {names[c].lower()} notes {i}"
    deleted = "NULL"
    if i in trashed:
        deleted = "'" + (now - datetime.timedelta(days=trashed[i])).strftime("%Y-%m-%dT%H:%M:%S.000Z") + "'"
    print(f"INSERT INTO prompt_entries_local (id, user_id, origin_id, title, prompt, category_id, created_at, updated_at, deleted_at, sort_order, last_modified_by) "
          f"VALUES ('p{i}', '{user}', 'p{i}', '{title}', 'You are a careful assistant. {title} for {{{{audience:text}}}} in short paragraphs.', 'c{c}', '{t}', '{t}', {deleted}, {i}, '{user}');")
print("COMMIT;")
PY
sqlite3 "$db" <"$home/seed.sql" || fail "seeding failed"
[ "$(q 'SELECT count(*) FROM prompt_entries_local')" = 50 ] || fail "seeded prompts"

# The bottom bar's items: four equal cells with a 48 px gap in the middle. While the bar
# is hidden (it hides on scroll), the strip in its place brings it back; a click in the
# middle of the bottom edge hits the strip, or the bar's free gap.
tab() { # tab NAME X: the bottom bar's tab item at X
  click $((ww / 2)) $((wh - 8)); sleep 0.3
  click_for "Tab: HomeTab.$1" "$2" "$bar_y" || fail "the $1 tab did not open"
}
# The filter chooser's entries by keyboard: All Prompts, the 6 categories, the trash.
open_trash_by_chooser() {
  click 120 28
  sleep 0.5
  for _ in $(seq 1 7); do xdotool key Down; sleep 0.05; done
  xdotool key Return
  sleep 0.8
}

# 3. Screenshots of every state, light and dark. Nothing is written meanwhile: each pass
# ends with the file as it began.
before_shots=$(q "SELECT count(*) || '/' || group_concat(sort_order) FROM prompt_entries_local")
for theme in light dark; do
  set_pref theme_mode "\"$theme\""
  start_app || exit 1
  cell=$(( (ww - 48) / 4 ))
  bar_y=$((wh - 28))
  shot "$theme-1-prompts"
  keys_for "List mode: HomeTabMode.select" Down space || fail "$theme: Down and Space did not enter select mode"
  xdotool key Down space Down space
  sleep 0.5
  shot "$theme-2-select"
  keys_for "List mode: HomeTabMode.view" Escape || fail "$theme: Escape did not leave select mode"
  tab categories $((cell + cell / 2))
  sleep 0.5
  shot "$theme-3-categories"
  # The categories tab's reorder button.
  click_for "List mode: HomeTabMode.reorder" $((ww - 50)) 28 || fail "$theme: no reorder mode"
  sleep 0.5
  shot "$theme-4-reorder"
  keys_for "List mode: HomeTabMode.view" Escape || fail "$theme: Escape did not leave reorder mode"
  sleep 0.3
  click $((ww / 2)) $((wh - 56))   # the floating button: a new category
  sleep 1
  shot "$theme-5-category-dialog"
  xdotool key Escape
  sleep 0.6
  tab prompts $((cell / 2))
  open_trash_by_chooser
  shot "$theme-6-trash"
  stop_app
done
[ "$(q "SELECT count(*) || '/' || group_concat(sort_order) FROM prompt_entries_local")" = "$before_shots" ] ||
  fail "the screenshot passes changed the prompts"
set_pref theme_mode '"light"'
if [ -n "${LW_SHOTS:-}" ]; then
  for theme in light dark; do
    for state in 1-prompts 2-select 3-categories 4-reorder 5-category-dialog 6-trash; do
      [ -s "$LW_SHOTS/$theme-$state.png" ] || fail "no screenshot $theme-$state"
    done
  done
  # The two themes look different.
  python3 - "$LW_SHOTS/light-1-prompts.png" "$LW_SHOTS/dark-1-prompts.png" <<'PY' || fail "the dark theme looks like the light one"
import sys, zlib, struct
def mean(path):
    data = open(path, 'rb').read()
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width = struct.unpack('>I', body[:4])[0]
        if kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    rows = [raw[i + 1:i + 1 + 3 * width] for i in range(0, len(raw), 3 * width + 1)]
    return sum(sum(r) for r in rows) / max(1, sum(len(r) for r in rows))
light, dark = mean(sys.argv[1]), mean(sys.argv[2])
print(f"mean brightness: light {light:.0f}, dark {dark:.0f}")
sys.exit(0 if light > dark + 40 else 1)
PY
fi

start_app || exit 1
cell=$(( (ww - 48) / 4 ))
bar_y=$((wh - 28))

# 4. Typing a letter opens the search; Escape closes it.
xdotool type --delay 80 "w"
wait_log "[HomePage] Search opened" || fail "typing a letter did not open the search"
xdotool key Escape
wait_log "[HomePage] Search closed" || fail "Escape did not close the search"

# 5. The keyboard's long press: Down puts the keyboard on the first card, Space enters
# select mode with it; Escape leaves select mode. A long press of the pointer does the same.
keys_for "List mode: HomeTabMode.select" Down space || fail "Down and Space did not enter select mode"
keys_for "List mode: HomeTabMode.view" Escape || fail "Escape did not leave select mode"
selects=$(grep -cF "List mode: HomeTabMode.select" "$log")
long_press 200 84
answered "List mode: HomeTabMode.select" "$selects" || fail "a long press did not enter select mode"
keys_for "List mode: HomeTabMode.view" Escape || fail "Escape did not leave select mode"
sleep 0.3

# 6. Reorder on the categories tab: dragging the first category below the third writes
# nothing; saving writes the new order.
before=$(order)
tab categories $((cell + cell / 2))
sleep 0.3
click_for "List mode: HomeTabMode.reorder" $((ww - 50)) 28 || fail "the reorder button did not enter reorder mode"
drag $((ww - 36)) 88 $((88 + 2 * 64))
during=$(order)
[ "$during" = "$before" ] || fail "the drag was written before saving: $during"
click_for "List mode: HomeTabMode.view" $((ww - 50)) 28 || fail "the save button did not leave reorder mode"
sleep 0.6
after=$(order)
[ "$after" != "$before" ] || fail "saving the reorder wrote nothing ($after)"
echo "category order: $before -> $after"

# 7. A prompt created in the editor: Return on the first category row opens its prompts;
# the floating button opens the editor with that category; Control+S saves.
keys_for "Tab: HomeTab.prompts" Down Return || fail "Return on a category row did not open its prompts"
sleep 0.5
click $((ww / 2)) $((wh - 56))
sleep 1
click $((ww / 2)) $((wh / 2))
xdotool type --delay 20 "Created by the desktop test"
xdotool key ctrl+s
sleep 1.2
created=$(q "SELECT id || ' ' || category_id || ' ' || coalesce(deleted_at, 'live') FROM prompt_entries_local WHERE prompt = 'Created by the desktop test'")
first_category=${after%% *}
set -- $created
id=${1:-}
[ -n "$id" ] || fail "the new prompt was not stored"
[ "${2:-}" = "$first_category" ] || fail "the new prompt is in ${2:-no category}, not in $first_category"
[ "${3:-}" = live ] || fail "the new prompt is not live: $created"
echo "created: $created"
[ "$(q 'SELECT count(*) FROM prompt_entries_local')" = 51 ] || fail "prompts after creating one: $(q 'SELECT count(*) FROM prompt_entries_local')"

# 8. Found by the search, selected by a long press, moved to the trash; the message's
# action opens the trash, where it comes first and is restored; then trashed again and
# deleted for good.
deleted() { q "SELECT coalesce(deleted_at, 'live') FROM prompt_entries_local WHERE id = '$id'"; }
trash_created() {
  xdotool type --delay 80 "desktop test"
  sleep 0.5
  long_press 200 84                # the only card found; select mode closes the search
  click $((ww - 4 - 48 - 24)) 28   # select mode: the delete button
  [ "$(deleted)" != live ] || fail "$id not moved to the trash"
  click $((ww - 48)) $((wh - 122)) # the message's open-trash action, above the bottom bar
  sleep 0.5
}
trash_created
echo "trashed: $id at $(deleted)"
[ "$(q "SELECT count(*) FROM prompt_entries_local WHERE deleted_at IS NOT NULL")" = 4 ] || fail "not four prompts in the trash"
click $((ww - 88)) 173           # the trashed card's restore button
sleep 0.5
[ "$(deleted)" = live ] || fail "$id not restored ($(deleted))"
sleep 4.5                        # the "Restored" message covers the floating button for 4 s
click $((ww / 2)) $((wh - 56))   # the floating button closes the trash view
sleep 0.5
trash_created
click $((ww - 36)) 173           # delete permanently
sleep 0.8
click $((ww - 80)) $((wh / 2 + 52))  # the confirmation's OK
sleep 0.8
[ -z "$(q "SELECT id FROM prompt_entries_local WHERE id = '$id'")" ] || fail "$id still stored after deleting it for good"
[ "$(q "SELECT count(*) || ' ' || count(deleted_at) FROM prompt_entries_local")" = "50 3" ] ||
  fail "rows after the permanent delete: $(q 'SELECT count(*) FROM prompt_entries_local')"
echo "rows after the permanent delete: $(q 'SELECT count(*) FROM prompt_entries_local') prompts"

# 9. Pulling the list down past its top while signed out runs no sync: the page says that
# sync is off and offers the sign-in.
drag $((ww / 2)) 200 520
wait_log "Sync from the list: sync is off" || fail "pulling the list down did not reach the sync"
shot pull-signed-out
finish
