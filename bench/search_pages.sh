#!/usr/bin/env bash
# The ticket search at a million tickets: the administrator's searches of the demo database
# (bench/demo_data.sh's 1,000,000 tickets, a share of them in Russian) through the host with 8
# extension workers, each page with its count of the tickets found, and beside them the ticket
# list and a ticket's page. Each figure is measured at 1 and at 8 connections, on a quiet
# database and while an agent saves one note and one ticket change a second through the pages
# (bench/common.sh's writer), as a help desk is written to all day. Prints one line per figure
# and number of connections with what it found, its times and throughput without and with the
# writes, its target and the 1-minute load:
#   by a contact's whole e-mail address      p99 < 100 ms
#   by a part of an e-mail address           p99 < 100 ms
#   by a part every address holds            p99 < 100 ms
#   by a surname many contacts have          p99 < 100 ms
#   by a contact's whole name                p99 < 100 ms
#   by a name no contact has                 p99 < 100 ms
#   by a word many subjects hold             p99 < 100 ms
#   by a word no subject holds               p99 < 100 ms
#   by a whole subject many tickets have     p99 < 100 ms
#   by a whole subject no ticket has         p99 < 100 ms
#   by a word of the message text            p99 < 200 ms
#   by a word no message holds               p99 < 200 ms
#   Cyrillic: a word of subjects             p99 < 100 ms
#   Cyrillic: a surname                      p99 < 100 ms
#   Cyrillic: a word of the message text     p99 < 200 ms
#   search box, a word no ticket holds       p99 < 200 ms
#   search box, a word every address holds   p99 < 200 ms
#   search box, a ticket's number            p99 < 200 ms
#   every state, newest first                p99 < 100 ms
#   every state, a word many subjects hold   p99 < 100 ms
#   every state, by a contact's address      p99 < 100 ms
#   ticket list, first page                  p99 < 30 ms
#   a ticket's page                          (no time target)
# Each target holds without and with the writes, and the throughput with them is at least two
# thirds of that without. It fails when a page answers no list, a figure measured nothing or a
# save of the writer failed; a figure over its target reads MISSED, and the last line counts them.
# Usage: bench/search_pages.sh [build-dir] [seconds per figure]
#   ORV_BENCH_RUN=DIR reuses a run folder made by `orvsetup --run DIR --demo-tickets 1000000`
#   (SQLite, or PostgreSQL with --pgsql) whose administrator password is ORV_ADMIN_PASSWORD;
#   setup runs on it again, which adds any new index, and the installation gets 8 extension
#   workers and the writer's notes: give it a copy of shared data. Without it a temporary SQLite
#   one is made. On PostgreSQL, ORV_BENCH_PSQL gives psql's connection string for the look-ups of
#   this script.
#   ORV_BENCH_STATE=0 searches tickets of any state instead of the open ones; ORV_BENCH_ONLY=TEXT
#   measures only the figures whose name holds TEXT; ORV_BENCH_CONNECTIONS lists the numbers of
#   connections (default "1 8"); ORV_BENCH_WRITES=0 leaves out the figures under writes.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
BUILD=${1:-build}
SECONDS_RUN=${2:-10}
[ -n "${ORV_BENCH_NO_BUILD:-}" ] ||
  cmake --build "$BUILD" --target orvhost orvisapi orvsetup orvsqlext >/dev/null

demo_run Bench-Search-1
sql "UPDATE ServerParameters SET DataValue='8' WHERE ServerParameterID=29" >/dev/null

# The address of a ticket's contact half-way down the tickets, whole and in part.
ADDRESS=$(sql "SELECT DataValue FROM PersonalData WHERE PersonalDataTypeID=1 AND ContactID IN \
  (SELECT ContactID FROM TicketContacts WHERE TicketID >= (SELECT MAX(TicketID)/2 FROM Tickets) \
  ORDER BY TicketID LIMIT 1) LIMIT 1")
[ -n "$ADDRESS" ] || { echo "the demo database has no contact addresses"; exit 1; }
PART=${ADDRESS%%@*}
DOMAIN=${ADDRESS#*@}
NAME=$(sql "SELECT Name FROM Contacts WHERE ContactID IN (SELECT ContactID FROM PersonalData \
  WHERE DataValue = '$ADDRESS')")
# The subject most tickets have.
SUBJECT=$(sql "SELECT Subject FROM Tickets WHERE TicketID > (SELECT MAX(TicketID) - 1000 FROM \
  Tickets) GROUP BY Subject ORDER BY COUNT(*) DESC LIMIT 1")
[ -n "$SUBJECT" ] && [ -n "$NAME" ] || { echo "the demo database has no subjects or names"; exit 1; }
urlencode() { python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$1"; }

host_port=$(start_server "$RUN/host.log" "$BUILD/host/orvhost" --port 0 --threads 4 \
  --extension "$BUILD/liborvisapi.so" --web "$PWD/web")
trap 'stop_writer >/dev/null || true; kill "$(cat "$RUN/host.log.pid")" 2>/dev/null || true
      [ -z "${CLEAN_RUN:-}" ] || rm -rf "$CLEAN_RUN"' EXIT

SITE="http://127.0.0.1:$host_port"
cookie=$(admin_session "$SITE" "$PASSWORD")
[ -n "$cookie" ] || { echo "login failed"; exit 1; }
# Open tickets, newest first: the search box's and the form's usual choice.
SEARCH="$SITE/ticketsearchresults.orv?ACTION=search&SORTBY=1&SORTASCENDING=0"
STATE=${ORV_BENCH_STATE:-2}
CONNECTIONS=${ORV_BENCH_CONNECTIONS:-1 8}
WRITES=${ORV_BENCH_WRITES:-1}
VIEW=$(sql "SELECT MIN(TicketBoxViewID) FROM TicketBoxViews WHERE AgentID=1 AND TicketBoxID=1")
TICKET=$(sql "SELECT MIN(TicketID) FROM Tickets WHERE IsDeleted = 0 AND TicketID >= \
  (SELECT MAX(TicketID)/2 FROM Tickets)")
[ "$WRITES" = 0 ] || start_writer "$SITE" "$PASSWORD"

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-40s %-16s %-5s %-38s %-38s %-26s %s\n' figure found conn. "no writes" \
  "1 note + 1 change a second" target verdict
missed=0
# url, connections: "median p99 rate" of wrk's run, in ms and requests a second. Every worker runs
# the page before it is timed (more connections than workers keep them all busy): each SQLite
# connection's first read of a part of the file costs once in the life of the process.
measure() {
  local out
  wrk_checked -t4 -c16 -d3s --timeout 30s -H "User-Agent: $UA" -H "Cookie: ORVSessionID=$cookie" \
    "$1" >/dev/null
  out=$(wrk_checked -t"$(($2 < 4 ? $2 : 4))" -c"$2" -d"${SECONDS_RUN}s" --latency --timeout 30s \
    -H "User-Agent: $UA" -H "Cookie: ORVSessionID=$cookie" "$1")
  echo "$(ms "$(percentile 50% <<<"$out")") $(ms "$(percentile 99% <<<"$out")")" \
    "$(awk '/^Requests\/sec:/ {printf "%.1f", $2}' <<<"$out")"
}
# figure, url, marker the page must hold, target p99 in ms (0: none). The page is checked to
# answer first; then each number of connections without and with the writes.
figure() {
  [[ $1 == *"${ORV_BENCH_ONLY:-}"* ]] || return 0
  local page found conns quiet busy p50 p99 rate wp50 wp99 wrate result shown
  page=$(curl -s -A "$UA" -b "ORVSessionID=$cookie" "$2")
  [[ $page == *"$3"* && $page != *"Exception</title>"* ]] ||
    { echo "$2 fails: $page" | head -c 2000; exit 1; }
  found=$(printf '%s\n' "$page" | grep -o 'Tickets found ([^)]*)' | head -n 1 | sed 's/.*(\(.*\))/\1/')
  for conns in $CONNECTIONS; do
    read -r p50 p99 rate < <(measure "$2" "$conns")
    quiet="median $p50, p99 $p99 ms, $rate/s"
    result=ok
    [ "$4" = 0 ] || result=$(verdict "$p99 < $4")
    busy=-
    if [ "$WRITES" != 0 ]; then
      writes on
      read -r wp50 wp99 wrate < <(measure "$2" "$conns")
      writes off
      busy="median $wp50, p99 $wp99 ms, $wrate/s"
      [ "$result" != ok ] || [ "$4" = 0 ] || result=$(verdict "$wp99 < $4")
      [ "$result" != ok ] || result=$(verdict "$wrate >= 2 * $rate / 3")
    fi
    [ "$result" = ok ] || missed=$((missed + 1))
    shown="p99 < $4 ms"
    [ "$4" != 0 ] || shown="-"
    [ "$WRITES" = 0 ] || shown="$shown, >= 2/3 rate"
    printf '%-40s %-16s %-5s %-38s %-38s %-26s %s\n' "$1" "${found:--}" "$conns" "$quiet" "$busy" \
      "$shown" "$result, load $(load1)"
  done
}
u() { urlencode "$1"; }
search() { figure "$1" "$SEARCH&$2" 'id="searchResults"' "$3"; }
search "by a contact's whole e-mail address" "STATEID=$STATE&CONTACT_EMAIL=$ADDRESS&CONTACT_EMAIL_EXACT=1" 100
search "by a part of an e-mail address" "STATEID=$STATE&CONTACT_EMAIL=$PART" 100
search "by a part every address holds" "STATEID=$STATE&CONTACT_EMAIL=$DOMAIN" 100
search "by a surname many contacts have" "STATEID=$STATE&CONTACT_NAME=Brennan" 100
search "by a contact's whole name" "STATEID=$STATE&CONTACT_NAME=$(u "$NAME")" 100
search "by a name no contact has" "STATEID=$STATE&CONTACT_NAME=Quetzal" 100
search "by a word many subjects hold" "STATEID=$STATE&SUBJECT=refund" 100
search "by a word no subject holds" "STATEID=$STATE&SUBJECT=quetzal" 100
search "by a whole subject many tickets have" "STATEID=$STATE&SUBJECT_EXACT=1&SUBJECT=$(u "$SUBJECT")" 100
search "by a whole subject no ticket has" "STATEID=$STATE&SUBJECT_EXACT=1&SUBJECT=quetzal%20paper" 100
search "by a word of the message text" "STATEID=$STATE&MESSAGE_BODY=sorted" 200
search "by a word no message holds" "STATEID=$STATE&MESSAGE_BODY=quetzal" 200
search "Cyrillic: a word of subjects" "STATEID=$STATE&SUBJECT=$(u заказ)" 100
search "Cyrillic: a surname" "STATEID=$STATE&CONTACT_NAME=$(u Соколов)" 100
search "Cyrillic: a word of the message text" "STATEID=$STATE&MESSAGE_BODY=$(u пожалуйста)" 200
search "search box, a word no ticket holds" "STATEID=$STATE&QUICK=quetzal" 200
search "search box, a word every address holds" "STATEID=$STATE&QUICK=$DOMAIN" 200
# A number: its ticket by the key, listed first, then the tickets whose texts hold it.
search "search box, a ticket's number" "STATEID=0&QUICK=$TICKET" 200
search "every state, newest first" "STATEID=0" 100
search "every state, a word many subjects hold" "STATEID=0&SUBJECT=refund" 100
search "every state, by a contact's address" "STATEID=0&CONTACT_EMAIL=$ADDRESS&CONTACT_EMAIL_EXACT=1" 100
figure "ticket list, first page" "$SITE/ticketlist.orv?TicketBoxView=$VIEW" 'id="ticketRows"' 30
figure "a ticket's page" "$SITE/tickethistory.orv?ID=$TICKET" "data-ticket=\"$TICKET\"" 0
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$WRITES" != 0 ] && ! stop_writer; then
  echo "a save of the writer failed"
  exit 1
fi
echo "$missed figure(s) over their target"
