#!/usr/bin/env bash
# Builds the benchmarks in Release and runs each of them (arguments go to the
# Google Benchmark programs), then the server load program.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
bash scripts/setup-deps.sh
# curl is the yardstick of the download benchmark (fetch_bench) and of the
# large list load; hyperfine and GNU time (/usr/bin/time) measure the latter.
missing=()
command -v curl >/dev/null || missing+=(curl)
command -v hyperfine >/dev/null || missing+=(hyperfine)
[ -x /usr/bin/time ] || missing+=(time)
zqc_install bench.sh "${missing[@]}" >/dev/null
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

# Start-up to the filled, painted list: zqc against the minimal wxWidgets
# frame with a list, on an X server of their own. 31 runs each: the median of
# 15 moves by about 0.1 from one call to the next.
if [ -x build-bench/ui/app/zqc ] && [ -x build-bench/bench/minimal_list_frame ]; then
  echo "== startup_paint"
  bash bench/startup_paint.sh build-bench 31 1000
fi

# Click to repaint: an XTest click on the Windows check box to the list's
# repainted rows (damage reports) at 10,000, 100,000 and 1,000,000 records.
if [ -x build-bench/ui/app/zqc ] && [ -x build-bench/bench/damage_probe ]; then
  echo "== click_repaint"
  bash bench/click_repaint.sh build-bench 15
fi

# zqc-cli categories and fetch against curl as whole processes, in turn, from
# one loopback server: short records at 10,000, 100,000 and 1,000,000, files
# of 1 and 16 MiB.
if [ -x build-bench/cli/zqc-cli ]; then
  echo "== cli_vs_curl"
  python3 bench/cli_vs_curl.py build-bench
fi

# A 100,000-record list answer from loopback: zqc-cli categories against
# curl (time and peak memory), and zqc's memory with the library loaded.
if [ -x build-bench/cli/zqc-cli ] && [ -x build-bench/ui/app/zqc ]; then
  echo "== list_end_to_end"
  bash scripts/run-gui-test.sh python3 bench/list_end_to_end.py build-bench --zqc
fi

# zqc-cli search over the same 100,000-record answer against list --limit 0.
if [ -x build-bench/cli/zqc-cli ]; then
  echo "== cli_search"
  python3 bench/cli_search.py build-bench
fi

# The server under load: a plain program with its own defaults (32 listing
# clients and 8 creating ones on a library of 1,000 contributions).
if [ -x build-bench/bench/server_load ]; then
  echo "== server_load"
  build-bench/bench/server_load
fi

# zqc-server against nginx serving the same list bytes (wrk measures both,
# keep-alive and a new connection per request), then 1,500 hostile uploads
# held open against its memory.
server_tools=()
command -v nginx >/dev/null || server_tools+=(nginx-light)
command -v wrk >/dev/null || server_tools+=(wrk)
zqc_install bench.sh "${server_tools[@]}" >/dev/null
if [ -x build-bench/server/zqc-server ]; then
  echo "== server_vs_nginx"
  for records in 60 10000 100000; do bash bench/server_vs_nginx.sh build-bench 5 8 5 "$records"; done
  echo "== server_flood"
  python3 bench/server_flood.py build-bench/server/zqc-server
  echo "== server_hostile"
  python3 bench/server_hostile.py build-bench/server/zqc-server
fi
