#!/usr/bin/env bash
# The application as a screen reader's registry lists it, on a private X server (started by
# run-with-xvfb) with a session bus and an accessibility bus of the test's own: it appears
# once, named LanternWise, with its window, also with Qt's GTK platform theme, which starts
# GTK (and would start GTK's own accessibility bridge) inside the application.
# Skips (77) without at-spi2-core's bus launcher or dbus-daemon.
# Usage: x11_accessibility_registry.sh LANTERNWISE
runner=$1
name=a11y-registry
. "$(dirname "$0")/../support/x11-app.sh"
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "at-spi2-core is not installed; skipping"; exit 77; }
command -v dbus-daemon >/dev/null 2>&1 || { echo "dbus-daemon is not installed; skipping"; exit 77; }

bus_pid="" launcher_pid=""
stop_buses() {
  local helpers=""
  [ -n "$launcher_pid" ] && helpers=$(pgrep -P "$launcher_pid" 2>/dev/null | tr '\n' ' ')
  # shellcheck disable=SC2086
  kill $launcher_pid $helpers $bus_pid 2>/dev/null
}
trap 'stop_buses; cleanup' EXIT

# The session bus, then the accessibility bus that screen readers and applications meet on.
read -r address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -s -d ' ')
export DBUS_SESSION_BUS_ADDRESS=$address
"$launcher" --launch-immediately >"$home/launcher.log" 2>&1 &
launcher_pid=$!
a11y=""
for _ in $(seq 1 200); do
  a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
    tr -d ' ')
  [ -n "$a11y" ] && break
  sleep 0.1
done
[ -n "$a11y" ] || { echo "FAIL: the accessibility bus did not start"; exit 1; }

registry() { # registry PROPERTY: a property of the registry's root ("ChildCount")
  dbus-send --bus="$a11y" --print-reply=literal --dest=org.a11y.atspi.Registry /org/a11y/atspi/accessible/root \
    org.freedesktop.DBus.Properties.Get string:org.a11y.atspi.Accessible "string:$1" 2>/dev/null | awk '{print $NF}'
}
applications() { # the bus names of the applications on the registry
  dbus-send --bus="$a11y" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/accessible/root \
    org.a11y.atspi.Accessible.GetChildren 2>/dev/null | grep -o '":[0-9.]*"' | tr -d '"'
}
property() { # property BUS PROPERTY: a property of an application's root
  dbus-send --bus="$a11y" --print-reply=literal --dest="$1" /org/a11y/atspi/accessible/root \
    org.freedesktop.DBus.Properties.Get string:org.a11y.atspi.Accessible "string:$2" 2>/dev/null |
    sed 's/^ *variant *//; s/^int32 //'
}

themes=(default)
[ -f "$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null)/platformthemes/libqgtk3.so" ] && themes+=(gtk3)
mkdir -p "$(dirname "$prefs")"
echo '{"version": 1}' >"$prefs"
for theme in "${themes[@]}"; do
  if [ "$theme" = default ]; then unset QT_QPA_PLATFORMTHEME; else export QT_QPA_PLATFORMTHEME=$theme; fi
  # As when a screen reader runs: Qt's bridge is on.
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  start_app || continue
  ours=""
  for _ in $(seq 1 100); do
    ours=$(for app in $(applications); do [ "$(property "$app" Name)" = LanternWise ] && echo "$app"; done)
    [ -n "$ours" ] && [ "$(property "$(echo "$ours" | head -n 1)" ChildCount)" -ge 1 ] 2>/dev/null && break
    sleep 0.1
  done
  count=$(echo "$ours" | grep -c .)
  echo "theme $theme: $count on the registry"
  [ "$count" -eq 1 ] || fail "theme $theme: LanternWise is $count times on the registry ($(registry ChildCount) applications)"
  for app in $ours; do
    [ "$(property "$app" ChildCount)" -ge 1 ] 2>/dev/null || fail "theme $theme: the application $app shows no window"
  done
  stop_app
done
finish
