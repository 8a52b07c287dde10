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
#   ZQC_JOBS=2 scripts/windows-stage.sh   # parallel jobs (default: the processors)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/common.sh"
version=$(zqc_version "$root")
out="$root/build-win32-out"
stage_started=$(date +%s)
# Parallel jobs for wxMSW, the programs and the tests.
export ZQC_JOBS=$zqc_jobs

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

said=$(run_wine "$out/zqc.exe" --version || true)
if [ "$said" = "zqc $version" ]; then pass "zqc.exe --version: $said"; else fail "zqc.exe --version said '$said'"; fi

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
  if [ "$title" = "Zorqa Contribution ($version)" ] && [ "$after" -gt "$before" ]; then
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
#   requester-focus: once the file requester of the editor closes, the main
#   window is active and its list has the focus, not the editor. Under Wine
#   the X window manager chooses the window that gets the focus back, and
#   openbox passes over the editor since it has no task-bar button (without
#   wxFRAME_NO_TASKBAR the case passes); Windows gives it back to the owner of
#   the closed dialog, which is the editor.
real_input_pending=${ZQC_REAL_INPUT_PENDING-requester-focus}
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

# The installer. A standard user cannot write in Program Files, where the
# Start-menu shortcut starts zqc; Wine runs as root here, so the installed
# folder is made unwritable for the test (immutable for root, read-only for
# another user), and the program started from the shortcut must keep its
# settings in the user's application data, where zqc-cli finds them and the
# stored password too. The installer and uninstaller speak the system's
# language; a silent uninstall keeps the settings and the password, and
# /REMOVESETTINGS removes them. A probe in the prefix reads the windows'
# texts, the folder and the Credential Manager.
echo "== The installer under Wine"
started=$(date +%s)
setup="$out/zqc-$version-setup.exe"
installer_probe="$work/installer-probe.exe"
locked=""
lock_folder() {
  if [ "$(id -u)" -eq 0 ]; then chattr +i "$1" 2>/dev/null || return 1; else chmod a-w "$1" || return 1; fi
  locked=$1
  # The lock holds only where the file system keeps it.
  ! touch "$1/.writable" 2>/dev/null || { rm -f "$1/.writable"; unlock_folder; return 1; }
}
unlock_folder() {
  [ -n "$locked" ] || return 0
  if [ "$(id -u)" -eq 0 ]; then chattr -i "$locked" 2>/dev/null || true; else chmod u+w "$locked" || true; fi
  locked=""
}
trap 'unlock_folder; cleanup' EXIT
# A fresh Wine server on a fresh X server for each program with windows.
restart_wine() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}
# The title and texts of the window "... Zorqa Contribution VERSION ..." that
# PROGRAM opens with Wine's language taken from LOCALE.
window_texts() {
  local locale=$1
  shift
  restart_wine
  cat >"$work/texts.sh" <<'INNER'
probe=$1
shift
wine "$@" >/dev/null 2>&1 &
wine "$probe" texts "Zorqa Contribution $version"
INNER
  LC_ALL=$locale xvfb-run -a timeout 120 bash "$work/texts.sh" "$installer_probe" "$@" 2>/dev/null |
    tr -d '\r' | sed 's/[[:space:]]*$//' || true
  restart_wine
}
probe_run() { wine "$installer_probe" "$@" 2>/dev/null | tr -d '\r'; }
# The uninstaller finishes from a copy of itself in the background: the
# program's folder goes at the end of its first part, the settings after it.
uninstall() {
  run_wine "$installed/uninstall.exe" /S "$@" >/dev/null || true
  for _ in $(seq 100); do
    [ -e "$installed" ] || break
    sleep 0.2
  done
  sleep 1
}
in_window() { grep -qxF "$2" <<<"$1"; }

installer_checks() {
  if ! i686-w64-mingw32-g++-posix -std=c++20 -O2 -static -municode -o "$installer_probe" \
    "$root/packaging/windows/tests/installer_probe.cpp" -ladvapi32 -lshell32 -lole32 -luuid 2>"$work/installer-probe.log"; then
    fail "the installer probe did not build: $(cat "$work/installer-probe.log")"
    return
  fi
  local texts_fr texts_en texts_de
  texts_fr=$(window_texts fr_FR.UTF-8 "$setup")
  texts_en=$(window_texts en_US.UTF-8 "$setup")
  texts_de=$(window_texts de_DE.UTF-8 "$setup")
  if in_window "$texts_fr" "Installation de Zorqa Contribution $version" && in_window "$texts_en" "Zorqa Contribution $version Setup" &&
    in_window "$texts_de" "Zorqa Contribution $version Setup"; then
    pass "the installer speaks French on a French system, English on an English or a German one"
  else
    fail "the installer's windows were: French system: $(head -3 <<<"$texts_fr" | tr '\n' '|'); English system: $(head -3 <<<"$texts_en" | tr '\n' '|'); German system: $(head -3 <<<"$texts_de" | tr '\n' '|')"
  fi

  run_wine "$setup" /S >/dev/null || true
  installed=""
  for dir in "$WINEPREFIX/drive_c/Program Files/Zorqa Contribution" "$WINEPREFIX/drive_c/Program Files (x86)/Zorqa Contribution"; do
    [ -f "$dir/zqc.exe" ] && installed=$dir
  done
  local missing="" file
  if [ -n "$installed" ]; then
    for file in zqc.exe zqc-cli.exe uninstall.exe; do
      [ -f "$installed/$file" ] || missing="$missing $file"
    done
  fi
  local shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zorqa Contribution.lnk"
  [ -f "$shortcut" ] || missing="$missing the Start-menu shortcut"
  if [ -z "$installed" ] || [ -n "$missing" ]; then
    fail "the installer left out:${missing:- zqc.exe}"
    return
  elif [ "$(run_wine "$installed/zqc.exe" --version || true)" != "zqc $version" ]; then
    fail "the installed zqc.exe does not start"
    return
  fi

  local appdata settings target
  appdata=$(probe_run appdata || true)
  settings="$(winepath -u "$appdata" 2>/dev/null)/Zorqa Contribution"
  target="zqc:$appdata\\Zorqa Contribution\\zqc.prefs"
  if [ -z "$appdata" ]; then
    fail "the probe found no application data folder"
  elif [ -z "$address" ]; then
    skipped=$((skipped + 2))
    echo "windows-stage: skipped: the settings of the program started from the shortcut (no zqc-server)"
  elif ! lock_folder "$installed"; then
    skipped=$((skipped + 2))
    echo "windows-stage: skipped: the settings of the program started from the shortcut (the file system here cannot make ${installed#"$WINEPREFIX/drive_c/"} unwritable)"
  else
    # Started as the Start menu starts it, in the folder the shortcut names,
    # and closed as a user closes it, which stores the window's place.
    restart_wine
    cat >"$work/shortcut.sh" <<INNER
wine start 'C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Zorqa Contribution.lnk' >/dev/null 2>&1
timeout 60 xdotool search --sync --name '^Zorqa Contribution' >/dev/null 2>&1
sleep 2
wine taskkill /im zqc.exe >/dev/null 2>&1
for _ in \$(seq 100); do [ -f "$settings/zqc.prefs" ] && break; sleep 0.2; done
sleep 1
INNER
    ZQC_SERVER=$address xvfb-run -a -s '-screen 0 1280x1024x24' timeout 120 bash "$work/shortcut.sh" >/dev/null 2>&1 || true
    restart_wine
    if grep -q '^PreferenceMainWidth = ' "$settings/zqc.prefs" 2>/dev/null && [ ! -e "$installed/zqc.prefs" ]; then
      pass "zqc started from the shortcut in its unwritable folder keeps zqc.prefs in %APPDATA%\\Zorqa Contribution"
    else
      fail "zqc started from the shortcut: %APPDATA%\\Zorqa Contribution holds '$(ls -A "$settings" 2>/dev/null | tr '\n' ' ')'$([ -e "$installed/zqc.prefs" ] && echo ", and a zqc.prefs is in the program's folder")"
    fi

    # zqc-cli started there reads the same file (the server, the user) and
    # the password stored under that file's name: without one it stops
    # before sending; with one the server gets the new contribution.
    mkdir -p "$settings"
    printf 'PreferenceServer = %s\r\n[Contributor]\r\nPreferenceUser = demo\r\n' "$address" >>"$settings/zqc.prefs"
    local before after without with
    before=$(grep -c 'zqcxmlcreate.php' "$work/server.log" || true)
    cat >"$work/cli.sh" <<INNER
cd "$installed" && wine zqc-cli.exe --lang en add --category Link --link http://example.org/ --description "Installed" >/dev/null 2>&1
INNER
    without=0
    env -u ZQC_SERVER bash "$work/cli.sh" || without=$?
    echo demo | probe_run store "$target" >/dev/null || true
    with=0
    env -u ZQC_SERVER bash "$work/cli.sh" || with=$?
    after=$(grep -c 'zqcxmlcreate.php' "$work/server.log" || true)
    if [ "$without" -eq 2 ] && [ "$with" -eq 0 ] && [ "$after" -eq $((before + 1)) ]; then
      pass "zqc-cli started in the program's folder takes the server, the user and the stored password from %APPDATA%\\Zorqa Contribution"
    else
      fail "zqc-cli in the program's folder: exit $without without a stored password (2 expected), $with with one; creates on the server $before, then $after"
    fi
  fi
  unlock_folder

  local kept_en="Uninstalling keeps your settings and your stored password. Check the box below to remove them too."
  local kept_fr="La désinstallation conserve vos réglages et votre mot de passe enregistré. Cochez la case ci-dessous pour les supprimer aussi."
  texts_fr=$(window_texts fr_FR.UTF-8 "$installed/uninstall.exe")
  texts_en=$(window_texts en_US.UTF-8 "$installed/uninstall.exe")
  if in_window "$texts_fr" "Désinstallation de Zorqa Contribution $version" && in_window "$texts_fr" "$kept_fr" &&
    in_window "$texts_en" "Zorqa Contribution $version Uninstall" && in_window "$texts_en" "$kept_en"; then
    pass "the uninstaller says in French or English that it keeps the settings and the stored password"
  else
    fail "the uninstaller's windows were: French system: $(tr '\n' '|' <<<"$texts_fr"); English system: $(tr '\n' '|' <<<"$texts_en")"
  fi

  # Settings to keep or remove, also where no program wrote them above.
  mkdir -p "$settings"
  [ -f "$settings/zqc.prefs" ] || printf '[General]\r\n' >"$settings/zqc.prefs"
  echo demo | probe_run store "$target" >/dev/null || true
  uninstall
  local credential
  credential=$(probe_run credential "$target" || true)
  if [ -e "$installed/zqc.exe" ] || [ -e "$installed/zqc-cli.exe" ]; then
    fail "the uninstaller left the programs"
  elif [ ! -f "$settings/zqc.prefs" ] || [ "$credential" != present ]; then
    fail "the silent uninstall took away the settings ($([ -f "$settings/zqc.prefs" ] && echo kept || echo removed)) or the password ($credential)"
  else
    pass "the installer ($(stat -c %s "$setup") bytes) installs into ${installed#"$WINEPREFIX/drive_c/"}; the silent uninstall removes the programs, keeps the settings and the stored password"
  fi

  run_wine "$setup" /S >/dev/null || true
  # A save cut short leaves a temporary copy beside the file.
  printf 'x' >"$settings/.zqc.prefs.1.0.1f.tmp"
  uninstall /REMOVESETTINGS
  credential=$(probe_run credential "$target" || true)
  if [ ! -e "$settings" ] && [ "$credential" = absent ]; then
    pass "uninstall /S /REMOVESETTINGS removes the settings folder and the stored password"
  else
    fail "uninstall /S /REMOVESETTINGS left: $(ls -A "$settings" 2>/dev/null | tr '\n' ' ') password $credential"
  fi
}
installer_checks
echo "windows-stage: installer in $(($(date +%s) - started)) s"

finish
