#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing zqc need.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  libsecret-1-dev libsecret-tools gnome-keyring dbus
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libgtk-3-dev libxtst-dev
  xvfb xauth openbox x11-utils xdotool xclip imagemagick librsvg2-bin
  fonts-liberation fonts-dejavu-core
  libboost-dev libsqlite3-dev sqlite3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
