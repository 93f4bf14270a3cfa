#!/usr/bin/env bash
# Quitting the running application on a private X server (started by run-with-xvfb), as
# the desktop and the user do it, from every state a user can leave it in: the home page
# in each mode, the send page (with its date picker open too), the editor with unsaved
# changes, the settings page with a dialog open, the sign-in sheet, the sample library and
# the save panel of the export. Each state is left once by SIGTERM (what the desktop sends
# at log-out) and once by Control+Q; each start must end with exit code 0, within the quit
# handshake's bound. A value typed into the send page just before the quit, long before
# the page's own delayed save, is in the preference file afterwards and shows again at the
# next start (read back through the copied prompt). One profile serves every case; the
# screenshots of the states go to LW_SHOTS when it is set.
# Usage: x11_quit.sh LANTERNWISE
runner=$1
name=quit
click_pause=0.4
command -v xclip >/dev/null 2>&1 || { echo "xclip is not installed; skipping"; exit 77; }
. "$(dirname "$0")/../../support/x11-app.sh"

# The handshake gives the sync disconnect at most 2 s and the runner ends the event loop by
# itself 3 s after the request; what follows (the views, then the services) is quick. The
# bound counts polls of 0.1 s, so a loaded machine only makes it longer.
quit_polls=40

# Without the slide the window's place is final once it shows; the home page is usable
# once its prompts are listed.
start_quick() {
  : >"$log"
  "$runner" -v >>"$log" 2>&1 &
  app_pid=$!
  wait_visible || { fail "$label: the window did not appear"; return 1; }
  wait_log "Listed prompts: 4" 100 || { fail "$label: the prompts were not listed"; return 1; }
  sleep 0.2
  eval "$(xdotool getwindowgeometry --shell "$(window)")"
  wx=$X; wy=$Y; ww=$WIDTH; wh=$HEIGHT
  xdotool windowfocus --sync "$(window)" 2>/dev/null
  # Off the window: a synchronous move to where the pointer already is waits for a motion
  # that never comes.
  xdotool mousemove 0 0
}

# quit term|ctrlq: ends the application that way; fails unless it exits with 0 in time.
quit() {
  if [ "$1" = term ]; then
    kill -TERM "$app_pid" 2>/dev/null
  else
    # The keys go to the window that has the focus: the save panel when it is open.
    local target
    target=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | head -n1)
    xdotool windowfocus --sync "${target:-$(window)}" 2>/dev/null
    xdotool key --clearmodifiers ctrl+q
  fi
  local polls=0
  while kill -0 "$app_pid" 2>/dev/null && [ "$polls" -lt "$quit_polls" ]; do sleep 0.1; polls=$((polls + 1)); done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "$label by $1: still running after the quit"
    kill -9 "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
  else
    wait "$app_pid"
    local rc=$?
    [ "$rc" -eq 0 ] || { fail "$label by $1: exit code $rc"; tail -n 15 "$log"; }
  fi
  app_pid=""
}

# brightness X Y W H: the mean brightness (0-255) of a part of the window, read from the
# screen file of the X server (only the rows it needs).
brightness() {
  python3 - "$LW_FBDIR/Xvfb_screen0" $((wx + $1)) $((wy + $2)) "$3" "$4" <<'PY'
import struct, sys
x0, y0, w, h = (int(v) for v in sys.argv[2:6])
with open(sys.argv[1], 'rb') as f:
    head = struct.unpack('>25I', f.read(100))
    size, order, step, stride, ncolors = head[0], head[7], head[11] // 8, head[12], head[19]
    total = 0
    for y in range(y0, y0 + h):
        f.seek(size + ncolors * 12 + y * stride + x0 * step)
        row = f.read(w * step)
        for x in range(w):
            p = row[x * step:x * step + step]
            total += sum(p[0:3] if order == 0 else p[1:4])
print(total // (3 * w * h))
PY
}
# A modal popup covers the page with its shade: the top bar's strip turns dark. The
# confirmation dialog's box stays light in the middle of the shade.
dimmed() { [ -z "${LW_FBDIR:-}" ] || [ "$(brightness 8 4 120 8)" -lt 200 ]; }
dialog_box() { [ -z "${LW_FBDIR:-}" ] || { dimmed && [ "$(brightness 48 416 200 8)" -gt 200 ]; }; }
# The page (or popup) the log or the screen reports; `shown` waits for it.
shown() { # shown CHECK [ARG]: log TEXT | dimmed | dialog_box | panel | none
  local check=$1
  case $check in
    log) wait_log "$2" 50 ;;
    dimmed|dialog_box) for _ in $(seq 1 30); do "$check" && return 0; sleep 0.1; done; return 1 ;;
    panel) for _ in $(seq 1 50); do xdotool search --onlyvisible --name '^Save As$' >/dev/null 2>&1 && return 0; sleep 0.1; done
           return 1 ;;
    none) return 0 ;;
  esac
}

# The bottom bar's cells: four equal ones with a 48 px gap in the middle.
tab_x() { local cell=$(( (ww - 48) / 4 )); case $1 in categories) echo $((cell + cell / 2)) ;; settings) echo $((2 * cell + 48 + cell / 2)) ;; sync) echo $((3 * cell + 48 + cell / 2)) ;; esac; }
# A click in the first moments after the start can go unanswered while the home page
# finishes its first frames: a tab is clicked again until the page says it is there.
tab_until() { # tab_until TAB CHECK...: clicks the tab until the CHECK command holds
  local tab=$1
  shift
  for _ in 1 2 3 4 5; do
    # Not --sync: a move to where the pointer already is would wait for a motion.
    xdotool mousemove $((wx + $(tab_x "$tab"))) $((wy + wh - 25)) click 1
    for _ in $(seq 1 10); do "$@" && return 0; sleep 0.1; done
  done
  return 1
}
logged() { grep -qF -- "$1" "$log"; }
to_settings() { tab_until settings logged "Tab: HomeTab.settings"; }

# The states: how to reach each and what shows it has been reached. The first card is
# "Meeting notes" with a text field and a date field; its menu holds Run, Edit, Select,
# Reorder and Delete.
go_home() { :; }
go_search() { xdotool type m; }
go_select() { click 443 84; click 327 235; }
go_reorder() { click 443 84; click 327 283; }
go_categories() { tab_until categories logged "Tab: HomeTab.categories"; }
go_trash() { click 120 28; click 70 180; }
go_send() { click 388 170; }
# Two Tabs pass the header's enabled buttons (next, close); the fourth stop is the date field.
go_picker() { go_send && wait_log "Prompt shown: p-notes" && sleep 0.3 && xdotool key Tab Tab Tab Tab Return; }
go_editor() { click 440 170; sleep 0.5; click 200 300; xdotool type --delay 20 " and more"; }
# "Delete all data" asks before it deletes anything (without a backend there is no
# account to choose, so the confirmation comes at once).
go_dialog() { to_settings && click 140 647; }
go_signin() { tab_until sync dimmed; }
go_samples() { to_settings && click 140 420; }
go_panel() { to_settings && click 140 527; }
states=(
  "home none"
  "search log Search opened"
  "select log List mode: HomeTabMode.select"
  "reorder log List mode: HomeTabMode.reorder"
  "categories log Tab: HomeTab.categories"
  "trash log Listed prompts: 0"
  "send log Prompt shown: p-notes"
  "picker dimmed"
  "editor none"
  "dialog dialog_box"
  "signin dimmed"
  "samples log Sample library opened"
  "panel panel"
)

# 1. A fresh profile: the first start (with its welcome page) makes the files; then two
# categories with four prompts, and no slide.
label=welcome
start_app || exit 1
quit term
device=$(cat "$XDG_DATA_HOME/LanternWise/device_id")
python3 - "$db" "$device" <<'PY'
import sqlite3, sys
path, user = sys.argv[1:3]
t = "2024-05-01T08:00:00.000Z"
db = sqlite3.connect(path)
for order, (cid, name) in enumerate([("c-writing", "Writing"), ("c-coding", "Coding")]):
    db.execute("INSERT INTO prompt_categories_local (id, user_id, origin_id, name, color, icon, created_at, updated_at, "
               "deleted_at, sort_order, last_modified_by) VALUES (?, ?, ?, ?, 2201331, 984042, ?, ?, NULL, ?, ?)",
               (cid, user, cid, name, t, t, order, user))
prompts = [("p-notes", "Meeting notes", "Summarise these notes: [Notes]\nDue: [Due|date::2024-03-01]", "c-writing"),
           ("p-proof", "Proofread", "Proofread this: [Text]", "c-writing"),
           ("p-review", "Code review", "Review this code: [Code]", "c-coding"),
           ("p-explain", "Explain", "Explain this error: [Error]", "c-coding")]
for order, (pid, title, prompt, cid) in enumerate(prompts):
    db.execute("INSERT INTO prompt_entries_local (id, user_id, origin_id, title, prompt, category_id, created_at, "
               "updated_at, deleted_at, sort_order, last_modified_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)",
               (pid, user, pid, title, prompt, cid, t, t, order, user))
db.commit()
PY
set_pref slide_animation false

# 2. Every state, left both ways.
for entry in "${states[@]}"; do
  read -r state check arg <<<"$entry"
  for how in term ctrlq; do
    label="$state"
    t0=$(date +%s%N)
    start_quick || { [ -n "$app_pid" ] && quit term; continue; }
    t1=$(date +%s%N)
    "go_$state"
    shown "$check" "$arg" || fail "$label: the state was not reached ($check $arg)"
    shot "$state-$how"
    t2=$(date +%s%N)
    quit "$how"
    echo "$label by $how: start $(( (t1 - t0) / 1000000 )) ms, state $(( (t2 - t1) / 1000000 )) ms, quit $(( ($(date +%s%N) - t2) / 1000000 )) ms"
  done
done
# Nothing of it changed the library: no prompt was saved (the editor's changes among
# them), deleted or moved.
[ "$(q "SELECT group_concat(id || ':' || length(prompt) || ':' || CAST(sort_order AS INTEGER) || ':' || (deleted_at IS NULL), ' ') FROM prompt_entries_local")" = \
  "p-notes:58:0:1 p-proof:22:1:1 p-review:24:2:1 p-explain:27:3:1" ] || fail "the prompts changed: $(q 'SELECT * FROM prompt_entries_local')"

# 3. A value typed 100 ms before the quit is written then, and restored at the next start.
for how in term ctrlq; do
  label="typed before $how"
  value="notes-$how-$RANDOM"
  start_quick || exit 1
  go_send; wait_log "Prompt shown: p-notes" || fail "$label: the send page did not open"
  sleep 0.3
  xdotool key Tab Tab Tab
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 10 "$value"
  sleep 0.1
  quit "$how"
  pref prompt_inputs_p-notes | grep -qF "\"$value\"" || fail "$label: the preference file holds $(pref prompt_inputs_p-notes)"
  start_quick || exit 1
  go_send; wait_log "Prompt shown: p-notes" || fail "$label: the send page did not open again"
  sleep 0.3
  before=$(grep -cF "Toast: Copied to clipboard" "$log")
  xdotool key --clearmodifiers ctrl+shift+c
  answered "Toast: Copied to clipboard" "$before" || fail "$label: the prompt was not copied"
  copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
  [ "$copied" = "$(printf 'Summarise these notes: %s\nDue: 2024-03-01' "$value")" ] ||
    fail "$label: the restored prompt reads: $copied"
  quit term
done

finish
