#!/usr/bin/env bash
# Makes the Debian package from the build (as `make package` does, into a temporary
# folder) and checks it as Debian does: its files, its Depends (the linked libraries'
# packages and the QML modules' ones), lintian without errors, and apt resolving every
# dependency on this machine.
# Usage: package_deb.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps lintian apt-get; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing: run scripts/install-deps"; exit 1; }
done
out=$(mktemp -d "${TMPDIR:-/tmp}/lw-deb.XXXXXX")
trap 'rm -rf "$out"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$out"/lanternwise_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { cat "$out/cpack.log"; echo "FAIL: no package written"; exit 1; }
echo "package: $(basename "$deb")"

# The executable, the private libraries, the desktop entry, the icons and the metadata.
contents=$(dpkg-deb -c "$deb")
id=app.lanternwise.LanternWise
for file in usr/bin/lanternwise usr/lib/lanternwise/libApp.so usr/lib/lanternwise/liblw_engine.so \
  usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
  usr/share/icons/hicolor/256x256/apps/$id.png usr/share/icons/hicolor/512x512/apps/$id.png \
  usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/doc/lanternwise/copyright; do
  echo "$contents" | grep -qE " \./$file\$" || fail "the package lacks /$file"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
# The window module is imported by the controls' own Material files, not by the views.
for needed in libqt6core6 libqt6quick6 qml6-module-qtquick-controls qml6-module-qtquick-layouts \
  qml6-module-qtquick-window xdg-utils; do
  case ", $depends," in *", $needed"[\ ,]*) ;; *) fail "Depends lacks $needed" ;; esac
done

# lintian: no errors (warnings are shown and listed in the README).
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

# Every dependency resolves from this machine's package sources.
apt-get install --simulate -o Debug::NoLocking=1 "$deb" >"$out/apt.log" 2>&1 || { cat "$out/apt.log"; fail "apt-get cannot install the package"; }

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
