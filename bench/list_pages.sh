#!/usr/bin/env bash
# The ticket list at a million tickets: the administrator's Inbox view of the demo database
# (bench/demo_data.sh's 1,000,000 tickets) through the host with 8 extension workers, next to the
# bare Boost.Beast server of the host benchmark in the same run. Prints one line per figure with
# its target:
#   ticket list, one connection          p99 < 30 ms
#   ticket list, 8 connections           >= 2,000 pages/s
#   host CPU per list page               (no target: the figure to compare two builds by)
#   ticket list page 1000                median about that of page 1
#   list opened at a ticket (&TicketID=) p99 < 30 ms
#   ticket's page (tickethistory), 8 conn. >= 2,000 pages/s
#   64 connections, each its own session 0 errors
#   rendered main page / bare Beast      >= 0.5
#   two hosts on one PostgreSQL database / one host, 8 connections each (no target: the ratio)
# Usage: bench/list_pages.sh [build-dir] [seconds per figure]
#   ORV_BENCH_RUN=DIR reuses a run folder made by `orvsetup --run DIR --demo-tickets 1000000`
#   (SQLite, or PostgreSQL with --pgsql) whose administrator password is ORV_ADMIN_PASSWORD;
#   setup runs on it again, which adds any new index. Without it a temporary SQLite one is made.
#   On PostgreSQL, ORV_BENCH_PSQL gives psql's connection string for the look-ups of this script
#   and ORV_BENCH_PGSQL the ODBC connection string of the same database: a second front end is
#   then set up on it (a new run folder with the same key file) for the two-host figure.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
BUILD=${1:-build}
SECONDS_RUN=${2:-10}
[ -n "${ORV_BENCH_NO_BUILD:-}" ] ||
  cmake --build "$BUILD" --target orvhost orvisapi orvsetup orvsqlext bench_BareBeastServer >/dev/null

demo_run Bench-List-1

sql() {  # one value from the installation's database
  if [ -n "${ORV_BENCH_PSQL:-}" ]; then
    psql "$ORV_BENCH_PSQL" -Atc "$1"
  else
    sqlite3 "$RUN/tidewell.db" "$1"
  fi
}
sql "UPDATE ServerParameters SET DataValue='8' WHERE ServerParameterID=29" >/dev/null
VIEW=$(sql "SELECT MIN(TicketBoxViewID) FROM TicketBoxViews WHERE AgentID=1 AND TicketBoxID=1")
# A ticket half-way down the Inbox, for the list opened at it and for its own page.
TICKET=$(sql "SELECT TicketID FROM Tickets WHERE TicketBoxID=1 AND IsDeleted=0 AND \
  TicketStateID>1 ORDER BY TicketID LIMIT 1 OFFSET (SELECT COUNT(*)/2 FROM Tickets WHERE \
  TicketBoxID=1 AND IsDeleted=0 AND TicketStateID>1)")

host_port=$(start_server "$RUN/host.log" "$BUILD/host/orvhost" --port 0 --threads 4 \
  --extension "$BUILD/liborvisapi.so" --web "$PWD/web")
bare_port=$(start_server "$RUN/bare.log" "$BUILD/bench/bench_BareBeastServer" --port 0 --threads 4)
trap 'kill "$(cat "$RUN/host.log.pid")" "$(cat "$RUN/bare.log.pid")" 2>/dev/null || true
      [ -z "${CLEAN_RUN:-}" ] || rm -rf "$CLEAN_RUN"' EXIT

SITE="http://127.0.0.1:$host_port"
cookie=$(admin_session "$SITE" "$PASSWORD")
[ -n "$cookie" ] || { echo "login failed"; exit 1; }
LIST="$SITE/ticketlist.orv?TicketBoxView=$VIEW"
for url in "$LIST" "$LIST&TicketID=$TICKET" "$SITE/tickethistory.orv?ID=$TICKET" "$SITE/main.orv"; do
  page=$(curl -s -A "$UA" -b "ORVSessionID=$cookie" "$url")
  [[ $page != *"Exception</title>"* ]] || { echo "$url fails: $page" | head -c 2000; exit 1; }
done
[[ $(curl -s -A "$UA" -b "ORVSessionID=$cookie" "$LIST") == *'id="ticketRows"'* ]] ||
  { echo "the Inbox view lists nothing"; exit 1; }

wrk_run() {  # connections url [extra wrk arguments]: wrk's whole report
  local c=$1 url=$2
  shift 2
  wrk_checked -t"$((c < 4 ? c : 4))" -c"$c" -d"${SECONDS_RUN}s" --latency --timeout 30s \
    -H "User-Agent: $UA" -H "Cookie: ORVSessionID=$cookie" "$@" "$url"
}
rate() { awk '/Requests\/sec/ {print $2}'; }
errors() {  # answers that are not 2xx/3xx plus socket errors
  awk '/Non-2xx/ {n += $NF} /Socket errors/ {gsub(",", ""); n += $4 + $6 + $8 + $10}
       END {print n + 0}'
}

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-42s %-34s %-18s %s\n' figure measured target verdict
line() { printf '%-42s %-34s %-18s %s\n' "$1" "$2" "$3" "$4"; }

one=$(wrk_run 1 "$LIST")
p50=$(ms "$(percentile 50% <<<"$one")")
p99=$(ms "$(percentile 99% <<<"$one")")
line "ticket list, sequential" "median $p50 ms, p99 $p99 ms" "p99 < 30 ms" "$(verdict "$p99 < 30")"

host_cpu() {  # user + system time of the host process so far, in clock ticks
  awk '{print $14 + $15}' "/proc/$(cat "$RUN/host.log.pid")/stat"
}
cpu_before=$(host_cpu)
eight=$(wrk_run 8 "$LIST")
cpu_after=$(host_cpu)
line "ticket list, 8 connections" "$(rate <<<"$eight") pages/s" ">= 2,000 pages/s" \
  "$(verdict "$(rate <<<"$eight") >= 2000")"
# Rates follow the load of whatever else runs on the machine; the host's own CPU time per page
# moves much less and is the figure to compare builds by.
pages=$(awk '/requests in/ {print $1}' <<<"$eight")
line "host CPU per list page, 8 connections" "$(awk -v a="$cpu_before" -v b="$cpu_after" \
  -v n="$pages" -v t="$(getconf CLK_TCK)" 'BEGIN {printf "%.0f us", (b - a) / t * 1e6 / n}')" \
  "(compare builds)" "-"

deep=$(wrk_run 1 "$LIST&CurrentPage=1000")
deep50=$(ms "$(percentile 50% <<<"$deep")")
line "ticket list page 1000" "median $deep50 ms (page 1: $p50)" "same as page 1" \
  "$(verdict "$deep50 < 2 * $p50 + 1")"

at=$(wrk_run 1 "$LIST&TicketID=$TICKET")
at99=$(ms "$(percentile 99% <<<"$at")")
line "list opened at a ticket" "median $(ms "$(percentile 50% <<<"$at")") ms, p99 $at99 ms" \
  "< 30 ms" "$(verdict "$at99 < 30")"

history=$(wrk_run 8 "$SITE/tickethistory.orv?ID=$TICKET")
line "ticket's page (tickethistory), 8 conn." "$(rate <<<"$history") pages/s" \
  ">= 2,000 pages/s" "$(verdict "$(rate <<<"$history") >= 2000")"

# 64 connections, one session each: wrk gives each of its threads one connection and one id.
cookies=$(mktemp)
for _ in $(seq 64); do admin_session "$SITE" "$PASSWORD"; done >"$cookies"
lua=$(mktemp --suffix=.lua)
cat >"$lua" <<EOF
local ids, n = {}, 0
for line in io.lines("$cookies") do ids[#ids + 1] = line end
function setup(thread) n = n + 1; thread:set("id", ids[n]) end
function init(args) wrk.headers["Cookie"] = "ORVSessionID=" .. id end
EOF
many=$(wrk_checked -t64 -c64 -d"${SECONDS_RUN}s" --timeout 30s -H "User-Agent: $UA" -s "$lua" "$LIST")
rm -f "$cookies" "$lua"
line "64 connections, each its own session" \
  "$(errors <<<"$many") errors, $(rate <<<"$many") pages/s" "0 errors" \
  "$(verdict "$(errors <<<"$many") == 0")"

main=$(wrk_checked -t4 -c32 -d"${SECONDS_RUN}s" -H "User-Agent: $UA" -H "Cookie: ORVSessionID=$cookie" \
  "$SITE/main.orv" | rate)
bare=$(wrk_checked -t4 -c32 -d"${SECONDS_RUN}s" "http://127.0.0.1:$bare_port/bench.orv?hello" | rate)
ratio=$(awk -v a="$main" -v b="$bare" 'BEGIN {printf "%.2f", a / b}')
line "rendered main page vs bare Beast" "$ratio ($main vs $bare req/s)" ">= 0.5" \
  "$(verdict "$ratio >= 0.5")"
# The extension's answers close their connection (the host contract sends them without
# keep-alive), so wrk reconnects for every page; the bare server's figure on the same footing:
closing=$(wrk_checked -t4 -c32 -d"${SECONDS_RUN}s" -H "Connection: close" \
  "http://127.0.0.1:$bare_port/bench.orv?hello" | rate)
ratio=$(awk -v a="$main" -v b="$closing" 'BEGIN {printf "%.2f", a / b}')
line "main page vs bare, both closing" "$ratio ($main vs $closing req/s)" ">= 0.5" \
  "$(verdict "$ratio >= 0.5")"

if [ -n "${ORV_BENCH_PGSQL:-}" ]; then
  RUN2=$(mktemp -d)
  cp "$RUN/tidewell.key" "$RUN2/tidewell.key"
  trap 'kill "$(cat "$RUN/host.log.pid")" "$(cat "$RUN/bare.log.pid")" \
          "$(cat "$RUN2/host.log.pid" 2>/dev/null)" 2>/dev/null || true
        rm -rf "$RUN2"; [ -z "${CLEAN_RUN:-}" ] || rm -rf "$CLEAN_RUN"' EXIT
  ORV_CONFIG="$RUN2/tidewell.conf" "$BUILD/setup/orvsetup" --run "$RUN2" \
    --pgsql "$ORV_BENCH_PGSQL" >/dev/null
  second_port=$(ORV_CONFIG="$RUN2/tidewell.conf" start_server "$RUN2/host.log" \
    "$BUILD/host/orvhost" --port 0 --threads 4 --extension "$BUILD/liborvisapi.so" --web "$PWD/web")
  SECOND="http://127.0.0.1:$second_port"
  cookie2=$(admin_session "$SECOND" "$PASSWORD")
  [ -n "$cookie2" ] || { echo "login on the second host failed"; exit 1; }
  LIST2="$SECOND/ticketlist.orv?TicketBoxView=$VIEW"
  [[ $(curl -s -A "$UA" -b "ORVSessionID=$cookie2" "$LIST2") == *'id="ticketRows"'* ]] ||
    { echo "the second host lists nothing"; exit 1; }
  sleep 2  # its monitor's first round sets its worker count
  single=$(wrk_run 8 "$LIST" | rate)
  first_out=$(mktemp)
  wrk_run 8 "$LIST" >"$first_out" &
  first_pid=$!
  second=$(wrk_checked -t4 -c8 -d"${SECONDS_RUN}s" --latency --timeout 30s -H "User-Agent: $UA" \
    -H "Cookie: ORVSessionID=$cookie2" "$LIST2" | rate)
  wait "$first_pid"
  first=$(rate <"$first_out")
  rm -f "$first_out"
  line "two hosts on one database vs one" "$(awk -v a="$first" -v b="$second" -v s="$single" \
    'BEGIN {printf "%.2fx (%.0f + %.0f vs %.0f pages/s)", (a + b) / s, a, b, s}')" \
    "(the ratio)" "-"
fi
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
