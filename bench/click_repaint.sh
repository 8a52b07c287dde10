#!/usr/bin/env bash
# Click to repaint: zqc loads a list of RECORDS records from a loopback server
# (one in three not for Windows), then bench/damage_probe clicks the Windows
# check box through XTest CLICKS times and times each click to the drawing
# that changed the list's rows, from the X server's damage reports. Runs on
# an X server of its own with a window manager; prints every click and the
# medians, for each count of records in turn.
#
#   bench/click_repaint.sh [BUILD_DIR [CLICKS [RECORDS...]]]
#
# BUILD_DIR (default build-bench) holds ui/app/zqc and bench/damage_probe;
# RECORDS default to 10000 100000 1000000.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ -z "${ZQC_CLICK_INNER:-}" ]; then
  export ZQC_CLICK_INNER=1
  exec bash scripts/run-gui-test.sh bash "$root/bench/click_repaint.sh" "$@"
fi

build=$(cd "${1:-build-bench}" && pwd)
clicks=${2:-15}
shift $(($# < 2 ? $# : 2))
counts=("$@")
[ "${#counts[@]}" -gt 0 ] || counts=(10000 100000 1000000)
zqc=$build/ui/app/zqc
probe=$build/bench/damage_probe
for program in "$zqc" "$probe"; do
  [ -x "$program" ] || { echo "missing $program (build it first)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zqc-click.XXXXXX")
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/run"

# The list's place and the Windows check box's middle in zqc's window.
zqc_list=195,70,620,350
windows_box=${ZQC_CLICK_POINT:-26,96}
for records in "${counts[@]}"; do
  python3 "$root/bench/startup_list_server.py" "$records" 0 varied >"$work/port" &
  server_pid=$!
  for _ in $(seq 600); do [ -s "$work/port" ] && break; sleep 0.05; done
  port=$(head -n 1 "$work/port")
  echo "== $records records"
  "$probe" click --title "Zorqa Contribution" --list "$zqc_list" --click "$windows_box" --clicks "$clicks" \
    --timeout 120 -- env -C "$work/run" "ZQC_SERVER=127.0.0.1:$port" \
    "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent" "$zqc"
  kill "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  : >"$work/port"
done
