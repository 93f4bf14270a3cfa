#!/usr/bin/env bash
# The home page of the running application on a private X server (started by
# run-with-xvfb), driven by the keyboard alone: after the welcome page, Tab goes through
# the filter chooser, the pin button, the empty list's link, the three tabs, the account
# item and the floating button, each showing its focus ring; Return or Space presses what
# has the focus; a letter typed while a button has the focus still opens the search; the
# focus comes back to the link after the sample library it opened is closed; a new prompt
# is started, its first category named and saved, by keys alone.
# Usage: x11_home_keys.sh LANTERNWISE
runner=$1
name=homekeys
. "$(dirname "$0")/../support/x11-app.sh"

start_app || exit 1
xdotool windowfocus --sync "$(window)" 2>/dev/null
# Off the window, so that no hover lights a control.
xdotool mousemove 0 0
sleep 0.3

# Through the welcome page by keys (language picker, close, Next; Return, keypad Enter);
# the sample library it offers is closed with Escape.
xdotool key Tab Tab Tab; sleep 0.5
xdotool key Return; sleep 1.5
xdotool key KP_Enter
wait_log "[qml] Page opened: sampleLibraryPage" 150 || fail "the welcome page did not lead to the sample library"
sleep 1
keys_for "[qml] Page closed: sampleLibraryPage" Escape || fail "Escape did not close the sample library"
sleep 1

# The pixels of a control's ring: a strip just outside its edge (x y w h in the window).
ring() { region_pixels "$@" | md5sum; }
pin_strip() { ring $((ww - 150)) 0 40 6; }
link_strip() { ring 6 $((wh / 2 - 10)) 10 40; }
prompts_strip() { ring 0 $((wh - 8)) $((ww / 4)) 6; }

pin_before=$(pin_strip)
link_before=$(link_strip)
prompts_before=$(prompts_strip)

# 1. Tab: the filter chooser, then the pin button (the collapse and search buttons are
# disabled in an empty library) — its ring shows; Return pins the window.
xdotool key Tab; sleep 0.5
[ "$(pin_strip)" = "$pin_before" ] || fail "the pin button's edge changed before it had the focus"
xdotool key Tab; sleep 0.5
shot 02-pin-focused
[ "$(pin_strip)" != "$pin_before" ] || fail "the focused pin button shows no ring"
xdotool key Return; sleep 1
[ "$(pref keep_on_top)" = "True" ] || fail "Return on the pin button did not pin the window (keep_on_top '$(pref keep_on_top)')"
xdotool key Return; sleep 1
[ "$(pref keep_on_top)" = "False" ] || fail "a second Return did not unpin the window (keep_on_top '$(pref keep_on_top)')"

# 2. A letter typed while the button has the focus goes to the search, as on the page;
# one Escape closes it again (a second would hide the window).
keys_for "[HomePage] Search opened" x || fail "a letter typed on the focused pin button did not open the search"
keys_for "[HomePage] Search closed" Escape || fail "Escape did not close the search"
sleep 0.5

# 3. The link of the empty list: its ring, Return opens the sample library, and after
# Escape the focus is back on the link (Return opens it again).
xdotool key Tab Tab Tab; sleep 0.5
shot 03-link-focused
[ "$(link_strip)" != "$link_before" ] || fail "the focused link shows no ring"
keys_for "[SampleLibraryPage] Sample library opened" Return || fail "Return on the link did not open the sample library"
wait_log "[qml] Page opened: sampleLibraryPage" 100
sleep 1
keys_for "[qml] Page closed: sampleLibraryPage" Escape || fail "Escape did not close the sample library"
sleep 1
keys_for "[SampleLibraryPage] Sample library opened" Return || fail "the focus did not come back to the link"
wait_log "[qml] Page opened: sampleLibraryPage" 100
sleep 1
keys_for "[qml] Page closed: sampleLibraryPage" Escape || fail "Escape did not close the sample library again"
sleep 1

# 4. The tabs: Prompts shows its ring; Return on Categories and Space on Settings switch.
xdotool key Tab; sleep 0.5
[ "$(prompts_strip)" != "$prompts_before" ] || fail "the focused Prompts tab shows no ring"
keys_for "[HomePage] Tab: HomeTab.categories" Tab Return || fail "Return on the Categories tab did not open it"
keys_for "[HomePage] Tab: HomeTab.settings" Tab space || fail "Space on the Settings tab did not open it"
sleep 1

# 5. Back to the prompts tab by Shift+Tab twice and Return.
keys_for "[HomePage] Tab: HomeTab.prompts" shift+Tab shift+Tab Return || fail "Shift+Tab and Return did not reach the Prompts tab"
sleep 0.5

# 6. From Prompts, Tab past Categories, Settings and the account item reaches the
# floating button. Return starts a new prompt, which in a library without categories
# first asks for one: the name typed into the dialog's focused field and Return make it,
# and the editor opens for the prompt.
keys_for "[qml] Page opened: categoryDialog" Tab Tab Tab Tab Return || fail "Return on the floating button did not start a new prompt"
sleep 1
xdotool type --delay 80 "Keys"
keys_for "[qml] Page opened: promptEditPage" Return || fail "Return in the category dialog did not lead to the editor"
[ "$(q "SELECT count(*) FROM prompt_categories_local WHERE name = 'Keys'")" = 1 ] || fail "the category typed by keys was not written"
sleep 1
shot 06-editor
finish
