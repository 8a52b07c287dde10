#!/usr/bin/env bash
# Two runs of scripts/build-wxmsw.sh with the same cache key, with a stand-in
# in place of the build (ZQC_WXMSW_STAND_IN) in a cache of this check only:
# the second run waits for the first, then takes its result without building
# or touching its work directory; after a first run that is killed mid-build
# the second builds anew. The stand-in waits for a go from this script, so
# the order does not hang on timing.
#
#   scripts/check-build-wxmsw-lock.sh [path/to/build-wxmsw.sh]
set -euo pipefail
script=${1:-$(cd "$(dirname "$0")" && pwd)/build-wxmsw.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/zqc-wxmsw-lock.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "check-build-wxmsw-lock: FAILED: $*" >&2
  for f in "$work"/*.err; do echo "--- $f" >&2; cat "$f" >&2; done
  exit 1
}

# The stand-in: records each build, leaves a mark in its work directory,
# waits for the go, and fails if the mark went in the meantime.
cat >"$work/stand-in.sh" <<'INNER'
#!/usr/bin/env bash
set -eu
echo "$$" >>"$ZQC_LOCK_CHECK/builds"
echo "$$" >"$2/mark"
for _ in $(seq 600); do
  [ -e "$ZQC_LOCK_CHECK/go" ] && break
  sleep 0.05
done
[ "$(cat "$2/mark")" = "$$" ]
echo "stand-in $$" >"$2/stand-in.log"
echo "$$" >"$1/result"
INNER
chmod +x "$work/stand-in.sh"
export ZQC_WXMSW_STAND_IN="$work/stand-in.sh" ZQC_LOCK_CHECK="$work"

# Starts a run in a process group of its own (so a kill takes its stand-in too).
start_run() {
  local name=$1
  setsid "$script" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
}

wait_for() {
  local what=$1 test=$2
  for _ in $(seq 600); do
    eval "$test" && return 0
    sleep 0.05
  done
  fail "no $what within 30 s"
}

builds() { [ -f "$work/builds" ] && wc -l <"$work/builds" || echo 0; }

# 1. Two runs at once: one build, the second waits, then takes it from the cache.
export XDG_CACHE_HOME="$work/cache1"
start_run first
wait_for "first build" '[ "$(builds)" -eq 1 ]'
start_run second
wait_for "wait of the second run" 'grep -q "waiting for another run" "$work/second.err"'
[ "$(builds)" -eq 1 ] || fail "the second run built while the first held the lock"
touch "$work/go"
first_status=0 second_status=0
wait "${pids[0]}" || first_status=$?
wait "${pids[1]}" || second_status=$?
[ "$first_status" -eq 0 ] || fail "the first run ended with $first_status"
[ "$second_status" -eq 0 ] || fail "the second run ended with $second_status"
[ "$(builds)" -eq 1 ] || fail "$(builds) builds for one key"
grep -q "^build-wxmsw: cached: " "$work/second.err" || fail "the second run did not take the cached result"
first_prefix=$(tail -1 "$work/first.out")
[ "$(tail -1 "$work/second.out")" = "$first_prefix" ] || fail "the runs gave different prefixes"
[ "$(cat "$first_prefix/result")" = "$(head -1 "$work/builds")" ] || fail "the entry is not the first run's"
[ -f "$first_prefix/.zqc-complete" ] || fail "no stamp"
[ ! -e "$first_prefix.work" ] || fail "the work directory was left"

# 2. The first run is killed mid-build: the lock goes with it, and the second
# run, which was waiting, builds the entry itself.
export XDG_CACHE_HOME="$work/cache2"
rm -f "$work/go" "$work/builds"
pids=()
start_run killed
wait_for "first build" '[ "$(builds)" -eq 1 ]'
start_run after
wait_for "wait of the second run" 'grep -q "waiting for another run" "$work/after.err"'
kill -- "-${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
wait_for "second build" '[ "$(builds)" -eq 2 ]'
touch "$work/go"
after_status=0
wait "${pids[1]}" || after_status=$?
[ "$after_status" -eq 0 ] || fail "the run after the killed one ended with $after_status"
prefix=$(tail -1 "$work/after.out")
[ "$(cat "$prefix/result")" = "$(sed -n 2p "$work/builds")" ] || fail "the entry is not the second run's"
[ -f "$prefix/.zqc-complete" ] || fail "no stamp after the rebuild"

echo "check-build-wxmsw-lock: a second run waits and reuses the first one's entry; after a killed run it builds anew"
