#!/usr/bin/env bash
# The Debian package as a user installs it on a fresh Debian system: a minimal root made
# by debootstrap from this machine's own Debian package source, the package installed
# into it by apt-get with its Recommends, and the installed executable started there as
# an ordinary user with a fresh profile on the private X server until the welcome page
# shows its text and leads to the sample offer. Then, with the window module taken away,
# a start must end in the "could not start" window naming that module, with an exit code
# other than 0.
# Usage: clean_system.sh BUILD_DIR   (as root, run by run-with-xvfb)
#
# Everything that mounts runs in a mount namespace of its own, so no mount outlives the
# test, however it ends; the root is removed afterwards without crossing into any file
# system. In a chroot (a debootstrap root, as many CI systems run their jobs in) the root
# is no mount point, and unshare cannot make the namespace's mounts private ("cannot
# change root filesystem propagation"): there the namespace keeps the propagation it
# inherits, and the test's folder is bound onto itself and made private first, so what
# is mounted below it stays inside. Where no mount namespace can be made at all (no
# right to mount), the test is skipped with unshare's reason. The base root debootstrap makes is kept as a tar file in LW_CLEAN_ROOT_CACHE
# (default /var/cache/lanternwise-tests), named after what it is made from: the mirror,
# the suite, the architecture, debootstrap's version and the date of the mirror's Release
# file, so a mirror that has moved on makes a new one. LW_CLEAN_ROOT_CACHE=none keeps none.
set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --in-private-mounts ]; then
  build=$(cd "$1" && pwd)
  if [ "$(id -u)" -ne 0 ]; then
    echo "clean_system: debootstrap and chroot need root; skipping"
    exit 77
  fi
  for tool in debootstrap cpack unshare chroot wget xdotool python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing: run scripts/install-deps --test"; exit 1; }
  done
  propagation=private
  if ! refusal=$(unshare --mount --propagation private true 2>&1); then
    propagation=unchanged
    if ! unshare --mount --propagation unchanged true 2>/dev/null; then
      echo "clean_system: no mount namespace can be made here ($refusal); skipping"
      exit 77
    fi
    echo "clean_system: $refusal (a chroot?): the test's folder is made a private mount instead"
  fi
  work=$(mktemp -d "${TMPDIR:-/tmp}/lw-clean.XXXXXX")
  # The folder's own mount, which a shared mount around a chroot passes to this namespace
  # too; everything else was mounted below it, privately.
  unbind_work() {
    [ "$propagation" = unchanged ] || return 0
    while grep -qF " $work " /proc/self/mountinfo; do umount -l "$work" || break; done
  }
  # In process and mount namespaces of their own: stopped from outside (a CTest time-out),
  # unshare takes its child with it, the kernel every other process of the namespace, and
  # with the last of them every mount; the root goes here.
  inner=""
  trap '[ -n "$inner" ] && kill "$inner" 2>/dev/null; wait; unbind_work; rm -rf --one-file-system "$work"; exit 1' INT TERM
  unshare --mount --propagation "$propagation" --pid --fork --kill-child \
    "$0" --in-private-mounts "$work" "$build" "$propagation" &
  inner=$!
  wait "$inner"
  status=$?
  trap - INT TERM
  unbind_work
  if grep -qF " $work/" /proc/self/mountinfo; then
    echo "FAIL: mounts are left below $work:"
    grep -F " $work/" /proc/self/mountinfo
    exit 1
  fi
  rm -rf --one-file-system "$work"
  exit $status
fi

# --- inside the mount namespace
work=$2
build=$3
root=$work/root
start=$SECONDS
step() { echo "== $(($SECONDS - start)) s: $*"; }
die() { echo "FAIL: $*"; exit 1; }
if [ "$4" = unchanged ]; then
  mount --bind "$work" "$work" && mount --make-rprivate "$work" || die "cannot make $work a private mount"
fi

# This machine's Debian package source: each Debian suite apt reads (its main and
# updates, its security updates), from `apt-cache policy`.
sources=$(apt-cache policy | awk '
  /^ *[0-9]+ [a-z]+:\/\// { url = $2; split($3, dist, "/"); suite = dist[1]; component = dist[2]; next }
  /^ *release / { if (url != "" && $0 ~ /o=Debian(,|$)/) print url, suite, component; url = "" }' | sort -u)
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
arch=$(dpkg --print-architecture)
mirror=$(echo "$sources" | awk -v s="$codename" '$2 == s && $3 == "main" { print $1; exit }')
[ -n "$mirror" ] || die "no Debian source for $codename main in this machine's apt configuration: $sources"
step "Debian $codename ($arch) from $mirror"

# The package, made from the build as `make package` makes it.
mkdir -p "$work/deb"
cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; die "cpack"; }
deb=$(ls "$work"/deb/lanternwise_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || die "no package written"
step "package $(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"

# The base root: from the cache when one was made from the same mirror state.
cache_dir=${LW_CLEAN_ROOT_CACHE:-/var/cache/lanternwise-tests}
release_date=$(wget -q -T 30 -O- "$mirror/dists/$codename/InRelease" | sed -n 's/^Date: //p' | head -n1)
recipe="minbase $arch $codename $mirror $(dpkg-query -W -f='${Version}' debootstrap) $release_date"
cached=""
if [ "$cache_dir" != none ] && [ -n "$release_date" ]; then
  cached=$cache_dir/base-$codename-$arch-$(echo "$recipe" | sha256sum | cut -c1-16).tar
fi
# A machine that cannot reach its own package source cannot make a Debian root: that is
# the machine's, not the package's, so the test says so and is skipped.
if [ -z "$release_date" ]; then
  echo "clean_system: $mirror cannot be reached; skipping"
  exit 77
fi
mkdir -p "$root"
if [ -n "$cached" ] && [ -f "$cached" ]; then
  tar -C "$root" --numeric-owner -xpf "$cached" || die "unpacking $cached"
  step "base root from $cached"
else
  debootstrap --variant=minbase --arch="$arch" "$codename" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 40 "$work/debootstrap.log"; tail -n 40 "$root/debootstrap/debootstrap.log" 2>/dev/null; die "debootstrap"; }
  step "base root made by debootstrap"
  if [ -n "$cached" ] && mkdir -p "$cache_dir"; then
    # Written aside and renamed: a run that stops halfway leaves no cache behind.
    rm -f "$cache_dir"/base-"$codename-$arch"-*.tar
    tar -C "$root" --numeric-owner -cpf "$cached.$$" . && mv "$cached.$$" "$cached" || rm -f "$cached.$$"
  fi
fi

# This machine's Debian sources, its name server, and no services started by packages.
echo "$sources" | awk '{ print "deb", $1, $2, $3 }' >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d" && chmod 755 "$root/usr/sbin/policy-rc.d"
cp "$deb" "$root/tmp/"

mounted=()
undo_mounts() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null; done
  mounted=()
}
mount_in_root() { # mount_in_root TYPE DIR
  mount -t "$1" "$1" "$root/$2" || die "mounting $2"
  mounted+=("$root/$2")
}
mount_in_root proc proc
mount_in_root tmpfs dev/shm
mount_in_root tmpfs run

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update -qq >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; undo_mounts; die "apt-get update in the root"; }
in_root apt-get install -y -q "/tmp/$(basename "$deb")" >>"$work/apt.log" 2>&1 ||
  { tail -n 60 "$work/apt.log"; undo_mounts; die "apt-get install of the package"; }
step "installed: $(grep -m1 -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$work/apt.log")"

# An ordinary user, and a fresh profile of its own below the root.
user_id=1000
in_root useradd -M -u "$user_id" -U -s /bin/sh lwuser || { undo_mounts; die "useradd"; }
export TMPDIR=$root/tmp
in_root_as_user() {
  exec chroot --userspec="$user_id:$user_id" "$root" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 \
    DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb HOME="${HOME#"$root"}" XDG_CONFIG_HOME="${XDG_CONFIG_HOME#"$root"}" \
    XDG_DATA_HOME="${XDG_DATA_HOME#"$root"}" XDG_CACHE_HOME="${XDG_CACHE_HOME#"$root"}" \
    XDG_STATE_HOME="${XDG_STATE_HOME#"$root"}" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR#"$root"}" /usr/bin/lanternwise "$@"
}
runner=in_root_as_user
name=clean
. "$here/../support/x11-app.sh"
. "$here/package-steps.sh"
trap 'cleanup; undo_mounts' EXIT
chown -R "$user_id:$user_id" "$home"

# 1. The welcome page, with its text on screen, and its button leading on.
start_app || finish
step "window shown"
shot 01-clean-welcome
broken=$(grep -E 'is not installed|unavailable' "$log")
[ -z "$broken" ] || fail "views failed to load: $broken"
# Text is drawn in dark strokes on the light page; a page that failed to load is blank.
ink=$(pixels_where 'r + g + b < 300' 0 0 "$ww" $((wh * 3 / 4)))
echo "dark pixels of text on the welcome page: $ink"
[ "$ink" -ge 500 ] || fail "the welcome page shows no text ($ink dark pixels)"
# A page that did not load has no button to go on with.
[ "$failures" -eq 0 ] || finish
through_welcome
stop_app
owner_only "$db" "$prefs"

# 2. A view that cannot load: the start-up fails, in a window that names the module.
in_root dpkg --remove --force-depends qml6-module-qtquick-window >>"$work/apt.log" 2>&1 || fail "removing qml6-module-qtquick-window"
start_app || finish
shot 02-clean-could-not-start
wait_log "Start-up failed" 50 || fail "no start-up failure without QtQuick.Window"
# The record's error, which the window shows, follows on lines of its own.
sed -n '/Start-up failed/,$p' "$log" | grep -qF 'module "QtQuick.Window" is not installed' ||
  fail "the start-up failure does not name QtQuick.Window: $(sed -n '/Start-up failed/,+3p' "$log")"
ink=$(pixels_where 'r + g + b < 300' 0 0 "$ww" "$wh")
[ "$ink" -ge 200 ] || fail "the start-up failure window shows no text ($ink dark pixels)"
# Its Close button, at the bottom right, ends the process.
click $((ww - 60)) $((wh - 44))
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "the start-up failure window's Close button did not end the process"
else
  wait "$app_pid" 2>/dev/null
  code=$?
  app_pid=""
  echo "exit code after the start-up failure: $code"
  [ "$code" -ne 0 ] || fail "the failed start-up ended with exit code 0"
fi
step "done"
finish
