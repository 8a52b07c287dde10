#!/usr/bin/env bash
# The Windows part of the test run: builds the 32-bit programs and their
# installer (scripts/windows-build.sh), builds and runs the unit tests under
# Wine (scripts/windows-check.sh), then smoke tests of the built programs
# under Wine against a Linux zqc-server with the sample library, and of the
# installer. Needs the Linux build of zqc-server in build/ (scripts/test.sh
# makes it). Ends with one "N passed, N failed, N skipped" line (the unit
# tests and the smoke checks together); exits non-zero when the build failed
# or anything failed.
#
#   scripts/windows-stage.sh
#   ZQC_JOBS=2 scripts/windows-stage.sh   # parallel jobs (default 6)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-win32-out"
stage_started=$(date +%s)
# Parallel jobs for wxMSW, the programs and the tests.
export ZQC_JOBS=${ZQC_JOBS:-6}

echo "== Windows programs (MinGW-w64, static wxMSW)"
started=$(date +%s)
bash "$root/scripts/windows-build.sh" "$out"
echo "windows-stage: programs built in $(($(date +%s) - started)) s"

passed=0
failed=0
skipped=0
pass() { passed=$((passed + 1)); echo "windows-stage: ok: $*"; }
fail() { failed=$((failed + 1)); echo "windows-stage: FAILED: $*" >&2; }
finish() {
  echo "windows-stage: $(($(date +%s) - stage_started)) s in all"
  echo "windows-stage: $passed passed, $failed failed, $skipped skipped"
  [ "$failed" -eq 0 ]
  exit
}

echo "== Windows tests under Wine"
check_log=$(mktemp "${TMPDIR:-/tmp}/zqc-wincheck.XXXXXX")
check_status=0
bash "$root/scripts/windows-check.sh" 2>&1 | tee "$check_log" || check_status=$?
counts=$(sed -n 's/^windows-check: \([0-9]*\) passed, \([0-9]*\) failed, \([0-9]*\) skipped$/\1 \2 \3/p' "$check_log" | tail -1)
rm -f "$check_log"
if [ -z "$counts" ]; then
  # The build or the prefix failed before any test ran.
  fail "windows-check ended before its tests (exit $check_status)"
else
  read -r p f s <<<"$counts"
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
  # An executable that crashed or hung adds no failed test of its own.
  [ "$check_status" -eq 0 ] || [ "$f" -gt 0 ] || fail "windows-check: an executable did not run to its end"
fi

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

export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
run_wine() { xvfb-run -a timeout 120 wine "$@" 2>/dev/null | tr -d '\r'; }
wineboot -i >/dev/null 2>&1 || true

version=$(run_wine "$out/zqc.exe" --version || true)
if [ "$version" = "zqc 1.22" ]; then pass "zqc.exe --version: $version"; else fail "zqc.exe --version said '$version'"; fi

if [ -z "$address" ]; then
  fail "zqc-server did not start: $(cat "$work/server.log")"
  skipped=$((skipped + 2))
else
  rows=$(run_wine "$out/zqc-cli.exe" --server "$address" --lang en list --limit 0 | wc -l || true)
  if [ "$rows" -gt 0 ] && grep -q 'zqcxmllist.php' "$work/server.log"; then
    pass "zqc-cli.exe listed $rows contributions from $address"
  else
    fail "zqc-cli.exe listed $rows contributions; server log: $(tail -5 "$work/server.log")"
  fi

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
  title=$(xvfb-run -a -s '-screen 0 1280x1024x24' bash "$work/window.sh" 2>/dev/null | tr -d '\r' | tail -n 1 || true)
  wineserver -k >/dev/null 2>&1 || true
  after=$(grep -c 'zqcxmllist.php' "$work/server.log" || true)
  if [ "$title" = "Zorqa Contribution (1.22)" ] && [ "$after" -gt "$before" ]; then
    pass "zqc.exe opened \"$title\" and loaded the list"
  else
    fail "zqc.exe's window was '$title'; list requests before $before, after $after"
  fi
fi

echo "== zqc.exe under Wine driven with real input"
# Clicks and keys through the X server, as a user gives them, with a probe in
# the same prefix that reads the program's focus, list and windows
# (tests/real_input/). ZQC_REAL_INPUT_PENDING names the cases left out until
# the fix of their known fault lands; by default:
#   editor-clicks: the frame around the descriptions and the link lies over
#   those fields and takes their clicks;
#   editor-tabs: Tab skips the read-only fields (EditFileInfo, EditUser).
real_input_pending=${ZQC_REAL_INPUT_PENDING-editor-clicks,editor-tabs}
started=$(date +%s)
probe="$work/zqc-probe.exe"
if ! i686-w64-mingw32-g++-posix -std=c++20 -O2 -static -o "$probe" "$root/tests/real_input/win32_probe.cpp" \
  -luser32 -lgdi32 -lcomctl32 2>"$work/probe-build.log"; then
  fail "the real-input probe did not build: $(cat "$work/probe-build.log")"
else
  # Wine's desktop stays on the X server it started on.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  real_input_status=0
  "$root/scripts/run-gui-test.sh" timeout 600 /usr/bin/python3 "$root/tests/real_input/real_input_test.py" \
    --platform wine --zqc "$out/zqc.exe" --probe "$probe" --server "$root/build/server/zqc-server" \
    --pending "$real_input_pending" 2>&1 | tr -d '\r' | tee "$work/real-input.log" || real_input_status=$?
  wineserver -k >/dev/null 2>&1 || true
  counts=$(sed -n 's/^real-input: \([0-9]*\) passed, \([0-9]*\) failed, \([0-9]*\) left out$/\1 \2 \3/p' \
    "$work/real-input.log" | tail -1)
  if [ -z "$counts" ]; then
    fail "the real-input run ended before its summary (exit $real_input_status)"
  else
    read -r p f s <<<"$counts"
    passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
  fi
fi
echo "windows-stage: real input in $(($(date +%s) - started)) s"

# The installer, silently: the programs land in Program Files, start from
# there, and the uninstaller takes them away again.
run_wine "$out/zqc-1.22-setup.exe" /S >/dev/null || true
installed=""
for dir in "$WINEPREFIX/drive_c/Program Files/Zorqa Contribution" "$WINEPREFIX/drive_c/Program Files (x86)/Zorqa Contribution"; do
  [ -f "$dir/zqc.exe" ] && installed=$dir
done
missing=""
if [ -n "$installed" ]; then
  for file in zqc.exe zqc-cli.exe uninstall.exe; do
    [ -f "$installed/$file" ] || missing="$missing $file"
  done
fi
if [ -z "$installed" ] || [ -n "$missing" ]; then
  fail "the installer left out:${missing:- zqc.exe}"
elif [ "$(run_wine "$installed/zqc.exe" --version || true)" != "zqc 1.22" ]; then
  fail "the installed zqc.exe does not start"
else
  run_wine "$installed/uninstall.exe" /S >/dev/null || true
  # The uninstaller finishes from a copy of itself in the background.
  for _ in $(seq 100); do
    [ -e "$installed/zqc.exe" ] || break
    sleep 0.2
  done
  if [ ! -e "$installed/zqc.exe" ] && [ ! -e "$installed/zqc-cli.exe" ]; then
    pass "the installer ($(stat -c %s "$out/zqc-1.22-setup.exe") bytes) installs into ${installed#"$WINEPREFIX/drive_c/"}, the program starts from there, the uninstaller removes it"
  else
    fail "the uninstaller left the programs"
  fi
fi

finish
