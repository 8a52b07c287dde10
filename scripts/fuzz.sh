#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs every one of them for the
# same time, side by side (one per core, as many as there are fuzzers).
#
#   scripts/fuzz.sh MINUTES        long run: each fuzzer for MINUTES minutes
#   scripts/fuzz.sh --seconds N    each fuzzer for N seconds (the test run's 60)
#
# ZQC_FUZZ_BUILD names the build directory (default build-fuzz). Each fuzzer's
# corpus lives in BUILD/corpus/NAME, seeded from fuzz/corpus/NAME, so that a
# later run goes on from where the last one stopped; a crash leaves its input
# in BUILD/artifacts and the run fails. A line per fuzzer sums the run up.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/fuzz.sh MINUTES | --seconds N" >&2; exit 2; }
case "${1:-}" in
  --seconds) [ $# -eq 2 ] || usage; seconds=$2 ;;
  ''|-*) usage ;;
  *) [ $# -eq 1 ] || usage; seconds=$(( $1 * 60 )) ;;
esac
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage

build=${ZQC_FUZZ_BUILD:-build-fuzz}
echo "== fuzz targets (clang, libFuzzer) in $build"
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQC_FUZZ=ON \
  -DZQC_TESTS=OFF -DZQC_BENCH=OFF >/dev/null
ninja -C "$build" zqc_fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

fuzzers=()
for fuzzer in "$build"/fuzz/*_fuzz; do
  [ -x "$fuzzer" ] && fuzzers+=("$fuzzer")
done
[ ${#fuzzers[@]} -gt 0 ] || { echo "no fuzzer built in $build/fuzz" >&2; exit 1; }
slots=$(nproc)
[ "$slots" -le ${#fuzzers[@]} ] || slots=${#fuzzers[@]}
mkdir -p "$build/artifacts" "$build/logs"
echo "== ${#fuzzers[@]} fuzzers for ${seconds}s each, $slots at a time"

# Runs one fuzzer; its status goes to its own file, its output to its log.
run_one() {
  local fuzzer=$1 name
  name=$(basename "$fuzzer" _fuzz)
  local corpus=$build/corpus/$name
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$name" ]; then cp -rn "fuzz/corpus/$name/." "$corpus/" 2>/dev/null || true; fi
  # Where a size matters (bounds of records, answers, bodies), inputs may
  # grow far beyond libFuzzer's default of 4 KB.
  local length=65536
  case "$name" in
    server_request | server_multipart | list_answer | list_parse | download_answer) length=4194304 ;;
  esac
  local rc=0
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -max_len="$length" \
    -artifact_prefix="$build/artifacts/$name-" "$corpus" >"$build/logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$build/logs/$name.rc"
}

running=0
for fuzzer in "${fuzzers[@]}"; do
  if [ "$running" -ge "$slots" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$fuzzer" &
  running=$((running + 1))
done
wait || true

failed=0
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer" _fuzz)
  log=$build/logs/$name.log
  rc=$(cat "$build/logs/$name.rc" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p' <<<"$last")
  printf '%-18s %s runs=%s cov=%s ft=%s corpus=%s\n' "$name" \
    "$([ "$rc" -eq 0 ] && echo ok || echo "FAILED($rc)")" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}"
  if [ "$rc" -ne 0 ]; then
    failed=1
    tail -n 40 "$log"
  fi
done
[ "$failed" -eq 0 ] || { echo "a fuzzer failed; its input is in $build/artifacts" >&2; exit 1; }
