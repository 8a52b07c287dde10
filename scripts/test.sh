#!/usr/bin/env bash
# Sets up, builds and runs every test of zqc: the unit and loopback tests in a
# normal build and again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each fuzzer for a bounded time, then the Windows programs and their
# tests under Wine (scripts/windows-stage.sh). Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup-deps.sh

werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
jobs=$(nproc)
fuzz_seconds=${ZQC_FUZZ_SECONDS:-60}

echo "== build (warnings as errors: $werror)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQC_WERROR=$werror >/dev/null
ninja -C build

echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZQC_SANITIZE=ON -DZQC_BENCH=OFF \
  -DZQC_WERROR=$werror >/dev/null
ninja -C build-asan

echo "== fuzz targets (clang, libFuzzer)"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQC_FUZZ=ON \
  -DZQC_TESTS=OFF -DZQC_BENCH=OFF >/dev/null
ninja -C build-fuzz zqc_fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

for fuzzer in build-fuzz/fuzz/*_fuzz; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer" _fuzz)
  corpus=$(mktemp -d)
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$corpus/"; fi
  mkdir -p build-fuzz/artifacts
  echo "== fuzz $name for ${fuzz_seconds}s"
  set +e +o pipefail
  "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/"$name"- "$corpus" 2>&1 | tail -n 12
  rc=${PIPESTATUS[0]}
  set -e -o pipefail
  rm -rf "$corpus"
  if [ "$rc" -ne 0 ]; then echo "fuzzer $name failed ($rc)"; exit "$rc"; fi
done

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/with-keyring.sh ctest --test-dir build-asan -j "$jobs" --output-on-failure

echo "== tests"
scripts/with-keyring.sh ctest --test-dir build -j "$jobs" --output-on-failure

# The 32-bit Windows programs, their installer and the tests that run under
# Wine; ZQC_SKIP_WINDOWS=1 leaves them out of a quick local run.
if [ "${ZQC_SKIP_WINDOWS:-}" != "1" ]; then
  bash scripts/windows-stage.sh
fi
