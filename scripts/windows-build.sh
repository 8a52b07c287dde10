#!/usr/bin/env bash
# Builds the 32-bit Windows programs in one command: wxWidgets for MSW (built
# once, then taken from its cache by scripts/build-wxmsw.sh), then zqc.exe and
# zqc-cli.exe, static, warnings as errors; and leaves in OUTDIR
#
#   zqc.exe  zqc-cli.exe  zqc-<version>-win32.zip  zqc-<version>-setup.exe
#
#   scripts/windows-build.sh OUTDIR
#   ZQC_JOBS=6 scripts/windows-build.sh OUTDIR     # parallel jobs (default: the processors)
#   ZQC_NO_INSTALL=1 scripts/windows-build.sh OUTDIR   # never call apt-get
#
# The build tree is build-win32-gui/ in the work tree. Exits non-zero when a
# step fails or a program would need a DLL that Windows does not have.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/common.sh"
mkdir -p "$1"
out=$(cd "$1" && pwd)
build="$root/build-win32-gui"
jobs=$zqc_jobs
host=i686-w64-mingw32
version=$(zqc_version "$root")

log() { echo "windows-build: $*" >&2; }

install_missing() {
  local missing=()
  command -v "$host-g++-posix" >/dev/null || missing+=(g++-mingw-w64-i686)
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v makensis >/dev/null || missing+=(nsis)
  command -v zip >/dev/null || missing+=(zip)
  zqc_install --with-recommends windows-build "${missing[@]}"
}

seconds_since() { echo $(($(date +%s) - $1)); }

install_missing

started=$(date +%s)
wx_prefix=$(ZQC_JOBS=$jobs "$root/scripts/build-wxmsw.sh" | tail -1)
log "wxMSW $wx_prefix ($(seconds_since "$started") s)"

# The tests stay out: several need Linux (scripts/windows-check.sh runs the
# windowless ones under Wine).
started=$(date +%s)
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
  -DZQC_WXMSW_PREFIX="$wx_prefix" -DCMAKE_BUILD_TYPE=Release \
  -DZQC_TESTS=OFF -DZQC_BENCH=OFF -DZQC_WERROR=ON >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
ninja -C "$build" -j"$jobs" zqc zqc-cli
log "zqc.exe, zqc-cli.exe ($(seconds_since "$started") s)"

# Only DLLs that come with Windows: a MinGW runtime, wx or library DLL would
# be missing on the users' machines.
for exe in ui/app/zqc.exe cli/zqc-cli.exe; do
  foreign=$("$host-objdump" -p "$build/$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
    grep -iE '^(lib|wx|zlib|pthread)' || true)
  if [ -n "$foreign" ]; then
    log "$exe imports DLLs Windows does not have: $foreign"
    exit 1
  fi
  "$host-strip" -o "$out/$(basename "$exe")" "$build/$exe"
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/zqc-$version"
cp "$out/zqc.exe" "$out/zqc-cli.exe" "$stage/zqc-$version/"
rm -f "$out/zqc-$version-win32.zip"
(cd "$stage" && zip -q -9 -r "$out/zqc-$version-win32.zip" "zqc-$version")

makensis -V2 -DVERSION="$version" -DSOURCE_DIR="$out" -DICON="$root/ui/app/win32/zqc.ico" \
  -DOUTFILE="$out/zqc-$version-setup.exe" "$root/packaging/windows/zqc.nsi" >&2

for file in zqc.exe zqc-cli.exe "zqc-$version-win32.zip" "zqc-$version-setup.exe"; do
  printf '%-28s %10d bytes\n' "$file" "$(stat -c %s "$out/$file")"
done
