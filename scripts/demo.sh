#!/usr/bin/env bash
# Shows zqc at work: sets up the Debian packages (saying which before it
# installs any), builds zqc, zqc-cli and zqc-server (Release, in build-demo;
# a failing build shows its errors) and prints where they are, starts
# zqc-server with its sample library on a free loopback port and a fresh data
# directory, and starts zqc against it from a fresh demo directory whose
# zqc.prefs names that server and the sample library's demo user. With a display, zqc runs there until its window is
# closed. Without one (or with --headless) it runs on an X server of its own:
# the script waits for the window, saves a screenshot, prints its path and
# stops everything it started. The server's data and the demo directory are
# thrown away at the end.
#
#   bash scripts/demo.sh [--headless] [--screenshot FILE] [--window-only] [--no-setup]
#
#   --headless      use a private X server even when DISPLAY is set
#   --screenshot F  where the screenshot goes (implies --headless);
#                   default build-demo/demo-screenshot.png
#   --window-only   the screenshot shows the main window with its frame, not the screen
#   --no-setup      skip scripts/setup-deps.sh
#
# ZQC_JOBS=N sets the build's parallel jobs (default: the processors).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/common.sh"
build=${ZQC_DEMO_BUILD:-$root/build-demo}

headless=0
setup=1
window_only=0
shot=""
inner=0
while [ "$#" -gt 0 ]; do
  case "$1" in
    --headless) headless=1 ;;
    --screenshot) shift; shot=${1:?--screenshot needs a file}; headless=1 ;;
    --window-only) window_only=1 ;;
    --no-setup) setup=0 ;;
    --on-this-display) inner=1 ;;  # used by the script itself, under run-gui-test.sh
    -h|--help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "$0: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done

# Inner part: zqc is started from $ZQC_DEMO_DIR on the current (private)
# display; once its window is up and drawn the screen or the window is saved
# to $ZQC_DEMO_SHOT and the window is closed as a user would.
if [ "$inner" = 1 ]; then
  zqc_log="$ZQC_DEMO_WORK/zqc.log"
  (cd "$ZQC_DEMO_DIR" && exec "$build/ui/app/zqc") >"$zqc_log" 2>&1 &
  zqc_pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Zorqa Contribution' 2>/dev/null | head -n 1 || true)
  if [ -z "$window" ]; then
    echo "$0: the main window did not appear; zqc said:" >&2
    cat "$zqc_log" >&2
    kill "$zqc_pid" 2>/dev/null || true
    exit 1
  fi
  # Let the list load and the window paint.
  sleep 2
  if [ "$window_only" = 1 ]; then
    /usr/bin/import -window "$window" -frame "$ZQC_DEMO_SHOT"
  else
    /usr/bin/import -window root "$ZQC_DEMO_SHOT"
  fi
  # Close it the way a user does (the window manager's Alt+F4): zqc writes
  # its geometry and ends with status 0.
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$zqc_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$zqc_pid" 2>/dev/null; then
    echo "$0: zqc did not end after its window was closed; stopping it" >&2
    kill "$zqc_pid" 2>/dev/null || true
    wait "$zqc_pid" 2>/dev/null || true
    exit 1
  fi
  status=0
  wait "$zqc_pid" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$0: zqc ended with status $status; it said:" >&2
    cat "$zqc_log" >&2
    exit 1
  fi
  exit 0
fi

if [ "$setup" = 1 ]; then
  echo "== checking the Debian packages that zqc needs (scripts/setup-deps.sh names any it installs)"
  bash "$root/scripts/setup-deps.sh"
fi
if [ -z "${DISPLAY:-}" ]; then
  headless=1
fi

echo "== building zqc, zqc-cli and zqc-server in $build"
mkdir -p "$build"
build_log="$build/demo-build.log"
# Quiet when it works; the whole output when it does not.
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQC_TESTS=OFF -DZQC_BENCH=OFF &&
       ninja -C "$build" -j "$zqc_jobs" zqc zqc-cli zqc-server; } >"$build_log" 2>&1; then
  cat "$build_log" >&2
  echo "$0: the build failed (its output above, also in $build_log)" >&2
  exit 1
fi
echo "   zqc:        $build/ui/app/zqc"
echo "   zqc-cli:    $build/cli/zqc-cli"
echo "   zqc-server: $build/server/zqc-server"

work=$(mktemp -d "${TMPDIR:-/tmp}/zqc-demo.XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free port and prints the address it is bound to.
"$build/server/zqc-server" --listen 127.0.0.1:0 --data "$work/server-data" --seed \
  >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
address=""
for _ in $(seq 200); do
  address=$(sed -n 's/^listening on \(.*\)$/\1/p' "$work/server.out" | head -n 1)
  [ -n "$address" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$address" ]; then
  echo "$0: zqc-server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
echo "== zqc-server with the sample library at $address"

# The demo user of the sample library owns some contributions, so Edit and
# Delete can be tried on them. Its password is public and this file is thrown
# away at the end; the first Save in the preferences window moves it to the
# secret store.
demo="$work/demo"
mkdir -p "$demo" "$work/downloads"
printf '[General]\r\nPreferenceServer = %s\r\nPreferenceTempDir = %s/\r\n[Contributor]\r\nPreferenceUser = demo\r\nPreferencePassword = demo\r\n' \
  "$address" "$work/downloads" >"$demo/zqc.prefs"

if [ "$headless" = 0 ]; then
  echo "== zqc on $DISPLAY (close its window to end the demo)"
  (cd "$demo" && "$build/ui/app/zqc")
  exit 0
fi

[ -n "$shot" ] || shot="$build/demo-screenshot.png"
mkdir -p "$(dirname "$shot")"
shot=$(cd "$(dirname "$shot")" && pwd)/$(basename "$shot")
echo "== zqc on a private X server"
args=(--on-this-display)
[ "$window_only" = 1 ] && args+=(--window-only)
ZQC_DEMO_WORK="$work" ZQC_DEMO_DIR="$demo" ZQC_DEMO_SHOT="$shot" ZQC_DEMO_BUILD="$build" \
  bash "$root/scripts/run-gui-test.sh" bash "$0" "${args[@]}"
echo "screenshot: $shot"
