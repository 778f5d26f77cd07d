#!/usr/bin/env bash
# The ticket search at a million tickets: the administrator's searches of the demo database
# (bench/demo_data.sh's 1,000,000 tickets, a share of them in Russian) through the host, one
# connection at a time, each page with its count of the tickets found. Prints one line per
# figure with what it found, its times, its target and the 1-minute load:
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
# It fails when a search answers no list or a figure measured nothing; a figure over its target
# reads MISSED, and the last line counts them.
# Usage: bench/search_pages.sh [build-dir] [seconds per figure]
#   ORV_BENCH_RUN=DIR reuses a run folder made by `orvsetup --run DIR --demo-tickets 1000000`
#   (SQLite, or PostgreSQL with --pgsql) whose administrator password is ORV_ADMIN_PASSWORD;
#   setup runs on it again, which adds any new index. Without it a temporary SQLite one is made.
#   On PostgreSQL, ORV_BENCH_PSQL gives psql's connection string for the look-ups of this script.
#   ORV_BENCH_STATE=0 searches tickets of any state instead of the open ones; ORV_BENCH_ONLY=TEXT
#   measures only the figures whose name holds TEXT.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
BUILD=${1:-build}
SECONDS_RUN=${2:-10}
[ -n "${ORV_BENCH_NO_BUILD:-}" ] ||
  cmake --build "$BUILD" --target orvhost orvisapi orvsetup orvsqlext >/dev/null

demo_run Bench-Search-1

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
trap 'kill "$(cat "$RUN/host.log.pid")" 2>/dev/null || true
      [ -z "${CLEAN_RUN:-}" ] || rm -rf "$CLEAN_RUN"' EXIT

SITE="http://127.0.0.1:$host_port"
cookie=$(admin_session "$SITE" "$PASSWORD")
[ -n "$cookie" ] || { echo "login failed"; exit 1; }
# Open tickets, newest first: the search box's and the form's usual choice.
SEARCH="$SITE/ticketsearchresults.orv?ACTION=search&SORTBY=1&SORTASCENDING=0"
STATE=${ORV_BENCH_STATE:-2}


echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-40s %-18s %-32s %-14s %s\n' figure found measured target verdict
missed=0
# figure, criteria, target p99 in ms: the search is checked to answer a list first.
figure() {
  [[ $1 == *"${ORV_BENCH_ONLY:-}"* ]] || return 0
  local url="$SEARCH&$2" out p50 p99 found result
  page=$(curl -s -A "$UA" -b "ORVSessionID=$cookie" "$url")
  [[ $page == *'id="searchResults"'* && $page != *"Exception</title>"* ]] ||
    { echo "$url fails: $page" | head -c 2000; exit 1; }
  found=$(printf '%s\n' "$page" | grep -o 'Tickets found ([^)]*)' | head -n 1 | sed 's/.*(\(.*\))/\1/')
  # Every worker runs the search before it is timed (more connections than workers keep them all
  # busy): each SQLite connection maps the file for itself, and reads the part beyond the 2 GB it
  # maps into a page cache of its own, so a worker's first search costs 0.2-0.4 s once in the
  # life of the process.
  wrk_checked -t4 -c16 -d3s --timeout 30s -H "User-Agent: $UA" -H "Cookie: ORVSessionID=$cookie" \
    "$url" >/dev/null
  out=$(wrk_checked -t1 -c1 -d"${SECONDS_RUN}s" --latency --timeout 30s -H "User-Agent: $UA" \
    -H "Cookie: ORVSessionID=$cookie" "$url")
  p50=$(ms "$(percentile 50% <<<"$out")")
  p99=$(ms "$(percentile 99% <<<"$out")")
  result=$(verdict "$p99 < $3")
  [ "$result" = ok ] || missed=$((missed + 1))
  printf '%-40s %-18s %-32s %-14s %s\n' "$1" "$found" "median $p50 ms, p99 $p99 ms" \
    "p99 < $3 ms" "$result, load $(load1)"
}
u() { urlencode "$1"; }
figure "by a contact's whole e-mail address" "STATEID=$STATE&CONTACT_EMAIL=$ADDRESS&CONTACT_EMAIL_EXACT=1" 100
figure "by a part of an e-mail address" "STATEID=$STATE&CONTACT_EMAIL=$PART" 100
figure "by a part every address holds" "STATEID=$STATE&CONTACT_EMAIL=$DOMAIN" 100
figure "by a surname many contacts have" "STATEID=$STATE&CONTACT_NAME=Brennan" 100
figure "by a contact's whole name" "STATEID=$STATE&CONTACT_NAME=$(u "$NAME")" 100
figure "by a name no contact has" "STATEID=$STATE&CONTACT_NAME=Quetzal" 100
figure "by a word many subjects hold" "STATEID=$STATE&SUBJECT=refund" 100
figure "by a word no subject holds" "STATEID=$STATE&SUBJECT=quetzal" 100
figure "by a whole subject many tickets have" "STATEID=$STATE&SUBJECT_EXACT=1&SUBJECT=$(u "$SUBJECT")" 100
figure "by a whole subject no ticket has" "STATEID=$STATE&SUBJECT_EXACT=1&SUBJECT=quetzal%20paper" 100
figure "by a word of the message text" "STATEID=$STATE&MESSAGE_BODY=sorted" 200
figure "by a word no message holds" "STATEID=$STATE&MESSAGE_BODY=quetzal" 200
figure "Cyrillic: a word of subjects" "STATEID=$STATE&SUBJECT=$(u заказ)" 100
figure "Cyrillic: a surname" "STATEID=$STATE&CONTACT_NAME=$(u Соколов)" 100
figure "Cyrillic: a word of the message text" "STATEID=$STATE&MESSAGE_BODY=$(u пожалуйста)" 200
figure "search box, a word no ticket holds" "STATEID=$STATE&QUICK=quetzal" 200
figure "search box, a word every address holds" "STATEID=$STATE&QUICK=$DOMAIN" 200
# A number: its ticket by the key, listed first, then the tickets whose texts hold it.
figure "search box, a ticket's number" "STATEID=0&QUICK=$(sql "SELECT MAX(TicketID)/2 FROM Tickets")" 200
figure "every state, newest first" "STATEID=0" 100
figure "every state, a word many subjects hold" "STATEID=0&SUBJECT=refund" 100
figure "every state, by a contact's address" "STATEID=0&CONTACT_EMAIL=$ADDRESS&CONTACT_EMAIL_EXACT=1" 100
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$missed figure(s) over their target"
