#!/usr/bin/env bash
# The Windows part of the test run: builds the 32-bit programs and their
# installer (scripts/windows-build.sh), runs the windowless libraries' tests
# and the erase hook's under Wine (scripts/windows-check.sh), then a smoke test
# of the built programs under Wine against a Linux zqc-server with the sample
# library. Needs the Linux build of zqc-server in build/ (scripts/test.sh makes
# it). Exits non-zero on the first failure.
#
#   scripts/windows-stage.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-win32-out"

echo "== Windows programs (MinGW-w64, static wxMSW)"
started=$(date +%s)
bash "$root/scripts/windows-build.sh" "$out"
echo "windows-stage: programs built in $(($(date +%s) - started)) s"

echo "== Windows tests under Wine"
bash "$root/scripts/windows-check.sh"

echo "== Windows programs under Wine against zqc-server"
work=$(mktemp -d "${TMPDIR:-/tmp}/zqc-winsmoke.XXXXXX")
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  WINEPREFIX="$work/wine" wineserver -k >/dev/null 2>&1 || true
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$root/build/server/zqc-server" --listen 127.0.0.1:0 --data "$work/data" --seed >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
address=""
for _ in $(seq 200); do
  address=$(sed -n 's/^listening on \(.*\)$/\1/p' "$work/server.out" | head -n 1)
  [ -n "$address" ] && break
  sleep 0.05
done
[ -n "$address" ] || { echo "windows-stage: zqc-server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
run_wine() { xvfb-run -a timeout 120 wine "$@" 2>/dev/null | tr -d '\r'; }
wineboot -i >/dev/null 2>&1 || true

version=$(run_wine "$out/zqc.exe" --version)
[ "$version" = "zqc 1.22" ] || { echo "windows-stage: zqc.exe --version said '$version'" >&2; exit 1; }
rows=$(run_wine "$out/zqc-cli.exe" --server "$address" --lang en list --limit 0 | wc -l)
[ "$rows" -gt 0 ] || { echo "windows-stage: zqc-cli.exe listed nothing" >&2; cat "$work/server.log" >&2; exit 1; }
grep -q 'zqcxmllist.php' "$work/server.log" || { echo "windows-stage: the server saw no list request" >&2; exit 1; }
echo "windows-stage: zqc.exe --version: $version; zqc-cli.exe listed $rows contributions from $address"
