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

# The window itself: it opens with its title and loads the list. Wine's
# desktop stays on the X server it started on, so it starts anew on this one.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
before=$(grep -c 'zqcxmllist.php' "$work/server.log" || true)
cat >"$work/window.sh" <<INNER
wine "$out/zqc.exe" --server "$address" >/dev/null 2>&1 &
pid=\$!
title=\$(timeout 60 xdotool search --sync --name '^Zorqa Contribution' getwindowname 2>/dev/null | head -n 1)
sleep 2
kill \$pid 2>/dev/null
echo "\$title"
INNER
title=$(xvfb-run -a -s '-screen 0 1280x1024x24' bash "$work/window.sh" 2>/dev/null | tr -d '\r' | tail -n 1)
wineserver -k >/dev/null 2>&1 || true
[ "$title" = "Zorqa Contribution (1.22)" ] || { echo "windows-stage: zqc.exe's window was '$title'" >&2; exit 1; }
after=$(grep -c 'zqcxmllist.php' "$work/server.log" || true)
[ "$after" -gt "$before" ] || { echo "windows-stage: zqc.exe did not ask for the list" >&2; exit 1; }
echo "windows-stage: zqc.exe opened \"$title\" and loaded the list"

# The installer, silently: the programs land in Program Files, start from
# there, and the uninstaller takes them away again.
run_wine "$out/zqc-1.22-setup.exe" /S >/dev/null
installed=""
for dir in "$WINEPREFIX/drive_c/Program Files/Zorqa Contribution" "$WINEPREFIX/drive_c/Program Files (x86)/Zorqa Contribution"; do
  [ -f "$dir/zqc.exe" ] && installed=$dir
done
[ -n "$installed" ] || { echo "windows-stage: the installer put no zqc.exe in Program Files" >&2; exit 1; }
for file in zqc.exe zqc-cli.exe uninstall.exe; do
  [ -f "$installed/$file" ] || { echo "windows-stage: $file is not installed" >&2; exit 1; }
done
[ "$(run_wine "$installed/zqc.exe" --version)" = "zqc 1.22" ] || { echo "windows-stage: the installed zqc.exe does not start" >&2; exit 1; }
run_wine "$installed/uninstall.exe" /S >/dev/null
# The uninstaller finishes from a copy of itself in the background.
for _ in $(seq 100); do
  [ -e "$installed/zqc.exe" ] || break
  sleep 0.2
done
[ ! -e "$installed/zqc.exe" ] && [ ! -e "$installed/zqc-cli.exe" ] || { echo "windows-stage: the uninstaller left the programs" >&2; exit 1; }
echo "windows-stage: the installer installs into ${installed#"$WINEPREFIX/drive_c/"}, the program starts from there, the uninstaller removes it; $(stat -c %s "$out/zqc-1.22-setup.exe") bytes"
