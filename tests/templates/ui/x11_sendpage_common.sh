#!/usr/bin/env bash
# What the running-application tests of the send page share, sourced by them after they
# set runner, grab and shots: a fresh profile in a temporary home, a recording xdg-open
# first on PATH (it exits with the status in $home/xdg-open-status, 0 without one), the
# application started and stopped, clicks and screenshots in window coordinates, the
# clipboard read with xclip, and the prompts of $home/prompts.json written into the library.
for tool in xdotool xclip sqlite3 python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipping"; exit 77; }
done

home=$(mktemp -d "${TMPDIR:-/tmp}/lw-x11-sendpage.XXXXXX")
app_pid=""
marker_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  [ -n "$marker_pid" ] && kill "$marker_pid" 2>/dev/null
  [ -n "${LW_KEEP_HOME:-}" ] || rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime XDG_STATE_HOME=$home/state
mkdir -p "$XDG_RUNTIME_DIR" "$home/bin" && chmod 700 "$XDG_RUNTIME_DIR"
[ -n "$shots" ] && mkdir -p "$shots"
db=$XDG_DATA_HOME/LanternWise/lantern_wise.db
prefs=$XDG_CONFIG_HOME/LanternWise/preferences.json
log=$home/app.log
opened=$home/opened.txt
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The desktop's browser: the application opens web pages through xdg-open, found on PATH.
cat >"$home/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$opened"
exit \$(cat "$home/xdg-open-status" 2>/dev/null || echo 0)
EOF
chmod +x "$home/bin/xdg-open"
export PATH=$home/bin:$PATH

window() { xdotool search --onlyvisible --name '^LanternWise$' 2>/dev/null | head -n1; }
wait_window() { # wait_window yes|no
  for _ in $(seq 1 50); do
    if [ -n "$(window)" ]; then [ "$1" = yes ] && return 0; else [ "$1" = no ] && return 0; fi
    sleep 0.1
  done
  return 1
}
# wait_log TEXT [COUNT]: the text appears (COUNT times) in the log within 5 s.
wait_log() {
  for _ in $(seq 1 50); do [ "$(grep -cF -- "$1" "$log")" -ge "${2:-1}" ] && return 0; sleep 0.1; done
  return 1
}
start_app() {
  : >"$log"
  "$runner" -v >>"$log" 2>&1 &
  app_pid=$!
  wait_window yes || { fail "the window did not appear"; return 1; }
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
click() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)); xdotool click 1; sleep 0.5; }
shot() { [ -n "$shots" ] && { "$grab" "$shots/$1.png" "$wx" "$wy" "$ww" "$wh" || fail "screenshot $1"; }; return 0; }
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
# same FILE TEXT-OR-FILE-CONTENT: byte for byte, reported with both texts.
check_clipboard() {
  clipboard >"$home/clipboard.txt"
  if ! cmp -s "$home/clipboard.txt" "$1"; then
    fail "$2: the clipboard holds"
    cat "$home/clipboard.txt"; echo; echo "--- instead of"; cat "$1"; echo
  fi
}

# seed_prompts COUNT: a fresh start creates the profile (and shows the welcome page once);
# then the prompts of $home/prompts.json go into the library, in their order.
seed_prompts() {
  start_app || exit 1
  stop_app
  device=$(cat "$XDG_DATA_HOME/LanternWise/device_id")
  python3 - "$home" "$db" "$device" <<'PY'
import json, sqlite3, sys
home, path, user = sys.argv[1:4]
t = "2024-05-01T08:00:00.000Z"
db = sqlite3.connect(path)
db.execute("INSERT INTO prompt_categories_local (id, user_id, origin_id, name, color, icon, created_at, updated_at, "
           "deleted_at, sort_order, last_modified_by) VALUES ('c-samples', ?, 'c-samples', 'Samples', 2201331, "
           "984042, ?, ?, NULL, 0, ?)", (user, t, t, user))
for order, p in enumerate(json.load(open(home + "/prompts.json"))):
    db.execute("INSERT INTO prompt_entries_local (id, user_id, origin_id, title, prompt, category_id, created_at, "
               "updated_at, deleted_at, sort_order, last_modified_by) VALUES (?, ?, ?, ?, ?, 'c-samples', ?, ?, "
               "NULL, ?, ?)", (p["id"], user, p["id"], p["title"], p["prompt"], t, t, order, user))
db.commit()
PY
  [ "$(sqlite3 "$db" 'SELECT count(*) FROM prompt_entries_local')" = "$1" ] || fail "seeding the prompts"
}

# finish_checks: the verdict; the application's log after any failure.
finish_checks() {
  if [ $failures -ne 0 ]; then
    echo "--- application log"; grep -v '^\s*$' "$log" | tail -n 60
    echo "$failures failure(s)"
    exit 1
  fi
  echo "all checks passed"
}
