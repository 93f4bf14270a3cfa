#!/usr/bin/env bash
# Languages in the running application on a private X server (started by run-with-xvfb),
# driven as a user drives it. Under German, Qt's own catalogue is in force and the save
# panel of the language dialog's "Edit Translation" reads German (its title is Qt's
# "Speichern unter"). Under Arabic the language dialog and the "Choose what to delete"
# sheet are mirrored: the chosen language's radio button stands on the left, the account
# row's red icon on the right; German shows both the other way round, so the pixel
# checks tell the two layouts apart.
# Usage: x11_languages.sh LANTERNWISE
runner=$1
name=languages
click_pause=0.8
. "$(dirname "$0")/../support/x11-app.sh"

# The delete sheet offers the account only where a backend is configured; nothing listens
# at this loopback port, which the sheet does not need. The account section above the rows
# moves "Delete all data" and "Language" down.
export LW_BACKEND_URL=http://127.0.0.1:9 LW_BACKEND_PUBLISHABLE_KEY=test-publishable-key
delete_y=${LW_DELETE_Y:-726}
language_y=${LW_LANGUAGE_Y:-833}

# The accent of the chosen radio button and the error red, strictly: the glyphs' coloured
# edges (subpixel antialiasing) must not count.
accent='r < 40 and g > 80 and b > 90 and abs(g - b) < 30'
error_red='r > 150 and g < 60 and b < 60'
# side_pixels EXPR Y H INSET W: the pixels of EXPR in a strip W wide, INSET from the
# window's left edge, then in the same strip from its right edge.
side_pixels() {
  echo "$(pixels_where "$1" "$4" "$2" "$5" "$3") $(pixels_where "$1" $((ww - $4 - $5)) "$2" "$5" "$3")"
}
# The radio buttons of the centred language dialog; the icons of the delete sheet's rows.
dialog_sides() { side_pixels "$accent" $((wh / 2 - 200)) 400 $((ww / 2 - 160)) 60; }
sheet_sides() { side_pixels "$error_red" $((wh - 70)) 50 $((ww / 2 - 210)) 34; }
# sides_once SIDES left|right: the reading of SIDES (dialog_sides or sheet_sides) once the
# named side shows the pixels and two readings in a row agree, that is once the dialog or
# sheet has come in and stopped moving on a busy machine; the last reading after 8 s when
# it never does.
sides_once() {
  local sides previous="" left right
  for _ in $(seq 1 40); do
    sides=$($1)
    read -r left right <<<"$sides"
    if [ "$sides" = "$previous" ]; then
      if [ "$2" = left ]; then [ "$left" -gt 20 ] && break; else [ "$right" -gt 20 ] && break; fi
    fi
    previous=$sides
    sleep 0.2
  done
  echo "$sides"
}
settings_tab() { # the bottom bar's third item, counted from the reading direction's start
  local cell=$(((ww - 48) / 4)) x
  x=$((2 * cell + 48 + cell / 2))
  [ "$1" = rtl ] && x=$((ww - x))
  click_for "[HomePage] Tab: HomeTab.settings" "$x" $((wh - 28)) || fail "the Settings tab did not open ($1)"
}

start_app || exit 1
stop_app

# 1. German: Qt's catalogue at start; the save panel of "Edit Translation" in German.
set_pref locale '"de"'
start_app || exit 1
wait_log "Qt's texts from" || fail "no Qt catalogue was installed"
grep -qF "qt_de.qm" "$log" || fail "Qt's catalogue is not the German one: $(grep -F "Qt's texts" "$log")"
settings_tab ltr
click 120 "$language_y"
read -r de_left de_right <<<"$(sides_once dialog_sides right)"
shot 01-de-language-dialog
[ "$de_right" -gt 20 ] && [ "$de_left" -lt 5 ] || fail "German language dialog: radio pixels left $de_left, right $de_right"
# The translate icon in the dialog's title row opens the save panel.
click $((ww / 2 + 144)) $((wh / 2 - 247))
panel=""
for _ in $(seq 1 50); do
  panel=$(xdotool search --onlyvisible --name '^Speichern unter$' 2>/dev/null | head -n1)
  [ -n "$panel" ] && break
  sleep 0.1
done
if [ -n "$panel" ]; then
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$panel")"
  saved="$wx $wy $ww $wh"; wx=$X; wy=$Y; ww=$WIDTH; wh=$HEIGHT
  shot 02-de-save-panel
  read -r wx wy ww wh <<<"$saved"
  xdotool key --window "$panel" Escape
  sleep 0.5
else
  fail "no save panel titled \"Speichern unter\": $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
fi
# The dialog's cancel button (the focus may still be with the panel's window).
click $((ww / 2 + 120)) $((wh / 2 + 253))
click 120 "$delete_y"
read -r de_left de_right <<<"$(sides_once sheet_sides left)"
shot 03-de-delete-sheet
[ "$de_left" -gt 20 ] && [ "$de_right" -lt 5 ] || fail "German delete sheet: red icon pixels left $de_left, right $de_right"
stop_app

# 2. Arabic: the same dialog and sheet, mirrored.
set_pref locale '"ar"'
start_app || exit 1
settings_tab rtl
click $((ww - 120)) "$language_y"
read -r ar_left ar_right <<<"$(sides_once dialog_sides left)"
shot 04-ar-language-dialog
[ "$ar_left" -gt 20 ] && [ "$ar_right" -lt 5 ] || fail "Arabic language dialog not mirrored: radio pixels left $ar_left, right $ar_right"
xdotool key Escape
sleep 0.5
click $((ww - 120)) "$delete_y"
read -r ar_left ar_right <<<"$(sides_once sheet_sides right)"
shot 05-ar-delete-sheet
[ "$ar_right" -gt 20 ] && [ "$ar_left" -lt 5 ] || fail "Arabic delete sheet not mirrored: red icon pixels left $ar_left, right $ar_right"

finish
