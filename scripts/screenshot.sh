#!/usr/bin/env bash
# Remakes docs/main-window.png: the main window at its default size with the
# sample library, on a private X server (see scripts/demo.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec bash "$root/scripts/demo.sh" --screenshot "$root/docs/main-window.png" --window-only "$@"
