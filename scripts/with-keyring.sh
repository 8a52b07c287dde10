#!/usr/bin/env bash
# Runs a command with a private, unlocked Secret Service: its own D-Bus session
# bus, a throw-away home and XDG directories, and gnome-keyring's secrets
# component unlocked with a fixed password. Exits with the command's status.
#
#   scripts/with-keyring.sh ctest --test-dir build -R Secret
#
# Inside, ZQC_REQUIRE_SECRET_SERVICE=1 makes the password store tests fail
# instead of skip when the store cannot be reached, and
# ZQC_SECRET_SERVICE_SANDBOX=1 allows the tests that change the keyring itself.
set -euo pipefail

if [ "$#" -eq 0 ]; then
  echo "usage: $0 command [arguments...]" >&2
  exit 2
fi
for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (Debian packages dbus, gnome-keyring)" >&2
    exit 127
  fi
done

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/zqc-keyring.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT

# The part that runs on the private bus. It starts the daemon, waits until the
# daemon owns its bus name, runs the command and stops the daemon again.
inside='
set -uo pipefail
sandbox=$1
shift
export HOME=$sandbox/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$sandbox/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

bus_call() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    "org.freedesktop.DBus.$1" string:org.freedesktop.secrets 2>/dev/null
}

# An empty password would make the daemon ask for one through a prompt.
if ! printf "zqc-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
  echo "with-keyring: gnome-keyring-daemon did not start" >&2
  exit 1
fi
# The daemon takes its bus name a moment after --unlock returns.
for _ in $(seq 100); do
  case $(bus_call NameHasOwner) in *true*) break ;; esac
  sleep 0.1
done
daemon=$(bus_call GetConnectionUnixProcessID | awk "{ print \$NF }")
if [ -z "$daemon" ]; then
  echo "with-keyring: the Secret Service did not appear on the bus" >&2
  exit 1
fi

export ZQC_REQUIRE_SECRET_SERVICE=1 ZQC_SECRET_SERVICE_SANDBOX=1
"$@"
status=$?
kill "$daemon" 2>/dev/null
exit $status
'

set +e
dbus-run-session -- bash -c "$inside" with-keyring "$sandbox" "$@"
status=$?
set -e
exit $status
