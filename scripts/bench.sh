#!/usr/bin/env bash
# Builds the benchmarks in Release and runs each of them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQC_TESTS=OFF >/dev/null
ninja -C build-bench
for b in build-bench/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  case "$b" in
    *_gui_bench) bash scripts/run-gui-test.sh "$b" "$@" ;;  # needs a display of its own
    *) "$b" "$@" ;;
  esac
done
