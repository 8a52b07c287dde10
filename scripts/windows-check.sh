#!/usr/bin/env bash
# Builds the program and its unit tests for 32-bit Windows with MinGW-w64 and
# the static wxMSW of scripts/build-wxmsw.sh (built once, then taken from its
# cache), and runs them with CTest under Wine, as on Linux: Wine is the cross
# build's emulator (scripts/wine-test.sh, set up in cmake/ZqcBuild.cmake),
# which gives the GUI modules an X server and a Wine prefix each. What the
# Windows build leaves out is listed in the CMake files with its reason
# (zqc_skip_on_windows and its kin), and printed here before the tests. The
# first run installs about 600 MB of Debian packages (MinGW-w64, Wine with its
# 32-bit part, GoogleTest sources).
#
#   scripts/windows-check.sh            # install what is missing, build, run
#   ZQC_NO_INSTALL=1 scripts/windows-check.sh   # never call apt-get
#   ZQC_JOBS=4 scripts/windows-check.sh         # parallel jobs (default: the processors)
#   ctest --test-dir build-win32 -R cli_        # again, by hand, once built
#
# The build goes to build-win32/ (its Wine prefix to build-win32/wine, made
# anew by each CTest run). Ends with CTest's own summary and a line
# "N passed, N failed, N skipped" (CTest entries); exits non-zero when the
# build or a test failed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/common.sh"
build="$root/build-win32"
jobs=$zqc_jobs

install_missing() {
  local missing=()
  command -v i686-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-i686)
  command -v wine >/dev/null || missing+=(wine)
  dpkg -s wine32:i386 >/dev/null 2>&1 || missing+=(wine32:i386)
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v Xvfb >/dev/null || missing+=(xvfb)
  command -v openbox >/dev/null || missing+=(openbox)
  command -v xprop >/dev/null || missing+=(x11-utils)
  command -v flock >/dev/null || missing+=(util-linux)
  [ "${#missing[@]}" -eq 0 ] && return
  # wine32 is an i386 package.
  if [ -z "${ZQC_NO_INSTALL:-}" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    zqc_as_root dpkg --add-architecture i386
  fi
  zqc_install --with-recommends windows-check "${missing[@]}"
}

install_missing

wx_prefix=$(ZQC_JOBS=$jobs "$root/scripts/build-wxmsw.sh" | tail -1)

# The build runs the test programs too (GoogleTest's test discovery), through
# the same emulator, which boots the build's Wine prefix first.
mkdir -p "$build"
# FindwxWidgets keeps what it found in the cache: a new wxMSW entry needs a
# fresh one.
if [ -f "$build/CMakeCache.txt" ] &&
  ! grep -qxF "wxWidgets_CONFIG_EXECUTABLE:FILEPATH=$wx_prefix/bin/wx-config" "$build/CMakeCache.txt"; then
  rm -f "$build/CMakeCache.txt"
fi
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
  -DZQC_WXMSW_PREFIX="$wx_prefix" -DCMAKE_BUILD_TYPE=Release \
  -DZQC_WINDOWLESS_ONLY=OFF -DZQC_BENCH=OFF -DZQC_WERROR=ON \
  -DZQC_GTEST_SOURCE_DIR=/usr/src/googletest >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
ninja -C "$build" -j"$jobs"

sed 's/^/windows-check: left out: /' "$build/left-out-on-windows.txt"

# Left by a run that was cut short (the fixture's clean-up did not run).
trap 'bash "$root/scripts/wine-test.sh" --stop "$build/wine"' EXIT
junit="$build/ctest-junit.xml"
rm -f "$junit"
status=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure --output-junit "$junit" || status=$?

# CTest's own counts, from its report.
counts=$(tr '\n\t' '  ' <"$junit" 2>/dev/null |
  sed -n 's/.*<testsuite [^>]*tests="\([0-9]*\)" *failures="\([0-9]*\)" *disabled="\([0-9]*\)" *skipped="\([0-9]*\)".*/\1 \2 \3 \4/p')
if [ -z "$counts" ]; then
  echo "windows-check: CTest gave no report (exit $status)" >&2
  exit 1
fi
read -r total failed disabled skipped <<<"$counts"
skipped=$((skipped + disabled))
echo "windows-check: $((total - failed - skipped)) passed, $failed failed, $skipped skipped"
exit "$status"
