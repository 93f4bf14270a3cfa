# Shared part of the scripts that drive the running application on a private X server
# (started by run-with-xvfb) as a user drives it. Sourced after setting `runner` (the
# LanternWise executable) and `name` (a short name for the temporary profile); checks the
# tools, makes a fresh profile in a temporary directory removed at exit, and defines:
#   start_app / stop_app       start the application (verbose log) and wait for its window;
#                              stop it as the desktop does (SIGTERM)
#   wait_log TEXT [TENTHS]     TEXT shows in the log within 3 s (or TENTHS/10 s)
#   at / click / long_press / drag X Y...   pointer actions relative to the window
#   click_for TEXT X Y, keys_for TEXT KEY...  a click or keys that the log must answer with
#                              one more line holding TEXT (tried twice: a busy machine can
#                              miss a click while the page is still moving)
#   q SQL, pref KEY, set_pref KEY VALUE     the library file and the preference file
#   shot NAME                  a PNG of the window (into LW_SHOTS, when set)
#   region_pixels X Y W H      the pixels of a part of the window, "r g b" per line
#   strong_pixels X Y W H      the strong, dark pixels of a part of the window
#   pixels_where EXPR X Y W H  the pixels of a part of the window whose colour fits EXPR
#   popup_shown                a popup menu of the application shows
#   fail TEXT, finish          count a failure; stop the application and exit with the result
# Variables after start_app: wx wy ww wh (the window's place), db, prefs, log, home.
set -u
for tool in xdotool sqlite3 python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipping"; exit 77; }
done

support_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
home=$(mktemp -d "${TMPDIR:-/tmp}/lw-x11-${name:-app}.XXXXXX")
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  # The profile goes at exit: a failure keeps the end of the application's log in the output.
  [ "${failures:-0}" -eq 0 ] || { echo "--- the end of $log"; tail -n 60 "$log" 2>/dev/null; }
  [ -n "${LW_KEEP_HOME:-}" ] || rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime XDG_STATE_HOME=$home/state
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
db=$XDG_DATA_HOME/LanternWise/lantern_wise.db
prefs=$XDG_CONFIG_HOME/LanternWise/preferences.json
log=$home/app.log
failures=0
# Seconds after each click for the page to settle.
click_pause=${click_pause:-0.5}

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
q() { sqlite3 "$db" "$1"; }
pref() { python3 -c 'import json,sys; v=json.load(open(sys.argv[1])).get(sys.argv[2]); print("" if v is None else v)' "$prefs" "$1"; }
# set_pref KEY JSON-VALUE, while the application is not running.
set_pref() {
  python3 - "$prefs" "$1" "$2" <<'PY'
import json, sys
path, key, value = sys.argv[1:4]
data = json.load(open(path))
data[key] = json.loads(value)
json.dump(data, open(path, "w"))
PY
}

# xdotool lists the windows first and then asks about each: one destroyed in between (the
# application makes and drops short-lived windows while its views start) ends the search
# with an X error and no answer, which is not "no window". Such a search is asked again.
window() {
  local found
  for _ in $(seq 1 10); do
    found=$(xdotool search --onlyvisible --name '^LanternWise$' 2>"$home/xdotool.err" | head -n1)
    grep -q "X Error" "$home/xdotool.err" || break
  done
  echo "$found"
}
# Up to a minute: a start on 2 loaded cores, drawing in software, can take many seconds.
wait_visible() {
  for _ in $(seq 1 600); do [ -n "$(window)" ] && return 0; sleep 0.1; done
  return 1
}
wait_log() { # wait_log TEXT [TENTHS]: within 3 s, or the given tenths of a second
  for _ in $(seq 1 "${2:-30}"); do grep -qF -- "$1" "$log" && return 0; sleep 0.1; done
  return 1
}
start_app() {
  : >"$log"
  "$runner" -v >>"$log" 2>&1 &
  app_pid=$!
  wait_visible || { fail "the window did not appear"; return 1; }
  # The pages finish loading meanwhile; the window slides in from the edge.
  sleep 2
  wait_settled
  # A window that is not (or no longer) shown has no place to read: wait up to 20 s for it,
  # then fail here rather than drive every later step at a place that is not there.
  local geometry=""
  for _ in $(seq 1 200); do
    geometry=$(xdotool getwindowgeometry --shell "$(window)" 2>/dev/null) && [ -n "$geometry" ] && break
    geometry=""
    sleep 0.1
  done
  [ -n "$geometry" ] || { fail "the window is not shown after the start"; return 1; }
  eval "$geometry"
  wx=$X; wy=$Y; ww=$WIDTH; wh=$HEIGHT
}
# The window slides in from outside the screen: its place counts once it stands wholly on
# the screen and has not moved for 0.2 s (at most 30 s more: a loaded machine slows the
# slide beyond any fixed pause).
wait_settled() {
  local screen_w screen_h last="" geometry still=0
  read -r screen_w screen_h < <(xdotool getdisplaygeometry)
  for _ in $(seq 1 300); do
    geometry=$(xdotool getwindowgeometry --shell "$(window)" 2>/dev/null | tr '\n' ' ')
    eval "$geometry"
    if [ -n "$geometry" ] && [ "$geometry" = "$last" ] && [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] &&
       [ $((X + WIDTH)) -le "$screen_w" ] && [ $((Y + HEIGHT)) -le "$screen_h" ]; then
      still=$((still + 1))
      [ "$still" -ge 2 ] && return 0
    else
      still=0
    fi
    last=$geometry
    sleep 0.1
  done
}
stop_app() {
  kill -TERM "$app_pid" 2>/dev/null
  for _ in $(seq 1 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$app_pid" 2>/dev/null
  app_pid=""
}
# A popup menu is a viewable override-redirect window of the application's own, larger
# than an XEmbed tray icon (which is one too).
popup_shown() {
  xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | while read -r w; do
    xwininfo -id "$w" 2>/dev/null | awk '/Override Redirect State: yes/ { o = 1 } /Width:/ { w = $2 } /Height:/ { h = $2 }
      END { exit !(o && (w > 64 || h > 64)) }' && echo "$w"
  done | grep -q .
}
at() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)); }
click() { at "$1" "$2"; xdotool click 1; sleep "$click_pause"; }
long_press() { at "$1" "$2"; xdotool mousedown 1; sleep 1.2; xdotool mouseup 1; sleep 0.4; }
drag() { # drag X Y1 Y2: press, move in steps, release
  at "$1" "$2"; xdotool mousedown 1; sleep 0.2
  local y=$2 step=$(( ($3 - $2) / 8 ))
  for _ in $(seq 1 8); do y=$((y + step)); at "$1" "$y"; sleep 0.08; done
  at "$1" "$3"; sleep 0.2; xdotool mouseup 1; sleep 0.5
}
answered() { # answered TEXT COUNT: the log holds TEXT more than COUNT times within 3 s
  for _ in $(seq 1 30); do [ "$(grep -cF -- "$1" "$log")" -gt "$2" ] && return 0; sleep 0.1; done
  return 1
}
click_for() {
  local before; before=$(grep -cF -- "$1" "$log")
  click "$2" "$3"; answered "$1" "$before" && return 0
  click "$2" "$3"; answered "$1" "$before"
}
keys_for() {
  local text=$1 before; before=$(grep -cF -- "$1" "$log"); shift
  xdotool key "$@"; answered "$text" "$before"
}
# run-with-xvfb keeps the screen in a file (LW_FBDIR); with LW_SHOTS set, each shot is a
# PNG of the window. A shot that cannot be written is a failure.
shot() {
  [ -n "${LW_SHOTS:-}" ] && [ -n "${LW_FBDIR:-}" ] || return 0
  mkdir -p "$LW_SHOTS"
  "$support_dir/../../scripts/xwd-to-png" "$LW_FBDIR/Xvfb_screen0" "$LW_SHOTS/$1.png" "$wx" "$wy" "$ww" "$wh" ||
    fail "screenshot $1"
}
# region_pixels X Y W H: the pixels of a part of the window, one "r g b" line each
# (nothing without the screen file).
region_pixels() {
  [ -n "${LW_FBDIR:-}" ] || return 0
  "$support_dir/../../scripts/xwd-to-png" "$LW_FBDIR/Xvfb_screen0" "$home/probe.png" $((wx + $1)) $((wy + $2)) "$3" "$4"
  python3 - "$home/probe.png" "$3" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
width, body, pos = int(sys.argv[2]), b'', 8
while pos < len(data):
    size, kind = struct.unpack('>I4s', data[pos:pos + 8])
    if kind == b'IDAT':
        body += data[pos + 8:pos + 8 + size]
    pos += 12 + size
raw = zlib.decompress(body)
stride = 1 + 3 * width
sys.stdout.write(''.join(f"{r} {g} {b}\n" for row in range(len(raw) // stride) for x in range(width)
                         for r, g, b in [raw[row * stride + 1 + 3 * x:row * stride + 4 + 3 * x]]))
PY
}
# pixels_where EXPR X Y W H: how many pixels of that part of the window have a colour for
# which the Python expression EXPR over r, g, b (0-255) holds.
pixels_where() {
  local expr=$1
  shift
  region_pixels "$@" | python3 -c '
import sys
test = eval("lambda r, g, b: " + sys.argv[1])
print(sum(1 for line in sys.stdin for r, g, b in [map(int, line.split())] if test(r, g, b)))' "$expr"
}
# strong_pixels X Y W H: how many pixels of that part of the window are of a strong, dark
# colour (red below 60, green and blue below 150): a switch's handle, a raised button.
strong_pixels() { region_pixels "$@" | awk '$1 < 60 && $2 < 150 && $3 < 150 { n++ } END { print n + 0 }'; }
finish() {
  local code=0
  [ "$failures" -eq 0 ] || code=1
  [ -n "$app_pid" ] && stop_app
  echo "$failures failure(s)"
  exit $code
}
