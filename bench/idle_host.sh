#!/usr/bin/env bash
# CPU of an idle host on SQLite: a host with 8 extension workers is started, a logged-in browser
# opens a few hundred pages, then nothing asks for anything and the host's own CPU time (user +
# system, all its threads) is read over the idle window. Prints the figure beside its target:
#   idle host, SQLite, after requests   < 0.5% of a core
# and fails, saying so, when it measured nothing (no page answered, or the host was gone).
# Usage: bench/idle_host.sh [build-dir] [idle seconds, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
BUILD=${1:-build}
IDLE_SECONDS=${2:-20}
[ -n "${ORV_BENCH_NO_BUILD:-}" ] ||
  cmake --build "$BUILD" --target orvhost orvisapi orvsetup orvsqlext >/dev/null

fresh_run Bench-Idle-1 --demo-tickets 2000

host_port=$(start_server "$RUN/host.log" "$BUILD/host/orvhost" --port 0 --threads 4 \
  --extension "$BUILD/liborvisapi.so" --web "$PWD/web")
trap 'kill "$(cat "$RUN/host.log.pid")" 2>/dev/null || true; rm -rf "$RUN"' EXIT
[ -n "$host_port" ] || { echo "measured nothing: the host did not start"; exit 1; }
PID=$(cat "$RUN/host.log.pid")
SITE="http://127.0.0.1:$host_port"

cookie=$(admin_session "$SITE" "$PASSWORD")
[ -n "$cookie" ] || { echo "measured nothing: login failed"; exit 1; }
VIEW=$(sqlite3 "$RUN/tidewell.db" \
  "SELECT MIN(TicketBoxViewID) FROM TicketBoxViews WHERE AgentID=1 AND TicketBoxID=1")
answered=0
for _ in $(seq 100); do
  for page in "ticketlist.orv?TicketBoxView=$VIEW" main.orv sessiontickler.orv; do
    code=$(curl -s -o /dev/null -w '%{http_code}' -A "$UA" -b "ORVSessionID=$cookie" \
      "$SITE/$page")
    [ "$code" != 200 ] || answered=$((answered + 1))
  done
done
[ "$answered" -gt 0 ] || { echo "measured nothing: no page was answered"; exit 1; }

host_ticks() {  # user + system time of the host process so far, in clock ticks
  awk '{print $14 + $15}' "/proc/$PID/stat"
}
# The last answers are written and the workers back to waiting before the window opens.
sleep 2
before=$(host_ticks) || { echo "measured nothing: the host is gone"; exit 1; }
start=$(date +%s.%N)
sleep "$IDLE_SECONDS"
after=$(host_ticks) || { echo "measured nothing: the host is gone"; exit 1; }
end=$(date +%s.%N)

share=$(awk -v a="$before" -v b="$after" -v s="$start" -v e="$end" -v t="$(getconf CLK_TCK)" \
  'BEGIN {printf "%.3f", (b - a) / t / (e - s) * 100}')
verdict=$(awk -v v="$share" 'BEGIN {print (v < 0.5) ? "ok" : "MISSED"}')
printf '%-36s %-40s %-18s %s\n' figure measured target verdict
printf '%-36s %-40s %-18s %s\n' "idle host, SQLite, after requests" \
  "${share}% of a core ($answered pages before)" "< 0.5% of a core" "$verdict"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
