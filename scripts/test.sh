#!/usr/bin/env bash
# Sets up, builds and runs every test of zqc: the unit and loopback tests in a
# normal build and again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then every fuzzer for a bounded time, in parallel, then zqc-server and zqc-cli
# built alone without the desktop program (-DZQC_GUI=OFF, build-server) with their
# tests, then the Windows programs and their tests under Wine
# (scripts/windows-stage.sh). Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/common.sh

bash scripts/setup-deps.sh

werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
jobs=$zqc_jobs
fuzz_seconds=${ZQC_FUZZ_SECONDS:-60}

echo "== build (warnings as errors: $werror)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQC_WERROR=$werror >/dev/null
ninja -C build -j "$jobs"

echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZQC_SANITIZE=ON -DZQC_BENCH=OFF \
  -DZQC_WERROR=$werror >/dev/null
ninja -C build-asan -j "$jobs"

# Every fuzzer for fuzz_seconds, side by side (one per core).
scripts/fuzz.sh --seconds "$fuzz_seconds"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/with-keyring.sh ctest --test-dir build-asan -j "$jobs" --output-on-failure

echo "== tests"
scripts/with-keyring.sh ctest --test-dir build -j "$jobs" --output-on-failure

# zqc-server and zqc-cli alone, as server/README.md builds them: no wxWidgets
# or GTK may creep into them.
echo "== build and tests without the desktop program (-DZQC_GUI=OFF)"
cmake -S . -B build-server -G Ninja -DZQC_GUI=OFF -DCMAKE_BUILD_TYPE=Release -DZQC_WERROR=$werror >/dev/null
ninja -C build-server -j "$jobs"
ctest --test-dir build-server -j "$jobs" --output-on-failure

# The 32-bit Windows programs, their installer and the tests that run under
# Wine; ZQC_SKIP_WINDOWS=1 leaves them out of a quick local run.
if [ "${ZQC_SKIP_WINDOWS:-}" != "1" ]; then
  bash scripts/windows-stage.sh
fi
