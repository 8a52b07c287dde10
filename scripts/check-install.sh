#!/usr/bin/env bash
# Installs a build into a throw-away DESTDIR (prefix /usr) and checks the
# result as a packager would: every file in its place, the desktop entry and
# the AppStream metainfo valid, the icons at their sizes, each manual page
# naming every option of its program's --help, the systemd unit accepted by
# systemd-analyze, and the installed programs starting: --version, and the
# installed zqc-server loading its own copy of the sample library, listed by
# the installed zqc-cli. A build with -DZQC_GUI=OFF is checked for the server
# and the command-line program only.
#
#   scripts/check-install.sh BUILD_DIR
#
# Needs desktop-file-validate (desktop-file-utils), appstreamcli (appstream)
# and systemd-analyze (systemd) for a full build; scripts/setup-deps.sh
# installs them.
set -euo pipefail

if [ "$#" -ne 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
  echo "usage: $0 BUILD_DIR (a configured and built zqc build tree)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
app_id=org.zorqa.Contribution
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" | head -n 1; }
version=$(cache_value CMAKE_PROJECT_VERSION)
gui=$(cache_value ZQC_GUI)
case "$gui" in OFF | FALSE | NO | 0) gui=0 ;; *) gui=1 ;; esac

work=$(mktemp -d "${TMPDIR:-/tmp}/zqc-install.XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

root="$work/root"
if ! DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install did not finish" >&2
  exit 1
fi
usr="$root/usr"

programs=(zqc-cli zqc-server)
files=(
  bin/zqc-cli bin/zqc-server
  share/man/man1/zqc-cli.1 share/man/man1/zqc-server.1
  lib/systemd/system/zqc-server.service
  share/zqc-server/seed/contributions.txt
)
if [ "$gui" = 1 ]; then
  programs=(zqc "${programs[@]}")
  files+=(
    bin/zqc share/man/man1/zqc.1 lib/zqc/zqc-viewer.so
    "share/applications/$app_id.desktop"
    "share/metainfo/$app_id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$app_id.svg"
  )
  for size in 16 24 32 48 64 128 256; do
    files+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
  done
fi
for file in "${files[@]}"; do
  [ -s "$usr/$file" ] || fail "$file was not installed"
done
for program in "${programs[@]}"; do
  [ -x "$usr/bin/$program" ] || fail "bin/$program is not executable"
done
# Nothing of the build or source tree may be needed at run time: the sample
# library is a copy, not a link back.
if find "$root" -type l | grep -q .; then
  fail "the install holds symbolic links: $(find "$root" -type l | tr '\n' ' ')"
fi

if [ "$gui" = 1 ]; then
  # The PNG's width and height are the big-endian words at bytes 16 and 20.
  for size in 16 24 32 48 64 128 256; do
    png="$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ -f "$png" ] || continue
    got=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
    [ "$got" = "${size}x${size}" ] || fail "$png is $got, not ${size}x${size}"
  done
  desktop="$usr/share/applications/$app_id.desktop"
  if ! desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || [ -s "$work/desktop.log" ]; then
    fail "desktop-file-validate: $(cat "$work/desktop.log")"
  fi
  for line in "Name=Zorqa Contribution" "Exec=zqc" "Icon=$app_id" "Categories=Development;"; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks '$line'"
  done
  metainfo="$usr/share/metainfo/$app_id.metainfo.xml"
  if ! appstreamcli validate --no-net "$metainfo" >"$work/metainfo.log" 2>&1; then
    fail "appstreamcli validate: $(cat "$work/metainfo.log")"
  fi
  grep -qF "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
  grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
fi

# Each manual page is well-formed roff and names every option of --help.
for program in "${programs[@]}"; do
  page="$usr/share/man/man1/$program.1"
  [ -f "$page" ] || continue
  if ! groff -man -Tutf8 -ww -z "$page" >"$work/groff.log" 2>&1 || [ -s "$work/groff.log" ]; then
    fail "$program.1: $(cat "$work/groff.log")"
  fi
  status=0
  "$usr/bin/$program" --help >"$work/help.txt" 2>&1 || status=$?
  [ "$status" = 0 ] || fail "$program --help ended with status $status"
  sed 's/\\-/-/g' "$page" >"$work/page.txt"
  # "--option=value" is how a usage text names the form, not an option.
  for option in $(grep -oE -- '--[a-z][a-z0-9-]*' "$work/help.txt" | grep -vx -- --option | sort -u); do
    grep -qF -- "$option" "$work/page.txt" || fail "$program.1 does not mention $option (in $program --help)"
  done
done

# The unit as installed, with its program looked up inside DESTDIR and its
# Documentation= page found in the installed manual.
unit="$usr/lib/systemd/system/zqc-server.service"
if [ -f "$unit" ]; then
  grep -qx "ExecStart=/usr/bin/zqc-server .*--data /var/lib/zqc-server.*" "$unit" ||
    fail "zqc-server.service does not start /usr/bin/zqc-server with --data /var/lib/zqc-server"
  for line in StateDirectory=zqc-server NoNewPrivileges=yes ProtectSystem=strict PrivateTmp=yes; do
    grep -qxF "$line" "$unit" || fail "zqc-server.service lacks $line"
  done
  grep -qxE "DynamicUser=yes|User=.+" "$unit" || fail "zqc-server.service runs as no user of its own"
  mkdir -p "$work/unit"
  sed "s|^ExecStart=/usr/|ExecStart=$usr/|" "$unit" >"$work/unit/zqc-server.service"
  if ! MANPATH="$usr/share/man" systemd-analyze verify "$work/unit/zqc-server.service" >"$work/unit.log" 2>&1; then
    fail "systemd-analyze verify: $(cat "$work/unit.log")"
  fi
fi

# Without the desktop program nothing may pull in the toolkit.
if [ "$gui" = 0 ]; then
  for program in "${programs[@]}"; do
    [ -x "$usr/bin/$program" ] || continue
    toolkit=$(ldd "$usr/bin/$program" | grep -oE 'lib(wx_[a-z0-9_]+|gtk-[0-9]|gdk-[0-9]|X11)[^ ]*' | sort -u | tr '\n' ' ' || true)
    [ -z "$toolkit" ] || fail "$program of a -DZQC_GUI=OFF build needs $toolkit"
  done
fi

# The installed programs start.
for program in "${programs[@]}"; do
  [ -x "$usr/bin/$program" ] || continue
  status=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$usr/bin/$program" --version 2>&1) || status=$?
  [ "$status" = 0 ] && [ "$out" = "$program $version" ] ||
    fail "$program --version gave status $status and '$(head -n 1 <<<"$out")', not '$program $version'"
done

# The installed server with --seed and no --seed-dir loads the installed copy;
# the installed zqc-cli lists it.
if [ -x "$usr/bin/zqc-server" ] && [ -x "$usr/bin/zqc-cli" ]; then
  "$usr/bin/zqc-server" --listen 127.0.0.1:0 --data "$work/data" --seed \
    >"$work/server.out" 2>"$work/server.log" &
  server_pid=$!
  address=""
  for _ in $(seq 200); do
    address=$(sed -n 's/^listening on \(.*\)$/\1/p' "$work/server.out" | head -n 1)
    [ -n "$address" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$address" ]; then
    fail "the installed zqc-server did not start: $(cat "$work/server.log")"
  else
    mkdir -p "$work/cwd"
    listed=$(cd "$work/cwd" && "$usr/bin/zqc-cli" --server "$address" list --limit 0 | wc -l) ||
      fail "the installed zqc-cli could not list the installed server's library"
    [ "${listed:-0}" -gt 0 ] || fail "the installed server holds no sample contribution: $(cat "$work/server.log")"
  fi
fi

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "install into DESTDIR: ${#files[@]} files, ${#programs[@]} programs checked"
