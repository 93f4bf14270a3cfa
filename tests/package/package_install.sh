#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop sees of it: the
# executable and its private libraries (resolved from the prefix, never from the build
# tree), the desktop entry and the metadata (validated by the desktop's own tools), the
# icons; then starts the installed executable with a fresh profile and goes through the
# welcome page. The link handler it registers is the installed entry, its window's class
# is the entry's StartupWMClass, and its autostart entry starts the installed executable.
# Usage: package_install.sh BUILD_DIR   (run by run-with-xvfb)
set -u
build=$(cd "$1" && pwd)
for tool in desktop-file-validate appstreamcli ldd readelf xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing: run scripts/install-deps"; exit 1; }
done
id=app.lanternwise.LanternWise
prefix=$(mktemp -d "${TMPDIR:-/tmp}/lw-prefix.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; echo "FAIL: cmake --install"; exit 1; }
rm -f "$prefix.log"

runner=$prefix/bin/lanternwise
name=package
. "$(dirname "$0")/../support/x11-app.sh"
. "$(dirname "$0")/package-steps.sh"
trap 'cleanup; rm -rf "$prefix"' EXIT

# 1. The files, where the desktop looks for them.
for file in bin/lanternwise lib/lanternwise/libApp.so lib/lanternwise/liblw_engine.so \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/256x256/apps/$id.png share/icons/hicolor/512x512/apps/$id.png \
  share/icons/hicolor/scalable/apps/$id.svg share/man/man1/lanternwise.1.gz; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$runner" ] || fail "bin/lanternwise is not executable"

# 2. The project's libraries come from the prefix, and nothing from the build tree.
libs=$(env -u LD_LIBRARY_PATH ldd "$runner")
for lib in libApp.so liblw_engine.so; do
  resolved=$(echo "$libs" | sed -n "s|^[[:space:]]*$lib => \([^ ]*\) .*|\1|p")
  [ -n "$resolved" ] && [ "$(readlink -f "$resolved")" = "$(readlink -f "$prefix/lib/lanternwise/$lib")" ] ||
    fail "$lib does not resolve from the prefix: $(echo "$libs" | grep -F "$lib")"
done
echo "$libs" | grep -qF "not found" && fail "unresolved libraries: $(echo "$libs" | grep -F 'not found')"
echo "$libs" | grep -qF "$build" && fail "a library resolves from the build tree: $libs"
for binary in "$runner" "$prefix"/lib/lanternwise/*.so; do
  search=$(readelf -d "$binary" | grep -E 'RPATH|RUNPATH')
  case $search in *"$build"*) fail "$(basename "$binary") searches the build tree: $search" ;; esac
done

# 3. The desktop's validators accept the entry and the metadata.
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# 4. The installed executable with a fresh profile, its prefix one the desktop searches:
# the welcome page, whose button goes through the slides to the sample offer.
export XDG_DATA_DIRS=$prefix/share:/usr/share
start_app || finish
wid=$(window)
shot 01-installed-welcome
through_welcome

# 5. Links go to the installed entry; no second entry in the user's applications folder.
grep -qxF "x-scheme-handler/lanternwise=$id.desktop" "$XDG_CONFIG_HOME/mimeapps.list" ||
  fail "mimeapps.list does not name $id.desktop: $(cat "$XDG_CONFIG_HOME/mimeapps.list" 2>&1)"
[ ! -e "$XDG_DATA_HOME/applications/lanternwise.desktop" ] || fail "a per-user entry was written beside the installed one"

# 6. The launcher matches the window by the entry's StartupWMClass.
wm_class=$(timeout 10 xprop -id "$wid" WM_CLASS)
startup_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/$id.desktop")
echo "$wm_class" | grep -qF "\"$startup_class\"" || fail "WM_CLASS $wm_class does not hold StartupWMClass=$startup_class"
stop_app

# 7. Start at login on: the autostart entry starts the installed executable.
set_pref autostart true
start_app || finish
for _ in $(seq 1 100); do [ -f "$XDG_CONFIG_HOME/autostart/LanternWise.desktop" ] && break; sleep 0.1; done
grep -qxF "Exec=$runner -startup" "$XDG_CONFIG_HOME/autostart/LanternWise.desktop" ||
  fail "the autostart entry does not start $runner: $(cat "$XDG_CONFIG_HOME/autostart/LanternWise.desktop" 2>&1)"
# ... an entry the desktop's validator accepts, with the installed icon.
desktop-file-validate "$XDG_CONFIG_HOME/autostart/LanternWise.desktop" || fail "desktop-file-validate of the autostart entry"
icon=$(sed -n 's/^Icon=//p' "$XDG_CONFIG_HOME/autostart/LanternWise.desktop")
[ -n "$icon" ] && [ -f "$prefix/share/icons/hicolor/256x256/apps/$icon.png" ] ||
  fail "the autostart entry's Icon=$icon is not the installed icon"

# 8. The library file, like the preference file, is the user's own.
owner_only "$db" "$prefs"
finish
