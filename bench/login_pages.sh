#!/usr/bin/env bash
# Requests per second of a logged-in browser's two most frequent requests, the keep-alive probe
# "sessiontickler" and the rendered frame page "main", with 8 extension workers, next to the bare
# Boost.Beast server of the host benchmark answering a fixed text.
# Usage: bench/login_pages.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
BUILD=${1:-build}
SECONDS_RUN=${2:-5}
[ -n "${ORV_BENCH_NO_BUILD:-}" ] ||
  cmake --build "$BUILD" --target orvhost orvisapi orvsetup bench_BareBeastServer >/dev/null

fresh_run Bench-Login-1

host_port=$(start_server "$RUN/host.log" "$BUILD/host/orvhost" --port 0 --threads 4 \
  --extension "$BUILD/liborvisapi.so" --web "$PWD/web")
bare_port=$(start_server "$RUN/bare.log" "$BUILD/bench/bench_BareBeastServer" --port 0 --threads 4)
trap 'kill "$(cat "$RUN/host.log.pid")" "$(cat "$RUN/bare.log.pid")" 2>/dev/null || true; rm -rf "$RUN"' EXIT

SITE="http://127.0.0.1:$host_port"
# The first request loads the reference cache; the monitor's first round (about a second after the
# start) then sets the worker count from the server parameter.
cookie=$(admin_session "$SITE" "$PASSWORD")
[ -n "$cookie" ] || { echo "login failed"; exit 1; }
sleep 3
curl -s -b "ORVSessionID=$cookie" "$SITE/sessiontickler.orv" | grep -q 'Alive="1"' ||
  { echo "session not alive"; exit 1; }

rate() {  # url [header]
  wrk_checked -t4 -c32 -d"${SECONDS_RUN}s" -H "User-Agent: $UA" ${2:+-H "$2"} "$1" |
    awk '/Requests\/sec/ {print $2}'
}

best() { awk -v a="$1" -v b="$2" 'BEGIN {print (b > a ? b : a)}'; }
tickler=0
main=0
bare=0
closing=0
for _ in 1 2 3; do
  tickler=$(best "$tickler" "$(rate "$SITE/sessiontickler.orv" "Cookie: ORVSessionID=$cookie")")
  main=$(best "$main" "$(rate "$SITE/main.orv" "Cookie: ORVSessionID=$cookie")")
  bare=$(best "$bare" "$(rate "http://127.0.0.1:$bare_port/bench.orv?hello")")
  # The extension's answers close their connection (sent without keep-alive, as the host
  # contract has it), so wrk reconnects for each; the bare server on the same footing:
  closing=$(best "$closing" "$(rate "http://127.0.0.1:$bare_port/bench.orv?hello" \
    "Connection: close")")
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
echo "sessiontickler: $tickler req/s (ratio to bare Beast $(ratio "$tickler" "$bare"))"
echo "main (rendered): $main req/s (ratio to bare Beast $(ratio "$main" "$bare"); to bare Beast" \
  "closing each connection $(ratio "$main" "$closing"))"
echo "bare Beast: $bare req/s; closing each connection: $closing req/s"
