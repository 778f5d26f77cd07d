#!/usr/bin/env bash
# A logged-in agent's page while eight clients keep posting wrong passwords: the limit on failed
# logins refuses them before any password check, so the agent's page stays fast.
# Target: the agent's page p99 under 50 ms.
# Usage: bench/login_limit.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
BUILD=${1:-build}
SECONDS_RUN=${2:-10}
[ -n "${ORV_BENCH_NO_BUILD:-}" ] || cmake --build "$BUILD" --target orvhost orvisapi orvsetup >/dev/null

RUN=$(mktemp -d)
export ORV_CONFIG="$RUN/tidewell.conf"
PASSWORD=Bench-Limit-1
"$BUILD/setup/orvsetup" --run "$RUN" --admin-password "$PASSWORD" --demo-tickets 200 >/dev/null
PORT=$(start_server "$RUN/host.log" "$BUILD/host/orvhost" --port 0 --threads 4 \
  --extension "$BUILD/liborvisapi.so" --web "$PWD/web")
trap 'kill "$(cat "$RUN/host.log.pid")" 2>/dev/null || true; rm -rf "$RUN"' EXIT
SITE="http://127.0.0.1:$PORT"
cookie=$(admin_session "$SITE" "$PASSWORD")
[ -n "$cookie" ] || { echo "login failed"; exit 1; }

cat >"$RUN/wrong.lua" <<'LUA'
wrk.method = "POST"
wrk.body = "username=admin&password=not-the-password"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
# The eight clients run a little longer than the measurement, so that it sees them throughout.
wrk_checked -t8 -c8 -d"$((SECONDS_RUN + 4))s" -s "$RUN/wrong.lua" -H "User-Agent: $UA" \
  "$SITE/login.orv" >"$RUN/attack.txt" &
attack=$!
sleep 2
page=$(wrk_checked -t1 -c1 -d"${SECONDS_RUN}s" --latency -H "User-Agent: $UA" \
  -H "Cookie: ORVSessionID=$cookie" "$SITE/main.orv")
wait "$attack"
p99=$(awk '$1 == "99%" {print $2; exit}' <<<"$page")
ms=$(awk -v v="$p99" 'BEGIN { if (v ~ /us$/) print v / 1e3; else if (v ~ /ms$/) print v + 0;
                              else print v * 1e3 }')
attempts=$(awk '/ requests in / {print $1; exit}' "$RUN/attack.txt")
verdict=ok
awk -v t="$ms" 'BEGIN {exit !(t >= 50)}' && verdict=SLOW
echo "agent's page p99 ${ms} ms with ${attempts} wrong logins meanwhile ($verdict, target < 50 ms)"
[ "$verdict" = ok ]
