#!/usr/bin/env bash
# Builds the libraries without wxWidgets (platform, core, protocol, fetch, the
# background-erase hook of ui/erase) and their unit tests for 32-bit Windows
# with MinGW-w64, and runs every test executable under Wine. For developers,
# not CI: the first run installs about 600 MB of Debian packages (MinGW-w64,
# Wine with its 32-bit part, GoogleTest sources).
#
#   scripts/windows-check.sh            # install what is missing, build, run
#   ZQC_NO_INSTALL=1 scripts/windows-check.sh   # never call apt-get
#
# The build goes to build-win32/; the Wine prefix is a temporary directory,
# removed at the end. Prints one line per executable and a closing
# "N passed, N failed, N skipped"; exits non-zero when a test failed or an
# executable did not run to its end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-win32"

# Test files left out of the Windows build: they need POSIX fixtures (the
# loopback server of tests/support, fork, permission bits, the POSIX locale
# variables, platform/tests/file_temp_dir.h). The platform module's own POSIX
# tests are left out in platform/CMakeLists.txt.
excluded=(
  'core/tests/language_test\.cpp$'
  'core/tests/prefs_ini_test\.cpp$'
  'core/tests/prefs_preferences_test\.cpp$'
  'core/tests/password_fallback_test\.cpp$'
  'protocol/tests/requests_[a-z_]*_test\.cpp$'
  'protocol/tests/transport_exchange_test\.cpp$'
  'protocol/tests/transport_list_test\.cpp$'
  'fetch/tests/download_test\.cpp$'
  'fetch/tests/fetch_thread_test\.cpp$'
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
# server is kept alive between the test executables.
prefix=$(mktemp -d "${TMPDIR:-/tmp}/zqc-wine.XXXXXX")
export WINEPREFIX="$prefix/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
echo "windows-check: starting a Wine prefix in $WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p 120
wineboot -i >"$prefix/wineboot.log" 2>&1 || { cat "$prefix/wineboot.log" >&2; exit 1; }

# The build runs test executables too (GoogleTest's test discovery, through
# the toolchain's Wine emulator), so it comes after the prefix.
exclude_list=$(IFS=';'; echo "${excluded[*]}")
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
  -DZQC_WINDOWLESS_ONLY=ON -DZQC_BENCH=OFF -DZQC_WERROR=ON \
  -DZQC_GTEST_SOURCE_DIR=/usr/src/googletest \
  "-DZQC_TEST_EXCLUDE=$exclude_list" >"$prefix/configure.log" 2>&1 || { cat "$prefix/configure.log" >&2; exit 1; }
ninja -C "$build"

passed=0
failed=0
skipped=0
broken=0

# Runs one executable under Wine, with the environment assignments that follow
# it; adds its counts from GoogleTest's closing lines.
run_tests() {
  local label=$1 exe=$2
  shift 2
  local log="$prefix/run.log" status=0
  env "$@" timeout 600 wine "$exe" --gtest_color=no >"$log" 2>&1 || status=$?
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
mapfile -t executables < <(find . -name '*_tests.exe' | sort)
if [ "${#executables[@]}" -eq 0 ]; then
  echo "windows-check: no test executable was built" >&2
  exit 1
fi
for exe in "${executables[@]}"; do
  run_tests "${exe#./}" "$exe"
done
# Wine takes the user's language from the POSIX locale it starts in.
for case in fr_FR.UTF-8:fr fr_CA.UTF-8:fr de_DE.UTF-8:en en_US.UTF-8:en; do
  run_tests "platform_win32_tests language ${case%%:*}" ./platform/platform_win32_tests.exe \
    LC_ALL="${case%%:*}" ZQC_EXPECTED_LANGUAGE="${case##*:}" GTEST_FILTER='Win32UserLanguage.*'
done

echo "windows-check: ${#executables[@]} executables under Wine"
echo "windows-check: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$broken" -eq 0 ]
