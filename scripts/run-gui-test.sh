#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb (1280 x 1024, 24 bits) on a
# display number it picks itself, with the openbox window manager, and
# throw-away cache and data directories for the toolkit. Exits with the
# command's status. GUI tests run through it, so they can run side by side.
# With --at-spi the command also gets an accessibility bus of its own (a
# private session bus and at-spi-bus-launcher on it) and GTK's accessibility
# bridge on; everything started for it ends with the command.
#
#   scripts/run-gui-test.sh build/ui/main/window/main_window_tests
#   scripts/run-gui-test.sh --at-spi /usr/bin/python3 tests/accessibility/accessibility_test.py ...
set -uo pipefail

at_spi=0
if [ "${1:-}" = "--at-spi" ]; then
  at_spi=1
  shift
fi
if [ "$#" -eq 0 ]; then
  echo "usage: $0 [--at-spi] command [arguments...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null; then
  echo "$0: Xvfb is missing (Debian package xvfb)" >&2
  exit 127
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zqc-gui.XXXXXX")
xvfb_pid=""
wm_pid=""
bus_pid=""
launcher_pid=""
cleanup() {
  # The launcher runs in a process group of its own, with the accessibility
  # bus and the registry daemon it starts: the group goes with it.
  [ -n "$launcher_pid" ] && kill -- "-$launcher_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd makes Xvfb choose a free display and write its number once it
# accepts connections, so parallel runs never race for a number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "$0: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
display=$(tr -d '[:space:]' <"$work/display")
if [ -z "$display" ]; then
  echo "$0: Xvfb gave no display number" >&2
  exit 1
fi
export DISPLAY=":$display"

export XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Under LeakSanitizer, the caches the desktop libraries keep are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/lsan-toolkit.supp:print_suppressions=0"

if [ "$at_spi" = 1 ]; then
  launcher=/usr/libexec/at-spi-bus-launcher
  if [ ! -x "$launcher" ] || ! command -v dbus-daemon >/dev/null; then
    echo "$0: --at-spi needs dbus-daemon and $launcher (Debian packages dbus-daemon, at-spi2-core)" >&2
    exit 127
  fi
  # A session bus with no service directories: nothing else starts on it.
  cat >"$work/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --nofork --config-file="$work/session.conf" >"$work/dbus.log" 2>&1 &
  bus_pid=$!
  for _ in $(seq 200); do
    [ -S "$work/bus" ] && break
    sleep 0.05
  done
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
  setsid "$launcher" --launch-immediately >"$work/at-spi.log" 2>&1 &
  launcher_pid=$!
  # The launcher owns org.a11y.Bus once the accessibility bus is up.
  for _ in $(seq 200); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.05
  done
  unset NO_AT_BRIDGE GTK_A11Y
else
  # No accessibility bus to look for under a bare X server.
  export NO_AT_BRIDGE=1 GTK_A11Y=none
fi

if [ "${ZQC_GUI_NO_WM:-}" != "1" ] && command -v openbox >/dev/null; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  # Let the window manager take the screen before the first window maps.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
fi

"$@"
