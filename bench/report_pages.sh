#!/usr/bin/env bash
# Time of the two heaviest report pages over the 1,000,000-ticket demo database: the open tickets
# report and the ticket box details, over every ticket box, for the last 30 days and for all
# dates, rendered by the host as a browser would get them. Target: each under 1 s, the slowest
# request counting. Fails when a page misses it or when nothing was measured.
# Usage: bench/report_pages.sh [build-dir] [seconds per page]
#   ORV_BENCH_RUN=DIR reuses a run folder made by `orvsetup --run DIR --demo-tickets 1000000`
#   (SQLite, or PostgreSQL with --pgsql) whose administrator password is ORV_ADMIN_PASSWORD
#   (setup is run on it again, which adds any new index: give it a copy of shared data); without
#   it a temporary SQLite one is made.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
BUILD=${1:-build}
SECONDS_RUN=${2:-10}
[ -n "${ORV_BENCH_NO_BUILD:-}" ] || cmake --build "$BUILD" --target orvhost orvisapi orvsetup >/dev/null

demo_run Bench-Reports-1

PORT=$(start_server "$RUN/host.log" "$BUILD/host/orvhost" --port 0 --threads 2 \
  --extension "$BUILD/liborvisapi.so" --web "$PWD/web")
HOST_PID=$(cat "$RUN/host.log.pid")
trap 'kill "$HOST_PID" 2>/dev/null || true; [ -z "${CLEAN_RUN:-}" ] || rm -rf "$CLEAN_RUN"' EXIT
SITE="http://127.0.0.1:$PORT"
cookie=$(admin_session "$SITE" "$PASSWORD")
[ -n "$cookie" ] || { echo "login failed"; exit 1; }

# "month,day,year" of a date given to date(1).
day() { date -d "$1" +%-m,%-d,%Y; }
LAST30="START_DATE=$(day '29 days ago')&END_DATE=$(day today)"
ALL="START_DATE=1,1,1900&END_DATE=12,31,9999"
TARGET=1
failed=0
seconds() {  # a wrk time ("850.12ms", "1.20s") in seconds
  awk -v v="$1" 'BEGIN { if (v ~ /us$/) print v / 1e6; else if (v ~ /ms$/) print v / 1e3;
                         else if (v ~ /m$/) print v * 60; else print v + 0 }'
}
measure() {  # name, page and query
  local name=$1 url="$SITE/$2" mean worst
  local page
  page=$(curl -s -A "$UA" -b "ORVSessionID=$cookie" "$url")
  [[ $page == *'<table class="grid">'* ]] || { echo "$name: no result table"; failed=1; return; }
  local out
  # A page slower than the run finishes no request: no figure, and a failure.
  if ! out=$(wrk_checked -t1 -c1 -d"${SECONDS_RUN}s" --timeout 30s -H "User-Agent: $UA" \
    -H "Cookie: ORVSessionID=$cookie" "$url"); then
    echo "$name: FAILED, no request finished in ${SECONDS_RUN} s (target < $TARGET s)"
    failed=1
    return
  fi
  read -r mean worst < <(awk '/^ +Latency +[0-9]/ {print $2, $4; exit}' <<<"$out")
  local verdict=ok
  if awk -v t="$(seconds "$worst")" -v target="$TARGET" 'BEGIN {exit !(t >= target)}'; then
    verdict=SLOW
    failed=1
  fi
  echo "$name: mean $mean, slowest $worst ($verdict, target < $TARGET s)"
}
measure "open tickets, all boxes, last 30 days" \
  "reportticketsopen.orv?type=ticketbox&IDCollection=-1&MAX_LINES=250&DATE_RANGE_SEL=0&$LAST30"
measure "open tickets, all boxes, all dates" \
  "reportticketsopen.orv?type=ticketbox&IDCollection=-1&MAX_LINES=250&DATE_RANGE_SEL=13&$ALL"
measure "ticket box details, all boxes, last 30 days" \
  "reportticketboxdetails.orv?type=1&TBIDCollection=-1&MAX_LINES=250&DATE_RANGE_SEL=0&$LAST30"
measure "ticket box details, all boxes, all dates" \
  "reportticketboxdetails.orv?type=1&TBIDCollection=-1&MAX_LINES=250&DATE_RANGE_SEL=13&$ALL"
exit $failed
