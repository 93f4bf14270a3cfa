#!/usr/bin/env bash
# Makes the Debian package from the build (as `make package` does, into a temporary
# folder) and checks it as Debian does: its files, its Depends (the linked libraries'
# packages and the QML modules' ones), lintian without errors, and apt resolving every
# dependency on this machine; its version is the build's, named in its changelog and its
# executable, and installing it over the package of the commit before is an upgrade.
# Usage: package_deb.sh BUILD_DIR SOURCE_DIR RELEASE_VERSION
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
release=$3
for tool in cpack dpkg-deb dpkg-shlibdeps lintian apt-get cmake python3; do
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

# The build's version (LanternWiseBuildVersion.cmake), Debian revision 1, in the package,
# at the top of its changelog and in the executable, which shows it in About.
version=$(dpkg-deb -f "$deb" Version)
expected=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")-1
echo "Version: $version"
[ "$version" = "$expected" ] || fail "the package's version $version is not the build's $expected"
case "$version" in "$release"-1 | "$release"+git*-1) ;; *) fail "the version $version is neither $release nor a snapshot of it" ;; esac
mkdir -p "$out/files"
dpkg-deb -x "$deb" "$out/files"
changelog=$(zcat "$out/files/usr/share/doc/lanternwise/changelog.Debian.gz" | head -n1)
echo "changelog: $changelog"
case "$changelog" in "lanternwise ($version) "*) ;; *) fail "the changelog does not name $version: $changelog" ;; esac
# (Qt keeps string literals as UTF-16.)
python3 -c 'import sys; sys.exit(sys.argv[2].encode("utf-16-le") not in open(sys.argv[1], "rb").read())' \
  "$out/files/usr/bin/lanternwise" "${version%-1}" || fail "the executable does not carry its version ${version%-1}"

# The package of the commit before, installed here (as a dpkg status file says), is
# upgraded by this one.
# (The commit before the one built, which HEAD may have left since.)
built=${version%-1}
previous=$(cmake -DSOURCE_DIR="$source_dir" -DRELEASE="$release" -DCOMMIT="${built##*.}~1" \
  -P "$source_dir/cmake/LanternWiseBuildVersion.cmake")-1
if [ "$version" = "$release-1" ] || [ "$previous" = "$release-1" ]; then
  echo "no snapshot before this one here (a release, an override or no history): the upgrade is not tried"
else
  dpkg --compare-versions "$version" gt "$previous" || fail "$version does not order after $previous, the commit before"
  arch=$(dpkg-deb -f "$deb" Architecture)
  { awk -v RS= -v ORS='\n\n' '!/^Package: lanternwise\n/' /var/lib/dpkg/status
    printf 'Package: lanternwise\nStatus: install ok installed\nPriority: optional\nSection: utils\nMaintainer: x\nArchitecture: %s\nVersion: %s\nDescription: the build of the commit before\n\n' "$arch" "$previous"
  } >"$out/status"
  apt-get install --simulate --no-install-recommends -o Debug::NoLocking=1 -o Dir::State::status="$out/status" "$deb" >"$out/upgrade.log" 2>&1 ||
    { cat "$out/upgrade.log"; fail "apt-get cannot install the package over $previous"; }
  echo "over $previous: $(grep -E '^Inst lanternwise|upgraded,' "$out/upgrade.log" | tr '\n' ' ')"
  grep -qF "Inst lanternwise [$previous] ($version" "$out/upgrade.log" && grep -qE '^1 upgraded,' "$out/upgrade.log" ||
    { cat "$out/upgrade.log"; fail "apt-get does not upgrade $previous to $version"; }
fi

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
