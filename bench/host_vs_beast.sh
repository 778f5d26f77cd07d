#!/usr/bin/env bash
# Requests per second of the host with a trivial extension answer (8 workers) against a bare
# Boost.Beast server answering the same bytes with the same connection handling.
# Both servers: 4 I/O threads, one strand per connection, keep-alive, a read time-out per
# request; the host hands each request to the extension's 8 workers on top. The load: wrk with
# 4 threads and 32 keep-alive connections, alternating between the two servers.
# Usage: bench/host_vs_beast.sh [build-dir] [seconds]. Fails when the ratio is below 0.7.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
BUILD=${1:-build}
SECONDS_RUN=${2:-5}
[ -n "${ORV_BENCH_NO_BUILD:-}" ] || cmake --build "$BUILD" --target orvhost orv_echo_ext bench_BareBeastServer >/dev/null

start() {  # command... ; prints the port once the server listens, then its log file
  local out
  out=$(mktemp)
  start_server "$out" "$@"
  echo "$out"
}

rate() {  # url
  wrk_checked -t4 -c32 -d"${SECONDS_RUN}s" "$1" | awk '/Requests\/sec/ {print $2}'
}

mapfile -t host < <(ORV_ECHO_WORKERS=8 start "$BUILD/host/orvhost" --port 0 --threads 4 \
  --extension "$BUILD/tests/liborv_echo_ext.so")
mapfile -t bare < <(start "$BUILD/bench/bench_BareBeastServer" --port 0 --threads 4)
trap 'kill "$(cat "${host[1]}.pid")" "$(cat "${bare[1]}.pid")" 2>/dev/null || true' EXIT

# Alternating rounds, best of each, so that other load on the machine hits both alike.
host_rate=0
bare_rate=0
for _ in 1 2 3; do
  h=$(rate "http://127.0.0.1:${host[0]}/bench.orv?hello")
  b=$(rate "http://127.0.0.1:${bare[0]}/bench.orv?hello")
  host_rate=$(awk -v a="$host_rate" -v b="$h" 'BEGIN {print (b > a ? b : a)}')
  bare_rate=$(awk -v a="$bare_rate" -v b="$b" 'BEGIN {print (b > a ? b : a)}')
done
ratio=$(awk -v h="$host_rate" -v b="$bare_rate" 'BEGIN {printf "%.3f", h / b}')
echo "host: $host_rate req/s, bare Beast: $bare_rate req/s, ratio: $ratio (target >= 0.7)"
awk -v r="$ratio" 'BEGIN {exit !(r >= 0.7)}'
