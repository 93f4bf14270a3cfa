# Steps the package scripts share; sourced after tests/support/x11-app.sh, with the
# application started.
# through_welcome: the welcome page's button, pressed until the page offers the sample library.
through_welcome() {
  for _ in $(seq 1 20); do
    grep -qF "Offering the sample library" "$log" && break
    click $((ww / 2)) $((wh - 44))
    sleep 1
  done
  wait_log "Offering the sample library" 100 || fail "the welcome page did not lead to the sample offer"
}
# owner_only FILE...: each file is the user's own (mode 600), as the library and the
# preference file must be.
owner_only() {
  local file
  for file in "$@"; do
    [ "$(stat -c %a "$file" 2>/dev/null)" = 600 ] || fail "$file is not owner-only: $(stat -c %a "$file" 2>&1)"
  done
}
