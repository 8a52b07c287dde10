#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb (1280 x 1024, 24 bits) on a
# display number it picks itself, with the openbox window manager, and
# throw-away cache and data directories for the toolkit. Exits with the
# command's status. GUI tests run through it, so they can run side by side.
#
#   scripts/run-gui-test.sh build/ui/main/window/main_window_tests
set -uo pipefail

if [ "$#" -eq 0 ]; then
  echo "usage: $0 command [arguments...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null; then
  echo "$0: Xvfb is missing (Debian package xvfb)" >&2
  exit 127
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zqc-gui.XXXXXX")
xvfb_pid=""
wm_pid=""
cleanup() {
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

# No accessibility bus to look for under a bare X server.
export NO_AT_BRIDGE=1 GTK_A11Y=none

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
