#!/usr/bin/env bash
# Runs a test program of the Windows build under Wine: CTest's emulator for
# the cross build's tests, and its discovery of GoogleTest cases at build time
# (cmake/ZqcBuild.cmake sets it up).
#
#   wine-test.sh PREFIX program.exe [arguments...]
#       in the Wine prefix PREFIX, booted first if it is not yet; on the X
#       server that --start gave it, or else on $DISPLAY
#   wine-test.sh --own-prefix program.exe [arguments...]
#       in a prefix of its own on $DISPLAY, removed afterwards (the GUI
#       modules, each on the X server of scripts/run-gui-test.sh: Wine's
#       desktop stays on the X server it started on)
#   wine-test.sh --start PREFIX   # the CTest fixture: the prefix made anew,
#                                 # an X server and a Wine server kept for it
#   wine-test.sh --stop PREFIX
#
# The program runs in the locale ZQC_WINE_LOCALE (default C.UTF-8): Wine maps
# file names through the POSIX locale, and takes the user's language from it.
set -uo pipefail

if [ "$#" -lt 2 ]; then
  echo "usage: $0 PREFIX|--own-prefix program.exe [arguments...] | --start|--stop PREFIX" >&2
  exit 2
fi

# No debugger on a crash (it would wait for a user until the time-out), no
# .NET or browser engine to install, no menu entries.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winedbg.exe="
export LC_ALL=${ZQC_WINE_LOCALE:-C.UTF-8}

# boot PREFIX: makes the prefix once; parallel callers (the build's test
# discovery) wait for the first. Wine's processes get no copy of the lock's
# descriptor: one that outlives the boot would hold the lock.
boot() {
  local prefix=$1
  [ -f "$prefix/.zqc-booted" ] && return 0
  mkdir -p "$(dirname "$prefix")"
  (
    flock 8
    if [ ! -f "$prefix/.zqc-booted" ]; then
      mkdir -p "$prefix"
      if ! WINEPREFIX=$prefix wineboot -i >"$prefix.boot.log" 2>&1 8>&-; then
        cat "$prefix.boot.log" >&2
        exit 1
      fi
      touch "$prefix/.zqc-booted"
    fi
  ) 8>"$prefix.lock"
}

stop() {
  local prefix=$1 display pid
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1
  if [ -f "$prefix.display" ]; then
    read -r display pid <"$prefix.display"
    kill "$pid" 2>/dev/null
    rm -f "$prefix.display"
  fi
  return 0
}

start() {
  local prefix=$1 pid display=""
  stop "$prefix"
  # Anew each run: nothing a test stored (credentials, files) outlives it.
  rm -rf "$prefix"
  mkdir -p "$prefix"
  # An X server for the windows that windowless tests make (erase, clipboard,
  # EDIT controls). Detached, with no pipe of CTest's, which would otherwise
  # wait for it.
  rm -f "$prefix.displayfd"
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$prefix.displayfd" </dev/null >"$prefix.xvfb.log" 2>&1 &
  pid=$!
  for _ in $(seq 200); do
    display=$(tr -d '[:space:]' <"$prefix.displayfd" 2>/dev/null)
    [ -n "$display" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$0: Xvfb did not start:" >&2
      cat "$prefix.xvfb.log" >&2
      return 1
    fi
    sleep 0.05
  done
  if [ -z "$display" ]; then
    echo "$0: Xvfb gave no display number" >&2
    kill "$pid" 2>/dev/null
    return 1
  fi
  echo ":$display $pid" >"$prefix.display"
  # The Wine server first, kept until --stop, then the boot on it: Wine's
  # desktop starts once, on that display.
  DISPLAY=":$display" WINEPREFIX=$prefix wineserver -p </dev/null >/dev/null 2>&1
  DISPLAY=":$display" boot "$prefix" || return 1
  echo "Wine prefix $prefix, X display :$display"
}

case $1 in
  --start)
    start "$2"
    exit
    ;;
  --stop)
    stop "$2"
    exit
    ;;
  --own-prefix)
    shift
    work=$(mktemp -d "${TMPDIR:-/tmp}/zqc-wine.XXXXXX")
    export WINEPREFIX="$work/wine"
    status=0
    boot "$WINEPREFIX" && wine "$@" || status=$?
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    rm -rf "$work"
    exit "$status"
    ;;
esac

prefix=$1
shift
boot "$prefix" || exit 1
if [ -f "$prefix.display" ]; then
  read -r display pid <"$prefix.display"
  kill -0 "$pid" 2>/dev/null && export DISPLAY=$display
fi
# The output goes through a file: a Wine service that the program starts
# (and that stays with the Wine server) keeps a copy of its output
# descriptors, and CTest would wait for a pipe until the time-out. Wine writes
# CR LF.
output=$(mktemp "${TMPDIR:-/tmp}/zqc-wine-test.XXXXXX")
trap 'rm -f "$output"' EXIT
status=0
WINEPREFIX=$prefix wine "$@" >"$output" 2>&1 </dev/null || status=$?
tr -d '\r' <"$output"
exit "$status"
