#!/usr/bin/env bash
# zqc-server against nginx serving the same list bytes as a static file:
# requests per second with keep-alive and with a new connection per request
# (what the client does), measured by wrk, and their ratio.
# The two run in turn, ROUNDS times, and the medians are compared, so that a
# burst of other work on the machine does not decide the ratio.
#   bench/server_vs_nginx.sh [BUILD_DIR] [SECONDS] [THREADS] [ROUNDS]
set -euo pipefail
build=${1:-build-bench}
seconds=${2:-5}
threads=${3:-8}
rounds=${4:-5}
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

"$server" --listen 127.0.0.1:0 --data "$work/data" --seed --seed-dir "$seed" --threads "$threads" \
  >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do grep -q 'listening on' "$work/server.out" 2>/dev/null && break; sleep 0.05; done
server_port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/server.out")
path=/zqc/zqcxmllist.php
mkdir -p "$work/www/zqc" "$work/logs"
curl -sf "http://127.0.0.1:$server_port$path" -o "$work/www$path"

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
  report=$(wrk -t4 -c64 -d"${seconds}s" "$@" "$url")
  if grep -q -e 'Non-2xx' -e 'Socket errors' <<<"$report"; then
    echo "errors from $url:" >&2
    echo "$report" >&2
    exit 1
  fi
  sed -n 's/^Requests\/sec: *\([0-9.]*\)/\1/p' <<<"$report"
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
echo "list answer: $(stat -c %s "$work/www$path") bytes; $threads threads each; wrk -t4 -c64 -d${seconds}s," \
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
