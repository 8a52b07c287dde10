#!/usr/bin/env bash
# Start-up to a filled, painted list: zqc against a loopback list server, and
# next to it the minimal wxWidgets frame with a list (bench/minimal_list_frame),
# started in turn RUNS times each on an X server of their own. A run lasts from
# the start of the program until the first drawing of its window that shows
# the list's top row in the selection colour (bench/damage_probe: the X
# server's damage reports, then the pixels of the list's top rows, where only
# the selected row has a run of 300 pixels of that colour). Prints every run,
# the medians and the ratio zqc / frame.
#
#   bench/startup_paint.sh [BUILD_DIR [RUNS [RECORDS [DELAY_MS]]]]
#
# BUILD_DIR (default build-bench) holds ui/app/zqc, bench/minimal_list_frame
# and bench/damage_probe; RECORDS (default 1000) is the size of the list
# answer; DELAY_MS (default 0) holds each answer back, as a distant server
# would (the frame reads nothing, so it is the yardstick of the loopback case
# only). ZQC_SELECTION_RGB sets the selection colour (default 3584E4, the GTK
# theme's).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ -z "${ZQC_STARTUP_INNER:-}" ]; then
  export ZQC_STARTUP_INNER=1
  exec bash scripts/run-gui-test.sh bash "$root/bench/startup_paint.sh" "$@"
fi

build=$(cd "${1:-build-bench}" && pwd)
runs=${2:-15}
records=${3:-1000}
delay=${4:-0}
rgb=${ZQC_SELECTION_RGB:-3584E4}
zqc=$build/ui/app/zqc
frame=$build/bench/minimal_list_frame
probe=$build/bench/damage_probe
for program in "$zqc" "$frame" "$probe"; do
  [ -x "$program" ] || { echo "missing $program (build it first)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zqc-startup.XXXXXX")
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

python3 "$root/bench/startup_list_server.py" "$records" "$delay" >"$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(head -n 1 "$work/port")

# Milliseconds from the start of the program to its painted selection; the
# list's place in each window: zqc's from its gadget table, the frame's list
# fills its window.
measure() {
  local title=$1 place=$2
  shift 2
  "$probe" start --title "$title" --list "$place" --rgb "$rgb" --timeout 30 -- "$@" ||
    { echo "no painted selection in $title within 30 s" >&2; exit 1; }
}
zqc_list=195,70,620,350
frame_list=0,0,800,600

# zqc starts in a directory of its own (no zqc.prefs) and with no keyring;
# env runs it in place, so that the process timed and ended is zqc itself.
mkdir -p "$work/run"
run_zqc=(env -C "$work/run" "ZQC_SERVER=127.0.0.1:$port" "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent" "$zqc")

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run of each first to warm the caches, not counted; then in turn.
measure "Minimal list frame" "$frame_list" "$frame" >/dev/null
measure "Zorqa Contribution" "$zqc_list" "${run_zqc[@]}" >/dev/null
: >"$work/frame.ms"
: >"$work/zqc.ms"
for run in $(seq "$runs"); do
  f=$(measure "Minimal list frame" "$frame_list" "$frame")
  z=$(measure "Zorqa Contribution" "$zqc_list" "${run_zqc[@]}")
  echo "run $run: frame ${f} ms, zqc ${z} ms"
  echo "$f" >>"$work/frame.ms"
  echo "$z" >>"$work/zqc.ms"
done
frame_median=$(median <"$work/frame.ms")
zqc_median=$(median <"$work/zqc.ms")
echo "median: frame ${frame_median} ms, zqc ${zqc_median} ms ($records records, answered after ${delay} ms), ratio $(awk -v z="$zqc_median" -v f="$frame_median" 'BEGIN { printf "%.2f", z / f }')"
