#!/usr/bin/env bash
# The library pages in the running application on a private X server (started by
# run-with-xvfb) with what real use brings: a 1 MB prompt costs the page no more than a
# card's worth of memory, also once its card has been expanded and collapsed; a category
# with a 10,000-character name keeps its row's buttons inside the row; the search marks
# follow each keystroke ("t", "to", "tone"); the keys reach the page after a confirmed
# category deletion; a tab click during a toast changes the tab.
# Usage: x11_library_limits.sh LANTERNWISE
runner=$1
name=library-limits
click_pause=0.4
. "$(dirname "$0")/../support/x11-app.sh"

rss_mb() { awk '/^VmRSS:/ { printf "%d", $2 / 1024 }' "/proc/$app_pid/status"; }
# How many pixels of a part of the window have the search marks' fill: the most common
# light colour other than the background (the most common colour of all); the text's
# dark glyphs and their shades do not count.
mark_pixels() { # mark_pixels X Y W H
  region_pixels "$@" | sort | uniq -c | sort -rn |
    awk 'NR == 1 { next } $2 + $3 + $4 > 360 { print $1; found = 1; exit } END { if (!found) print 0 }'
}
# Pixels of the error colour (the delete buttons' red) in a part of the window.
red_pixels() { region_pixels "$@" | awk '$1 > 140 && $2 < 90 && $3 < 90 { n++ } END { print n + 0 }'; }
tab() { # tab NAME X: the bottom bar's tab item at X
  click_for "Tab: HomeTab.$1" "$2" "$bar_y" || fail "the $1 tab did not open"
}

# A fresh start creates the library file and the device id.
start_app || exit 1
stop_app

# A category with a 10,000-character name first, holding the prompt "tone"; 20 prompts in
# "Writing"; "Spare" without prompts. The 1 MB prompt comes later.
device=$(cat "$XDG_DATA_HOME/LanternWise/device_id")
python3 - "$device" >"$home/seed.sql" <<'PY'
import sys
user = sys.argv[1]
t = "2024-05-01T08:00:00.000Z"
long_name = ("Long name " * 1000)[:10000]
cats = [("c0", long_name), ("c1", "Writing"), ("c2", "Spare")]
print("BEGIN;")
for i, (cid, cname) in enumerate(cats):
    print(f"INSERT INTO prompt_categories_local (id, user_id, origin_id, name, color, icon, created_at, updated_at, deleted_at, sort_order, last_modified_by) "
          f"VALUES ('{cid}', '{user}', '{cid}', '{cname}', 2201331, 983401, '{t}', '{t}', NULL, {i}, '{user}');")
def prompt(pid, title, text, cid, order):
    print(f"INSERT INTO prompt_entries_local (id, user_id, origin_id, title, prompt, category_id, created_at, updated_at, deleted_at, sort_order, last_modified_by) "
          f"VALUES ('{pid}', '{user}', '{pid}', '{title}', '{text}', '{cid}', '{t}', '{t}', NULL, {order}, '{user}');")
prompt("p-tone", "tone", "Plain words.", "c0", 0)
for i in range(20):
    prompt(f"p{i}", f"Summarise notes {i}", "Keep it short and friendly.", "c1", i + 1)
print("COMMIT;")
PY
sqlite3 "$db" <"$home/seed.sql" || fail "seeding failed"

# 1. Memory: the library as seeded, then with a 1 MB prompt second in the first
# category, settled, and after its card has been collapsed and expanded twice.
start_app || exit 1
sleep 2
plain_rss=$(rss_mb)
stop_app
python3 - "$device" >"$home/huge.sql" <<'PY'
import sys
user = sys.argv[1]
t = "2024-05-01T08:00:00.000Z"
sentence = "The quarterly report covers revenue, costs and the outlook for the next year. "
text = ""
n = 0
while len(text) < 1 << 20:
    text += sentence
    n += 1
    if n % 8 == 0:
        text += "\n\n"
text = text[:1 << 20]
print(f"INSERT INTO prompt_entries_local (id, user_id, origin_id, title, prompt, category_id, created_at, updated_at, deleted_at, sort_order, last_modified_by) "
      f"VALUES ('p-huge', '{user}', 'p-huge', '', '{text}', 'c0', '{t}', '{t}', NULL, 0.5, '{user}');")
PY
sqlite3 "$db" <"$home/huge.sql" || fail "adding the 1 MB prompt failed"
start_app || exit 1
cell=$(( (ww - 48) / 4 ))
bar_y=$((wh - 28))
sleep 2
huge_rss=$(rss_mb)
shot limits-1-huge
# The 1 MB prompt is the second card, below the expanded "tone": its header toggles it.
for _ in 1 2; do
  click 200 215; sleep 0.8
  click 200 215; sleep 0.8
done
after_rss=$(rss_mb)
extra=$(( (huge_rss > after_rss ? huge_rss : after_rss) - plain_rss ))
echo "resident memory: ${plain_rss} MB without the 1 MB prompt, ${huge_rss} MB with it, ${after_rss} MB after expanding it: ${extra} MB more"
[ "$extra" -le 60 ] || fail "the 1 MB prompt costs ${extra} MB (more than 60 MB)"

# 2. The categories tab: the 10,000-character name ends in an ellipsis within two lines;
# its row's delete button (red) is inside the window, next to the row's name.
tab categories $((cell + cell / 2))
sleep 0.6
shot limits-2-categories
red=$(red_pixels $((ww - 120)) 56 120 96)
[ "$red" -gt 20 ] || fail "the long category's delete button is not in its row ($red red pixels)"
# The row after it, "Writing", is where a two-line row ends; its delete button too.
red2=$(red_pixels $((ww - 120)) 140 120 72)
[ "$red2" -gt 20 ] || fail "the row after the long one is not in place ($red2 red pixels)"

# 3. Type-to-search after a confirmed deletion: "Spare" (the third row) is deleted
# through its row's button and the confirmation's OK; then the keys reach the page at
# once: Down and Return open the first category's prompts, a letter opens the search.
spare_y=$(( 56 + 88 + 64 + 28 ))
click $((ww - 36)) "$spare_y"
sleep 0.8
shot limits-3-confirm
click $((ww - 80)) $((wh / 2 + 52))
sleep 1
[ -z "$(q "SELECT id FROM prompt_categories_local WHERE id = 'c2'")" ] || fail "the category Spare was not deleted"
keys_for "Tab: HomeTab.prompts" Down Return || fail "the keys did not reach the page after the confirmation"
sleep 0.5

# 4. The marks follow the search: "t", "to", "tone" mark more of the first card's title
# each time (a stale mark would stay at the first letter).
xdotool type --delay 80 "t"
wait_log "[HomePage] Search opened" || fail "typing a letter did not open the search"
sleep 0.8
shot limits-4-t
marks_t=$(mark_pixels 56 64 200 40)
xdotool type --delay 80 "o"
sleep 0.8
marks_to=$(mark_pixels 56 64 200 40)
xdotool type --delay 80 "ne"
sleep 0.8
shot limits-4-tone
marks_tone=$(mark_pixels 56 64 200 40)
echo "search marks: t $marks_t, to $marks_to, tone $marks_tone pixels"
[ "$marks_t" -gt 0 ] && [ "$marks_to" -gt "$marks_t" ] && [ "$marks_tone" -gt "$marks_to" ] ||
  fail "the search marks do not follow the search (t $marks_t, to $marks_to, tone $marks_tone)"
xdotool key Escape
wait_log "[HomePage] Search closed" || fail "Escape did not close the search"

# 5. A tab click while a toast shows: "Moved to Trash" (the first card, moved through
# select mode) stays above the bottom bar, so the click reaches the tab.
keys_for "List mode: HomeTabMode.select" Down space || fail "Down and Space did not enter select mode"
click $((ww - 4 - 48 - 24)) 28
sleep 0.5
shot limits-5-toast
tab categories $((cell + cell / 2))

finish
