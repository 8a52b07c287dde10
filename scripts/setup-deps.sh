#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing zqc need.
# Quiet and quick when everything is already there; says what it installs
# before it does.
#
#   bash scripts/setup-deps.sh            everything (scripts/test.sh, demo)
#   bash scripts/setup-deps.sh --server   only what a -DZQC_GUI=OFF build of
#                                         zqc-server and zqc-cli and its tests
#                                         need: no wxWidgets, GTK or X server
set -euo pipefail
. "$(dirname "$0")/common.sh"

# zqc-server, zqc-cli and their tests, the install and documentation checks.
server_packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsecret-1-dev libboost-dev libsqlite3-dev sqlite3 nlohmann-json3-dev
  python3 systemd man-db groff-base
)
# The desktop program, its window tests, the keyring tests, the fuzzers and
# the desktop files' validators.
desktop_packages=(
  clang libclang-rt-14-dev
  libsecret-tools gnome-keyring dbus
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libgtk-3-dev libxtst-dev libxdamage-dev
  xvfb xauth openbox x11-utils x11-apps xdotool xclip imagemagick librsvg2-bin
  dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi
  fonts-liberation fonts-dejavu-core
  desktop-file-utils appstream
)

case "${1:-}" in
  "") packages=("${server_packages[@]}" "${desktop_packages[@]}") ;;
  --server) packages=("${server_packages[@]}") ;;
  -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "usage: $0 [--server]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
zqc_install "$(basename "$0")" "${missing[@]}" >/dev/null
