#!/usr/bin/env bash
# Account flows in the running application on a private X server (run-with-xvfb), against
# the dev backend on loopback, started as a user starts them: the real executable with a
# profile of its own (XDG directories, the backend settings of the run, a stand-in
# browser registered as the profile's http handler). Each step leaves a screenshot and is
# checked in PostgreSQL:
#   first run: "Get started" → sign-in sheet → (five header taps) e-mail page → create
#   account (waits for confirmation) → the dev backend's confirmation link → sign in with
#   e-mail; sign out while the backend's logout cannot be reached (signed out here, the
#   session kept for its revocation) → the next start ends it on the backend; a forged lanternwise://login-callback?state=s&code=x changes nothing and is
#   refused in the log; sign in through the browser (authorize page → deep link delivered by
#   xdg-open to the running instance); "Delete all data" → data only; → user account.
# Usage: x11_account.sh LANTERNWISE LW-DEVBACKEND SHOT-DIR
set -u
runner=$1
devbackend=$2
shots=$3
here=$(cd "$(dirname "$0")" && pwd)
for tool in xdotool python3 psql xdg-open xdg-mime; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed; skipping"; exit 77; }
done
[ -n "${LW_FBDIR:-}" ] || { echo "run through tests/support/run-with-xvfb"; exit 2; }

home=$(mktemp -d "${TMPDIR:-/tmp}/lw-x11-account.XXXXXX")
# As root the dev backend's PostgreSQL runs as the postgres user, which must reach its directory.
chmod 755 "$home"
app_pid=""
backend_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  if [ -n "$backend_pid" ]; then
    kill -TERM "$backend_pid" 2>/dev/null
    for _ in $(seq 1 100); do kill -0 "$backend_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  [ -n "${LW_KEEP_HOME:-}" ] || rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$shots"
rm -f "$shots"/*.png

export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime XDG_STATE_HOME=$home/state XDG_DATA_DIRS=$home/system-data XDG_CONFIG_DIRS=$home/system-config
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_DATA_DIRS" "$XDG_CONFIG_DIRS"
chmod 700 "$XDG_RUNTIME_DIR"
# A plain session: xdg-open uses the profile's handlers, no keyring answers (the session
# goes to the 0600 file).
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus
# The profile's browser: a small HTTP client that fills in the authorize page.
export BROWSER=$here/fake-browser LW_TEST_BROWSER_LOG=$home/browser.log LW_TEST_BROWSER_EMAIL=browser.user@example.test
printf '[Desktop Entry]\nType=Application\nName=Test browser\nExec=%s %%u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n' \
  "$BROWSER" >"$XDG_DATA_HOME/applications/lw-test-browser.desktop"
printf '[Default Applications]\nx-scheme-handler/http=lw-test-browser.desktop\nx-scheme-handler/https=lw-test-browser.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- the dev backend, with e-mail confirmation; its first logout breaks the connection ---
"$devbackend" --dir "$home/backend" --port 0 --confirm-email --ephemeral --fault path=/auth/v1/logout,reset \
  >"$home/backend.out" 2>"$home/backend.err" &
backend_pid=$!
for _ in $(seq 1 600); do grep -q "publishable key" "$home/backend.out" 2>/dev/null && break; sleep 0.1; done
export LW_BACKEND_URL=$(sed -n 's/^ *backend address *//p' "$home/backend.out")
export LW_BACKEND_PUBLISHABLE_KEY=$(sed -n 's/^ *publishable key *//p' "$home/backend.out")
export LW_SYNC_ENDPOINT=$LW_BACKEND_URL
[ -n "$LW_BACKEND_URL" ] || { echo "the dev backend did not start"; cat "$home/backend.err"; exit 1; }
sql() { psql -X -q -t -A -h "$home/backend/run" -p 5432 -U postgres -d postgres -c "$1"; }
http_get() { python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1], timeout=20).status)' "$1"; }

# --- the application ---
log=$home/app.log
window() { xdotool search --onlyvisible --name '^LanternWise$' 2>/dev/null | head -n1; }
start_app() {
  : >"$log"
  "$runner" -v >>"$log" 2>&1 &
  app_pid=$!
  for _ in $(seq 1 100); do [ -n "$(window)" ] && break; sleep 0.1; done
  [ -n "$(window)" ] || { fail "the window did not appear"; return 1; }
  # The window is mapped beside the screen and slides in: its place counts once it is
  # on the screen and stays put.
  local last="" screen_width
  screen_width=$(xdotool getdisplaygeometry | cut -d' ' -f1)
  for _ in $(seq 1 100); do
    sleep 0.2
    eval "$(xdotool getwindowgeometry --shell "$(window)")"
    [ $((X + WIDTH)) -le "$screen_width" ] && [ "$X,$Y,$WIDTH,$HEIGHT" = "$last" ] && break
    last="$X,$Y,$WIDTH,$HEIGHT"
  done
  wx=$X; wy=$Y; ww=$WIDTH; wh=$HEIGHT
  sleep 0.5
}
stop_app() {
  kill -TERM "$app_pid" 2>/dev/null
  for _ in $(seq 1 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$app_pid" 2>/dev/null
  app_pid=""
}
at() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)); }
click() { at "$1" "$2"; xdotool click 1; sleep "${3:-0.7}"; }
type_into() { click "$1" "$2" 0.2; xdotool type --delay 5 "$3"; }
shot() { python3 "$here/../../../scripts/xwd-to-png" "$LW_FBDIR/Xvfb_screen0" "$shots/$1.png" "$wx" "$wy" "$ww" "$wh"; }
# wait_log TEXT [SECONDS]: the application's log holds TEXT.
wait_log() {
  for _ in $(seq 1 $((${2:-10} * 10))); do grep -qF "$1" "$log" && return 0; sleep 0.1; done
  return 1
}
user_count() { sql "SELECT count(*) FROM auth.users WHERE email = '$1'"; }
sessions_of() { sql "SELECT count(*) FROM auth.sessions s JOIN auth.users u ON u.id = s.user_id WHERE u.email = '$1'"; }

# The sign-in sheet sits at the bottom: with n choices, choice i (from 0) and the header.
sheet_choice_y() { echo $((wh - 40 - ($2 - 1 - $1) * 58)); }
sheet_header_y() { echo $((wh - 97 - ($1 - 1) * 58)); }
reveal_email_choice() { # n choices before
  local y; y=$(sheet_header_y "$1")
  at $((ww / 2)) "$y"
  sleep 0.5
  for _ in 1 2 3 4 5; do xdotool click 1; sleep 0.15; done
  sleep 0.5
}
# The tab bar lies under the toasts: the 4 s message goes first.
settings_tab() { sleep 4; click $((ww * 317 / 480)) $((wh - 28)) 1; }
email_page() { # create|signin EMAIL PASSWORD
  [ "$1" = create ] && click $((ww / 2)) 348 0.3
  type_into $((ww / 2)) 109 "$2"
  type_into $((ww / 2 - 30)) 164 "$3"
  click $((ww / 2)) 228 1.2
}

email=new.user@example.test
password=secret-pass

# 1. First run: "Get started" opens the sign-in sheet (Google, guest); the e-mail choice
# shows after five taps on its header; creating an account waits for its confirmation.
start_app || exit 1
shot 01-welcome
click $((ww / 2)) $((wh - 45)) 1.2
click $((ww / 2)) $((wh - 45)) 1
shot 02-sign-in-sheet
reveal_email_choice 2
click $((ww / 2)) "$(sheet_choice_y 1 3)" 1
shot 03-email-page
email_page create "$email" "$password"
wait_log "Check your email" 1 || true
shot 04-signed-up-awaiting-confirmation
[ "$(user_count "$email")" = 1 ] || fail "sign-up made no user"
[ "$(sql "SELECT email_confirmed_at IS NULL FROM auth.users WHERE email = '$email'")" = t ] || fail "the address is confirmed already"
[ "$(sessions_of "$email")" = 0 ] || fail "an unconfirmed sign-up has a session"

# 2. The confirmation link, as the e-mail would bring it.
link=$(sed -n 's/^devbackend: confirmation link //p' "$home/backend.err" | tail -n1)
[ "$(http_get "$link")" = 200 ] || fail "the confirmation link failed"
[ "$(sql "SELECT email_confirmed_at IS NOT NULL FROM auth.users WHERE email = '$email'")" = t ] || fail "the address is not confirmed"

# 3. Sign in with e-mail from the sheet that is still open: the sheet and the welcome page close.
click $((ww / 2)) "$(sheet_choice_y 1 3)" 1
email_page signin "$email" "$password"
sleep 1.5
shot 05-signed-in-with-email
[ "$(sessions_of "$email")" = 1 ] || fail "no session after the e-mail sign-in"
[ -f "$XDG_DATA_HOME/LanternWise/session.json" ] || fail "the session was not kept"
# The first run of a new account offers the sample library once the welcome page is gone:
# take the offer (its add button sits where the settings tab is), so the home page shows.
if wait_log "Offering the sample library" 10; then
  settings_tab
  wait_log "Added " 10 || true
fi
settings_tab
shot 06-settings-signed-in

# 4. Sign out (the account row's button, then OK).
click $((ww - 58)) 130 1
shot 07-sign-out-question
click $((ww / 2 + ${LW_OK_DX:-159})) $((wh / 2 + ${LW_OK_DY:-52})) 1
shot 08-signed-out
pending=$XDG_DATA_HOME/LanternWise/session.pending-revoke.json
[ ! -f "$XDG_DATA_HOME/LanternWise/session.json" ] || fail "signing out left the stored session"
[ "$(sessions_of "$email")" = 1 ] || fail "the logout reached the backend through the fault"
[ "$(stat -c %a "$pending" 2>/dev/null)" = 600 ] || fail "the session to end on the backend is not kept (owner-only)"

# 4b. The next start ends that session on the backend and forgets it.
stop_app
start_app
for _ in $(seq 1 100); do [ "$(sessions_of "$email")" = 0 ] && break; sleep 0.1; done
[ "$(sessions_of "$email")" = 0 ] || fail "the next start left the signed-out session on the backend"
wait_log "A session signed out earlier is ended on the server" 10 || fail "the revocation is not in the log"
[ ! -f "$pending" ] || fail "the ended session is still kept"
settings_tab
shot 08b-signed-out-after-restart

# 5. A forged callback with no sign-in waiting changes nothing and is refused in the log.
users_before=$(sql "SELECT count(*) FROM auth.users")
xdg-open 'lanternwise://login-callback?state=s&code=x'
wait_log "Deep link refused: {reason: no sign-in is waiting" 5 || fail "the forged link was not refused in the log"
grep -F "Deep link refused" "$log" | grep -q "code=x" && fail "the refusal shows the link's query"
sleep 0.5
shot 09-forged-link-refused
[ "$(sql "SELECT count(*) FROM auth.users")" = "$users_before" ] || fail "the forged link made a user"
[ "$(sql "SELECT count(*) FROM auth.sessions")" = 0 ] || fail "the forged link made a session"
[ ! -f "$XDG_DATA_HOME/LanternWise/session.json" ] || fail "the forged link stored a session"

# 6. Sign in through the browser: the authorize page answers with the deep link, which
# xdg-open hands to this running instance.
click $((ww - 58)) 122 1
shot 10-sign-in-sheet
click $((ww / 2)) "$(sheet_choice_y 0 1)" 0.3
wait_log "Signed in from the callback link" 15 || fail "the browser sign-in did not complete"
sleep 0.8
shot 11-signed-in-through-browser
browser=$LW_TEST_BROWSER_EMAIL
[ "$(sql "SELECT raw_app_meta_data->>'provider' FROM auth.users WHERE email = '$browser'")" = google ] || fail "no Google user"
[ "$(sessions_of "$browser")" = 1 ] || fail "no session after the browser sign-in"
grep -q "redirect to lanternwise://login-callback" "$home/browser.log" || fail "the browser got no deep link"
uid=$(sql "SELECT id FROM auth.users WHERE email = '$browser'")

# 7. "Delete all data" → "Data only": the user's rows on the backend go, the user stays.
t=2024-05-01T10:00:00Z
sql "INSERT INTO public.prompt_categories (id, user_id, origin_id, name, color, icon, created_at, updated_at, sort_order)
     VALUES ('c1', '$uid', 'c1', 'Work', 1, 2, '$t', '$t', 1);
     INSERT INTO public.prompt_entries (id, user_id, origin_id, title, prompt, category_id, created_at, updated_at, sort_order)
     VALUES ('p1', '$uid', 'p1', 'A prompt', 'Text', 'c1', '$t', '$t', 1);" >/dev/null || fail "seeding the backend"
# The sign-in's 4 s message lies over the sheet's rows (toasts stay above sheets): it goes
# first. A loaded machine reached the rows after it anyway; an idle one clicked the message.
sleep 4
click 120 "${LW_DELETE_Y:-723}" 1
shot 12-delete-choice
click $((ww / 2)) $((wh - ${LW_DATA_ONLY_FROM_BOTTOM:-95})) 1
shot 13-delete-data-question
click $((ww / 2 + ${LW_OK_DX:-159})) $((wh / 2 + ${LW_DELETE_OK_DY:-74})) 0.3
wait_log "Delete online action completed. action=DeleteDataAction.dataOnly" 10 || fail "the data deletion did not complete"
sleep 0.5
shot 14-data-deleted
[ "$(sql "SELECT count(*) FROM public.prompt_entries WHERE user_id = '$uid'")" = 0 ] || fail "the prompts are left"
[ "$(sql "SELECT count(*) FROM public.prompt_categories WHERE user_id = '$uid'")" = 0 ] || fail "the categories are left"
[ "$(user_count "$browser")" = 1 ] || fail "deleting data deleted the user"

# 8. "Delete all data" → "User account": the user goes, the application signs out.
settings_tab
click 120 "${LW_DELETE_Y:-723}" 1
click $((ww / 2)) $((wh - ${LW_ACCOUNT_FROM_BOTTOM:-43})) 1
shot 15-delete-account-question
click $((ww / 2 + ${LW_OK_DX:-159})) $((wh / 2 + ${LW_DELETE_OK_DY:-74})) 0.3
wait_log "Delete online action completed. action=DeleteDataAction.account" 10 || fail "the account deletion did not complete"
sleep 0.5
shot 16-account-deleted
[ "$(user_count "$browser")" = 0 ] || fail "the user is left"
[ ! -f "$XDG_DATA_HOME/LanternWise/session.json" ] || fail "the deleted account's session is kept"
[ "$(user_count "$email")" = 1 ] || fail "another user was deleted"

# No token, key or password ever reaches the log.
for secret in "$LW_BACKEND_PUBLISHABLE_KEY" "$password"; do
  grep -qF -- "$secret" "$log" && fail "a secret is in the log"
done
exit_code=0
[ $failures -eq 0 ] || exit_code=1
stop_app
# The profile goes at exit: a failure keeps the end of the application's log in the output.
[ $failures -eq 0 ] || { echo "--- the end of $log"; tail -n 60 "$log"; }
echo "screenshots in $shots; $failures failure(s)"
exit $exit_code
