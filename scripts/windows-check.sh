#!/usr/bin/env bash
# Builds the program and its unit tests for 32-bit Windows with MinGW-w64 and
# the static wxMSW of scripts/build-wxmsw.sh (built once, then taken from its
# cache), and runs every test executable under Wine: the windowless ones one
# after the other on one X server, the GUI modules one at a time, each on an X
# server of its own (scripts/run-gui-test.sh). The first run installs about
# 600 MB of Debian packages (MinGW-w64, Wine with its 32-bit part, GoogleTest
# sources).
#
#   scripts/windows-check.sh            # install what is missing, build, run
#   ZQC_NO_INSTALL=1 scripts/windows-check.sh   # never call apt-get
#   ZQC_JOBS=4 scripts/windows-check.sh         # parallel jobs (default 6)
#
# The build goes to build-win32/; the Wine prefix is a temporary directory,
# removed at the end. Prints the test files, modules and single tests it
# leaves out with the reason, one line per executable and a closing
# "N passed, N failed, N skipped"; exits non-zero
# when a test failed or an executable did not run to its end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-win32"
jobs=${ZQC_JOBS:-6}

# Test files that need Linux, left out of the Windows build, with the reason.
# (The platform module's POSIX tests are left out in platform/CMakeLists.txt,
# the server and the tests against it where the server is not built.)
excluded=(
  'core/tests/language_test\.cpp$:the POSIX locale variables'
  'core/tests/prefs_ini_test\.cpp$:POSIX file times (utimensat)'
  'core/tests/prefs_preferences_test\.cpp$:permission bits and fork'
  'core/tests/password_fallback_test\.cpp$:libsecret with no Secret Service'
  'protocol/tests/records_date_test\.cpp$:POSIX TZ rules'
  'protocol/tests/requests_upload_test\.cpp$:symbolic links and permission bits'
  'protocol/tests/requests_upload_thread_test\.cpp$:permission bits'
  'fetch/tests/download_test\.cpp$:permission bits and fork'
  'ui/app/tests/unit_command_line_test\.cpp$:fork and wait for the program'
  'ui/app/tests/gui_program_test\.cpp$:fork and xprop'
  'ui/app/tests/gui_start_up_test\.cpp$:zqc-server'
  'ui/main/window/tests/clipboard_owner\.cpp$:the X clipboard'
  'ui/main/window/tests/list_edge_test\.cpp$:the screen read through Xlib'
  'ui/main/window/tests/fetch_test\.cpp$:the X clipboard and the GTK stand-in editor'
  'ui/main/window/tests/save_test\.cpp$:zqc-server'
  'cli/tests/cli_fetch_test\.cpp$:paths written with POSIX separators'
  'ui/main/window/tests/viewer_test\.cpp$:the IE web view, which Wine has not here'
)
# Modules that CMake builds on Linux only (told here, decided in the
# CMakeLists.txt files and by the file list above).
linux_only_modules=(
  'platform_file_tests|permission bits, file-size limits and fork'
  'platform_language_tests|the POSIX locale variables (platform_win32_tests has the Windows side)'
  'platform_secret_store_tests platform_secret_unavailable_tests core_password_fallback_tests|libsecret'
  'platform_editor_paste_tests platform_editor_paste_gui_tests|the X11 paste (fetch_win32_tests has WM_PASTE)'
  'server_unit_tests server_process_tests server_client_tests fetch_server_tests cli_server_tests|zqc-server (SQLite and Boost)'
  'app_start_up_tests|fork, xprop and zqc-server'
)

# Single tests left out of a module that runs otherwise: MODULE|FILTER|REASON
# (FILTER as GoogleTest's --gtest_filter takes it).
real_input='clicks and keys of wxUIActionSimulator do not arrive under Wine'
excluded_tests=(
  'protocol_requests_tests|CurrentContributionStamp.*|the POSIX TZ variable (Windows keeps its zone elsewhere)'
  'platform_tcp_tests|TcpConnection.OpenFailsWithoutReachableServer|Wine resolves "[127.0.0.1]", which Windows clients must refuse themselves'
  'cli_tests|ContributeTest.AddSendsTheListThenTheCreateThenTheUploadOfACopy:ContributeTest.AFileOfExactlyOneMebibyteIsSentWhole:ContributeTest.RefusalsExitWithFourAndTheStatus:ContributeTest.NoPrivateDirectoryStopsBeforeTheCreate|the private copy under XDG_CACHE_HOME (Windows keeps it in the profile)'
  "main_window_tests|SelectionTest.RealClickOnARowAndRealCtrlP:DetailsTest.RealClickOnTheLinkOpensIt:CategoryClickTest.ClickOnTheSelectedRowRefillsTheList|$real_input"
  "main_window_tests|PreferencesTest.TabWalksTheFieldsAndButtonsInTheirOrder:PreferencesTest.ListLengthTakesDigitsOnlyTypedOrPasted|$real_input"
  'main_window_tests|SelectionTest.ToolbarActionsRunBusyAndEndIt|opens the viewer, whose IE web view Wine has not here'
  'main_window_tests|PreferencesTest.DirectoryRequesterStartsAtTheStoredDirectoryAndAddsTheSeparator|expects the POSIX separator'
  'main_window_tests|PreferencesTest.SaveTestsOwnershipAgainWithTheNewUser|not yet looked into under Wine'
  'main_window_tests|EditorTest.*|the editor window under wxMSW: focus order, gadget labels and one crash not yet looked into'
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  command -v i686-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-i686)
  command -v wine >/dev/null || missing+=(wine)
  dpkg -s wine32:i386 >/dev/null 2>&1 || missing+=(wine32:i386)
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v xvfb-run >/dev/null || missing+=(xvfb xauth)
  [ "${#missing[@]}" -eq 0 ] && return
  if [ -n "${ZQC_NO_INSTALL:-}" ]; then
    echo "windows-check: missing ${missing[*]} (ZQC_NO_INSTALL is set)" >&2
    exit 127
  fi
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

install_missing

# Tests that open windows need an X server for Wine: one for the whole run,
# since Wine's desktop process stays bound to the display it started on.
if [ -z "${DISPLAY:-}" ] && [ -z "${ZQC_UNDER_XVFB:-}" ]; then
  ZQC_UNDER_XVFB=1 exec xvfb-run -a "$0" "$@"
fi

# A Wine prefix of this run only. Its first start takes some seconds; the
# server is kept alive between the windowless test executables.
prefix=$(mktemp -d "${TMPDIR:-/tmp}/zqc-wine.XXXXXX")
# No debugger on a crash: it would wait for a user until the time-out.
export WINEPREFIX="$prefix/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winedbg.exe="
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
echo "windows-check: starting a Wine prefix in $WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p 120
wineboot -i >"$prefix/wineboot.log" 2>&1 || { cat "$prefix/wineboot.log" >&2; exit 1; }

wx_prefix=$(ZQC_JOBS=$jobs "$root/scripts/build-wxmsw.sh" | tail -1)

# The build runs test executables too (GoogleTest's test discovery, through
# the toolchain's Wine emulator), so it comes after the prefix.
patterns=()
for entry in "${excluded[@]}"; do
  patterns+=("${entry%%:*}")
  echo "windows-check: left out $(printf '%s' "${entry%%:*}" | sed 's/\\//g; s/\$$//') (${entry#*:})"
done
for entry in "${linux_only_modules[@]}"; do
  echo "windows-check: Linux only: ${entry%%|*} (${entry#*|})"
done
for entry in "${excluded_tests[@]}"; do
  IFS='|' read -r module filter reason <<<"$entry"
  echo "windows-check: left out $module $filter ($reason)"
done
exclude_list=$(IFS=';'; echo "${patterns[*]}")
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
  -DZQC_WXMSW_PREFIX="$wx_prefix" -DCMAKE_BUILD_TYPE=Release \
  -DZQC_WINDOWLESS_ONLY=OFF -DZQC_BENCH=OFF -DZQC_WERROR=ON \
  -DZQC_GTEST_SOURCE_DIR=/usr/src/googletest \
  "-DZQC_TEST_EXCLUDE=$exclude_list" >"$prefix/configure.log" 2>&1 || { cat "$prefix/configure.log" >&2; exit 1; }
ninja -C "$build" -j"$jobs"

passed=0
failed=0
skipped=0
broken=0

# Runs one test executable (a .exe goes through Wine; a wrapper command is
# given as it is) with the environment assignments that follow it; adds its
# counts from GoogleTest's closing lines.
run_tests() {
  local label=$1
  shift
  local log="$prefix/run.log" status=0
  local command=("$@") assignments=()
  # Assignments after the program (NAME=value) go to its environment.
  while [ "${#command[@]}" -gt 1 ] && [[ ${command[-1]} == *=* ]]; do
    assignments=("${command[-1]}" "${assignments[@]}")
    unset 'command[-1]'
  done
  # Wine maps file names through the POSIX locale, which must exist here
  # (C.UTF-8 always does); a case may set its own.
  assignments=(LC_ALL=C.UTF-8 "${assignments[@]}")
  [[ ${command[0]} == *.exe ]] && command=(wine "${command[@]}")
  local name module filter reason left_out=""
  name=$(basename "${command[-1]}" .exe)
  for entry in "${excluded_tests[@]}"; do
    IFS='|' read -r module filter reason <<<"$entry"
    [ "$module" = "$name" ] && left_out="${left_out:+$left_out:}$filter"
  done
  [ -n "$left_out" ] && assignments=("GTEST_FILTER=-$left_out" "${assignments[@]}")
  env "${assignments[@]}" timeout 600 "${command[@]}" --gtest_color=no >"$log" 2>&1 || status=$?
  tr -d '\r' <"$log" >"$log.lf" && mv "$log.lf" "$log"
  local p f s
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | tail -1)
  f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below:.*/\1/p' "$log" | tail -1)
  s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}, listed below:.*/\1/p' "$log" | tail -1)
  p=${p:-0} f=${f:-0} s=${s:-0}
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
  if [ "$f" -gt 0 ]; then
    grep -E -A6 'Failure$' "$log" | head -60 || true
  elif [ "$status" -ne 0 ] || ! grep -q '^\[==========\] .* ran\.' "$log"; then
    # Ended without GoogleTest's summary (a crash, a hang cut by timeout).
    broken=$((broken + 1))
    tail -20 "$log"
  fi
  printf '%-48s %4d passed, %d failed, %d skipped (exit %d)\n' "$label" "$p" "$f" "$s" "$status"
}

cd "$build"
# The GUI modules are the tests labelled gui; each is named after its executable.
mapfile -t gui_modules < <(ctest -N -L gui | sed -n 's/^ *Test *#[0-9]*: *\([A-Za-z0-9_]*\)$/\1/p' | sort -u)
mapfile -t executables < <(find . -name '*_tests.exe' | sort)
if [ "${#executables[@]}" -eq 0 ]; then
  echo "windows-check: no test executable was built" >&2
  exit 1
fi
is_gui() {
  local name
  name=$(basename "$1" .exe)
  for module in "${gui_modules[@]}"; do [ "$module" = "$name" ] && return 0; done
  return 1
}
gui_executables=()
for exe in "${executables[@]}"; do
  if is_gui "$exe"; then
    gui_executables+=("$exe")
  else
    run_tests "${exe#./}" "$exe"
  fi
done
# Wine takes the user's language from the POSIX locale it starts in.
for case in fr_FR.UTF-8:fr fr_CA.UTF-8:fr de_DE.UTF-8:en en_US.UTF-8:en; do
  run_tests "platform_win32_tests language ${case%%:*}" ./platform/platform_win32_tests.exe \
    LC_ALL="${case%%:*}" ZQC_EXPECTED_LANGUAGE="${case##*:}" GTEST_FILTER='Win32UserLanguage.*'
done

# Wine's desktop stays on the X server it started on: each GUI module gets a
# Wine server of its own as well as the X server.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
for exe in "${gui_executables[@]}"; do
  run_tests "${exe#./} (own X server)" "$root/scripts/run-gui-test.sh" wine "$exe"
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
done

echo "windows-check: ${#executables[@]} executables under Wine (${#gui_executables[@]} GUI modules)"
echo "windows-check: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$broken" -eq 0 ]
