#!/usr/bin/env bash
# Builds wxWidgets 3.2 for MSW (i686-w64-mingw32, static) from Debian's own
# source package, with the libpng and expat it needs, into a cache outside the
# work tree:
#
#   ${XDG_CACHE_HOME:-$HOME/.cache}/zqc-wxmsw/<debian version>-<script hash>
#
# A cache entry is used only when its stamp file exists (written last), so an
# interrupted build is redone. Everything but the result goes to stderr; the
# last line of stdout is the prefix. With a variable name as argument, a line
# NAME=PREFIX comes first, for a caller that evaluates it (a CI step).
#
# Runs with the same key take turns on a lock (flock on <key>.lock beside
# the entry): a second run waits for the first, then takes its result from the
# cache, or builds anew if the first did not finish.
#
#   prefix=$(scripts/build-wxmsw.sh | tail -1)
#   ZQC_JOBS=6 scripts/build-wxmsw.sh      # parallel make (default 2)
#   ZQC_NO_INSTALL=1 scripts/build-wxmsw.sh   # never call apt-get
#   ZQC_WXMSW_STAND_IN=cmd scripts/build-wxmsw.sh   # for the lock's test:
#       cmd PREFIX WORKDIR in place of the build, version "stand-in", no apt
set -euo pipefail

out_var=${1:-}
jobs=${ZQC_JOBS:-2}
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/zqc-wxmsw"
host=i686-w64-mingw32

log() { echo "build-wxmsw: $*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

apt_install() {
  if [ -n "${ZQC_NO_INSTALL:-}" ]; then
    log "missing $* (ZQC_NO_INSTALL is set)"
    exit 127
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$@" >&2
}

# apt-get source needs deb-src lines; Debian's default sources have none.
ensure_deb_src() {
  if apt-cache showsrc wxwidgets3.2 2>/dev/null | grep -q '^Version:'; then
    return
  fi
  if [ -n "${ZQC_NO_INSTALL:-}" ]; then
    log "no deb-src entry for wxwidgets3.2 (ZQC_NO_INSTALL is set)"
    exit 127
  fi
  log "adding a deb-src entry for bookworm"
  as_root tee /etc/apt/sources.list.d/zqc-deb-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  as_root apt-get update -qq >&2
}

install_missing() {
  local missing=()
  command -v "$host-g++-posix" >/dev/null || missing+=(g++-mingw-w64-i686)
  command -v "$host-windres" >/dev/null || missing+=(binutils-mingw-w64-i686)
  [ -f "/usr/$host/lib/libz.a" ] || missing+=(libz-mingw-w64-dev)
  command -v dpkg-source >/dev/null || missing+=(dpkg-dev)
  command -v cmake >/dev/null || missing+=(cmake)
  command -v make >/dev/null || missing+=(make)
  [ "${#missing[@]}" -eq 0 ] || apt_install "${missing[@]}"
}

source_version() {
  apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -1
}

finish() {
  [ -z "$out_var" ] || echo "$out_var=$1"
  echo "$1"
}

stand_in=${ZQC_WXMSW_STAND_IN:-}
if [ -n "$stand_in" ]; then
  wx_version=stand-in
else
  ensure_deb_src
  install_missing
  wx_version=$(source_version wxwidgets3.2)
fi
script_hash=$(sha256sum "$0" | cut -c1-12)
key="${wx_version//[^A-Za-z0-9.+-]/_}-$script_hash"
prefix="$cache_root/$key"
stamp="$prefix/.zqc-complete"
work="$cache_root/$key.work"

# Held until this script ends: the work directory and the entry are this
# run's alone.
mkdir -p "$cache_root"
exec 9>"$cache_root/$key.lock"
if ! flock -n 9; then
  log "waiting for another run that holds $cache_root/$key.lock"
  flock 9
fi

if [ -f "$stamp" ]; then
  log "cached: $prefix"
  finish "$prefix"
  exit 0
fi

log "building wxMSW $wx_version into $prefix (make -j$jobs)"
rm -rf "$prefix"
rm -rf "$work"
mkdir -p "$work" "$prefix"
start=$(date +%s)

fetch_source() {
  local package=$1
  mkdir -p "$work/src/$package"
  (cd "$work/src/$package" && apt-get source -qq "$package" >"$work/apt-source-$package.log" 2>&1) || {
    cat "$work/apt-source-$package.log" >&2
    exit 1
  }
  find "$work/src/$package" -mindepth 1 -maxdepth 1 -type d | head -1
}

cmake_static() {
  local name=$1 src=$2
  shift 2
  cmake -S "$src" -B "$work/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" \
    >"$work/configure-$name.log" 2>&1 || { tail -40 "$work/configure-$name.log" >&2; exit 1; }
}

cmake_install() {
  local name=$1
  cmake --build "$work/build-$name" -j"$jobs" >"$work/build-$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/build-$name.log" 2>&1 ||
    { tail -40 "$work/build-$name.log" >&2; exit 1; }
}

build_wx() {
  # A toolchain of this script only, so the cache key covers it.
  toolchain="$work/toolchain.cmake"
  cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$host $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

  # Debian's +dfsg tarball of wxWidgets carries no libpng, expat, zlib: zlib is
  # Debian's MinGW package; libpng and expat are built from their own sources.
  log "libpng"
  png_src=$(fetch_source libpng1.6)
  cmake_static png "$png_src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
  cmake_install png

  log "expat"
  expat_src=$(fetch_source expat)
  [ -f "$expat_src/CMakeLists.txt" ] || expat_src="$expat_src/expat"
  cmake_static expat "$expat_src" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
    -DEXPAT_BUILD_PKGCONFIG=OFF
  # Debian's security patch tests "#if XML_DTD == 1"; expat's CMake writes a
  # bare "#define XML_DTD", which makes that a syntax error.
  sed -i -E 's/^#define (XML_DTD|XML_NS|XML_GE)[[:space:]]*$/#define \1 1/' \
    "$work/build-expat/expat_config.h"
  cmake_install expat

  log "wxWidgets (configure)"
  wx_src=$(fetch_source wxwidgets3.2)
  mkdir -p "$work/build-wx"
  # XML_STATIC: expat's header would otherwise declare its functions as DLL
  # imports, which the static library does not provide.
  (cd "$work/build-wx" && "$wx_src/configure" \
    --host=$host --build="$(gcc -dumpmachine)" \
    CC=$host-gcc-posix CXX=$host-g++-posix \
    CPPFLAGS="-I$prefix/include -DXML_STATIC" LDFLAGS="-L$prefix/lib" \
    --prefix="$prefix" \
    --with-msw --disable-shared --disable-debug_info \
    --with-zlib=sys --with-libpng=sys --with-expat=sys --with-regex=builtin \
    --without-libjpeg --without-libtiff --without-liblzma --without-opengl \
    --enable-webview --enable-webviewie --disable-webviewedge \
    --disable-stc --disable-richtext --disable-propgrid --disable-ribbon \
    --disable-aui --disable-xrc --disable-mediactrl --disable-sound \
    >"$work/configure-wx.log" 2>&1) || { tail -40 "$work/configure-wx.log" >&2; exit 1; }

  log "wxWidgets (make)"
  make -C "$work/build-wx" -j"$jobs" >"$work/build-wx.log" 2>&1 ||
    { grep -E -m20 'error|Error' "$work/build-wx.log" >&2; tail -20 "$work/build-wx.log" >&2; exit 1; }
  make -C "$work/build-wx" install >>"$work/build-wx.log" 2>&1 ||
    { tail -40 "$work/build-wx.log" >&2; exit 1; }
}

if [ -n "$stand_in" ]; then
  "$stand_in" "$prefix" "$work"
else
  build_wx
fi

# The build tree is large and of no use once installed; keep the logs.
mkdir -p "$prefix/share/zqc-wxmsw-logs"
cp "$work"/*.log "$prefix/share/zqc-wxmsw-logs/"
rm -rf "$work"

echo "wxwidgets3.2 $wx_version, built in $(($(date +%s) - start)) s" >"$stamp"
log "built in $(($(date +%s) - start)) s"
finish "$prefix"
