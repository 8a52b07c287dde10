#!/usr/bin/env bash
# zqc-server against nginx serving the same list bytes as a static file:
# requests per second with keep-alive and with a new connection per request
# (what the client does), measured by wrk, and their ratio.
# The two run in turn, ROUNDS times, and the medians are compared, so that a
# burst of other work on the machine does not decide the ratio. RECORDS is the
# library's size: the sample library (60) or a made-up one of that many
# records; the larger answers get fewer connections and a longer timeout, so
# that both servers finish every request.
#   bench/server_vs_nginx.sh [BUILD_DIR] [SECONDS] [THREADS] [ROUNDS] [RECORDS]
set -euo pipefail
build=${1:-build-bench}
seconds=${2:-5}
threads=${3:-8}
rounds=${4:-5}
records=${5:-60}
server="$build/server/zqc-server"
for tool in nginx wrk curl; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/bench.sh installs it)" >&2; exit 1; }
done
[ -x "$server" ] || { echo "no $server" >&2; exit 1; }
seed="$(cd "$(dirname "$0")/.." && pwd)/server/seed"

work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  sleep 0.2
  rm -rf "$work"
}
trap cleanup EXIT

if [ "$records" != 60 ]; then
  # A made-up library: the sample's fields, one block per record.
  mkdir -p "$work/seed"
  python3 - "$records" >"$work/seed/contributions.txt" <<'PY'
import sys
for i in range(int(sys.argv[1])):
    print("==\nstamp: %d\ncontributor: user%d\npassword: pw%d\nfile: file%d.zq\ncategory: C%03d\n"
          "zqversion: 4.60\nos: windows%s\ntags: demo list\nshort: Contribution number %d\n"
          "long: A made-up contribution for the load figures." % (1300000000 + 60 * i, i % 37, i % 37, i,
                                                                   1 + i % 33, " linux" if i % 2 else "", i))
PY
  seed="$work/seed"
fi
# Room for every answer wrk keeps on its way: one address asks them all.
"$server" --listen 127.0.0.1:0 --data "$work/data" --seed --seed-dir "$seed" --threads "$threads" \
  --max-connections 1024 --max-connections-per-address 512 --max-connections-per-prefix 512 \
  --pinned-bytes-per-address 4294967296 --pinned-bytes-per-prefix 4294967296 --pinned-bytes 4294967296 \
  >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 1200); do grep -q 'listening on' "$work/server.out" 2>/dev/null && break; sleep 0.05; done
server_port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/server.out")
path=/zqc/zqcxmllist.php
mkdir -p "$work/www/zqc" "$work/logs"
curl -sf "http://127.0.0.1:$server_port$path" -o "$work/www$path"
answer_bytes=$(stat -c %s "$work/www$path")
# 64 connections for small answers; fewer for large ones, each with time to come whole.
connections=64
timeout=2s
if [ "$answer_bytes" -gt 1000000 ]; then connections=8; timeout=30s; fi

nginx_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# As the server does, nginx writes one log line per request.
cat >"$work/nginx.conf" <<CONF
worker_processes $threads;
pid $work/nginx.pid;
error_log $work/logs/error.log;
events { worker_connections 4096; }
http {
  access_log $work/logs/access.log;
  default_type text/plain;
  sendfile on;
  keepalive_requests 100000000;
  server { listen 127.0.0.1:$nginx_port reuseport; root $work/www; }
}
CONF
# nginx's workers drop root for an unprivileged user, who must be able to read the file.
chmod 755 "$work" "$work/www" "$work/www/zqc"
chmod 644 "$work/www$path"
nginx -c "$work/nginx.conf" -p "$work"
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$nginx_port$path" -o /dev/null && break; sleep 0.05; done
# Both must send the same bytes, or the comparison means nothing.
curl -sf "http://127.0.0.1:$nginx_port$path" -o "$work/from-nginx" || { echo "nginx does not serve $path" >&2; exit 1; }
cmp -s "$work/www$path" "$work/from-nginx" || { echo "nginx serves other bytes than zqc-server" >&2; exit 1; }

rate() {  # URL [wrk options...]: requests per second; stops on any error answer
  local url=$1 report
  shift
  report=$(wrk -t4 -c"$connections" -d"${seconds}s" --timeout "$timeout" "$@" "$url")
  if grep -q -e 'Non-2xx' -e 'Socket errors' <<<"$report"; then
    echo "errors from $url:" >&2
    echo "$report" >&2
    exit 1
  fi
  sed -n 's/^Requests\/sec: *\([0-9.]*\)/\1/p' <<<"$report"
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
echo "list answer: $records records, $answer_bytes bytes; $threads threads each; wrk -t4 -c$connections" \
  "-d${seconds}s --timeout $timeout," \
  "$rounds rounds in turn, medians"
printf '%-28s %12s %12s %7s\n' mode zqc-server nginx ratio
for mode in keep-alive close; do
  options=()
  [ "$mode" = close ] && options=(-H "Connection: close")
  ours=""
  theirs=""
  for _ in $(seq "$rounds"); do
    ours+=" $(rate "http://127.0.0.1:$server_port$path" "${options[@]}")"
    theirs+=" $(rate "http://127.0.0.1:$nginx_port$path" "${options[@]}")"
  done
  ours=$(echo "$ours" | median)
  theirs=$(echo "$theirs" | median)
  label=$mode
  [ "$mode" = close ] && label="new connection per request"
  printf '%-28s %12.0f %12.0f %7.2f\n' "$label" "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
done
