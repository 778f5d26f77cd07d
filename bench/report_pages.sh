#!/usr/bin/env bash
# Time of the report pages over the 1,000,000-ticket demo database, rendered by the host as a
# browser would get them: the open tickets report and the ticket box details over every ticket
# box for the last 30 days and for all dates, then every report of the menu by each of its kinds
# over all dates, run as an administrator runs it (its options form as it comes, "All Dates"
# chosen, every box, agent or category). Target: each under 1 s, the slowest request counting.
# Fails when a page misses it or when nothing was measured; ORV_BENCH_ONLY=TEXT measures only the
# pages whose name holds TEXT.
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
  [[ $1 == *"${ORV_BENCH_ONLY:-}"* ]] || return 0
  local name=$1 url="$SITE/$2" mean worst
  local page
  page=$(curl -s -A "$UA" -b "ORVSessionID=$cookie" "$url")
  [[ $page == *'<table class="grid">'* || $page == *'id="reportResults"'* ]] ||
    { echo "$name: no results"; failed=1; return; }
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

# page?type: the query its options form sends with "All Dates" chosen and every item of a list
# that offers them (an empty choice of several reads as all, as the form's "-- ALL --" does).
all_dates() {
  curl -s -A "$UA" -b "ORVSessionID=$cookie" "$SITE/$1" | python3 -c '
import html.parser, sys, urllib.parse
class Form(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.inside, self.fields, self.select, self.action = False, [], None, ""
    def handle_starttag(self, tag, a):
        a = dict(a)
        if tag == "form" and a.get("id") == "tabularForm":
            self.inside, self.action = True, a.get("action", "")
        if not self.inside:
            return
        if tag == "input" and a.get("name") and a.get("type") not in ("submit", "button", "reset"):
            if a.get("type") not in ("checkbox", "radio") or "checked" in a:
                self.fields.append([a["name"], a.get("value", "")])
        elif tag == "select" and a.get("name"):
            self.select = [a["name"], None]
            self.fields.append(self.select)
        elif tag == "option" and self.select and (self.select[1] is None or "selected" in a):
            self.select[1] = a.get("value", "")
    def handle_endtag(self, tag):
        if tag == "select":
            self.select = None
        elif tag == "form":
            self.inside = False
form = Form()
form.feed(sys.stdin.read())
chosen = {"DATE_RANGE_SEL": "13", "START_DATE": "1,1,1900", "END_DATE": "12,31,9999"}
query = [(n, chosen.pop(n, v or ("-1" if n.endswith("Collection") else ""))) for n, v in form.fields]
# The action already names the kind ("page?type=..."): the rest follows with "&".
print(form.action + ("&" if "?" in form.action else "?") + urllib.parse.urlencode(query + list(chosen.items())))'
}
for page in "reportinboundmsgs.orv?type=0" "reportinboundmsgs.orv?type=1" \
  "reportinboundmsgs.orv?type=4" "reportinboundmsgs.orv?type=2" "reportinboundmsgs.orv?type=3" \
  "reportoutboundmsgs.orv?type=ticketbox" "reportoutboundmsgs.orv?type=agent" \
  "reportoutboundmsgs.orv?type=ticketcategory" "reportbusy.orv?type=day" "reportbusy.orv?type=hour" \
  "reportcompare.orv?type=agent" "reportcompare.orv?type=ticketbox" \
  "reportresptime.orv?type=ticketbox" "reportresptime.orv?type=agent" \
  "reportresptime.orv?type=ticketcategory" "reportresolvetime.orv?type=ticketbox" \
  "reportresolvetime.orv?type=agent" "reportresolvetime.orv?type=ticketcategory" \
  "reportticketsopen.orv?type=ticketbox" "reportticketsopen.orv?type=ticketcategory" \
  "reportticketsopen.orv?type=agent" "reportopenticketage.orv?type=ticketbox" \
  "reportopenticketage.orv?type=ticketcategory" "reportopenticketage.orv?type=agent" \
  "reportticketcountsum.orv?type=ticketbox" "reportticketcountsum.orv?type=ticketcategory" \
  "reportticketcountsum.orv?type=agent" "reportticketboxdetails.orv?type=1" \
  "reportticketdisp.orv?type=ticketbox" "reportticketdist.orv?type=ticketbox" \
  "reportticketdist.orv?type=ticketcategory" "reportticketdist.orv?type=agent" \
  "reporthistory.orv?type=0" "reporthistory.orv?type=1" "reporthistory.orv?type=3" \
  "reportstdresp.orv?type=category" "reportstdresp.orv?type=author" "reportstdusage.orv"; do
  measure "all dates: $page" "$(all_dates "$page")"
done
exit $failed
