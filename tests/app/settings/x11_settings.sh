#!/usr/bin/env bash
# The settings tab in the running application on a private X server (started by
# run-with-xvfb), driven as a user drives it: three taps on the theme row store light →
# system → dark → light; "Delete all data" without a backend, once confirmed, deletes
# this device user's rows of the two local-only tables (and no other user's), the staged
# snapshot keys and the prompt preferences, checked in the files.
# Usage: x11_settings.sh LANTERNWISE
runner=$1
name=settings
click_pause=0.6
. "$(dirname "$0")/../../support/x11-app.sh"
# wait_pref KEY VALUE: the stored value within 3 s.
wait_pref() {
  for _ in $(seq 1 30); do [ "$(pref "$1")" = "$2" ] && return 0; sleep 0.1; done
  return 1
}

# 1. A fresh start creates the profile; then two users' rows, a staged snapshot, the
# collapsed prompts and remembered inputs, and the light theme are put in place.
start_app || exit 1
stop_app
device=$(cat "$XDG_DATA_HOME/LanternWise/device_id")
t="2024-05-01T08:00:00.000Z"
for user in "$device" other-user; do
  q "INSERT INTO prompt_categories_local (id, user_id, origin_id, name, color, icon, created_at, updated_at, deleted_at, sort_order, last_modified_by)
     VALUES ('c-$user', '$user', 'c-$user', 'Writing', 16007990, 983627, '$t', '$t', NULL, 1, '$user');
     INSERT INTO prompt_entries_local (id, user_id, origin_id, title, prompt, category_id, created_at, updated_at, deleted_at, sort_order, last_modified_by)
     VALUES ('p-$user', '$user', 'p-$user', 'A prompt', 'Text', 'c-$user', '$t', '$t', NULL, 1, '$user');" || fail "seeding $user"
done
python3 - "$prefs" <<'PY'
import json, sys
path = sys.argv[1]
data = json.load(open(path))
for key in ["user_id", "categories", "prompts", "category_updated_ats", "prompt_updated_ats",
            "category_origin_ids", "prompt_origin_ids"]:
    data["local_staging_snapshot_" + key] = "{}"
data["local_staging_snapshot_user_id"] = "account-1"
data["collapsed_prompt_ids"] = ["p-x"]
data["theme_mode"] = "light"
json.dump(data, open(path, "w"))
PY

start_app || exit 1
cell=$(( (ww - 48) / 4 ))
bar_y=$((wh - 28))
click $((2 * cell + 48 + cell / 2)) "$bar_y"
shot 01-settings
# The "Remember inputs" switch is on: its handle shows (the renderer draws the controls'
# shader effects).
handle=$(strong_pixels $((ww - 70)) 215 40 45)
[ "$handle" -ge 50 ] || fail "the switch handle is not drawn ($handle strong pixels)"

# 2. Three taps on the theme row (beside its buttons): light → system → dark → light.
# The test's screen is tall enough for the window to show the row without scrolling (wheel
# steps scroll by a distance that depends on the machine's load).
for mode in system dark light; do
  click 120 "${LW_THEME_Y:-814}"
  wait_pref theme_mode "$mode" || fail "the theme row stored $(pref theme_mode), not $mode"
done
shot 02-theme

# 3. "Delete all data" → OK. Without a backend there is no account to choose: the
# confirmation comes at once.
click 120 "${LW_DELETE_Y:-647}"
shot 04-confirm
click $((ww / 2 + ${LW_OK_DX:-150})) $((wh / 2 + ${LW_OK_DY:-60}))
sleep 1
shot 05-deleted
[ "$(q "SELECT count(*) FROM prompt_entries_local WHERE user_id = '$device'")" = 0 ] || fail "the device user's prompts are left"
[ "$(q "SELECT count(*) FROM prompt_categories_local WHERE user_id = '$device'")" = 0 ] || fail "the device user's categories are left"
[ "$(q "SELECT count(*) FROM prompt_entries_local WHERE user_id = 'other-user'")" = 1 ] || fail "another user's prompt was deleted"
[ "$(q "SELECT count(*) FROM prompt_categories_local WHERE user_id = 'other-user'")" = 1 ] || fail "another user's category was deleted"
for key in user_id categories prompts category_updated_ats prompt_updated_ats category_origin_ids prompt_origin_ids; do
  [ -z "$(pref "local_staging_snapshot_$key")" ] || fail "local_staging_snapshot_$key is left"
done
[ -z "$(pref collapsed_prompt_ids)" ] || fail "the collapsed prompts are left"
echo "rows left: $(q "SELECT group_concat(id, ' ') FROM (SELECT id FROM prompt_entries_local UNION ALL SELECT id FROM prompt_categories_local)")"

finish
