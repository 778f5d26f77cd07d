#!/usr/bin/env bash
# Deep pages of the ticket list after a busy day on PostgreSQL: page 1000 of the administrator's
# Inbox view against page 1, on the 1,000,000-ticket demo database, before and after 20,000
# ticket updates (10,000 tickets locked and unlocked again, each change its own transaction, as
# agents make them). No VACUUM is run: what the updates leave is cleaned up by autovacuum alone,
# under the storage parameters setup gives the tickets table. Prints, with the 1-minute load:
#   page 1 and page 1000 before the updates
#   page 1 and page 1000 right after them (no target: autovacuum may be behind by a round)
#   page 1 and page 1000 once autovacuum has caught up  page 1000 median <= 2 x page 1
# It fails when a page answers no list or a figure measured nothing; a figure over its target
# reads MISSED.
# Usage: ORV_BENCH_RUN=DIR ORV_BENCH_PSQL=CONNECTION bench/busy_day_pages.sh [build-dir] [seconds]
#   DIR is a run folder made by `orvsetup --run DIR --pgsql ... --demo-tickets 1000000` whose
#   administrator password is ORV_ADMIN_PASSWORD; setup runs on it again, which gives the
#   tickets table its storage parameters. CONNECTION is psql's connection string of the same
#   database. ORV_BENCH_WAIT caps the wait for autovacuum, in seconds (default 300).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
BUILD=${1:-build}
SECONDS_RUN=${2:-10}
: "${ORV_BENCH_RUN:?a PostgreSQL run folder with the demo tickets}"
: "${ORV_BENCH_PSQL:?the psql connection string of its database}"
[ -n "${ORV_BENCH_NO_BUILD:-}" ] ||
  cmake --build "$BUILD" --target orvhost orvisapi orvsetup >/dev/null

demo_run Bench-Busy-1
VIEW=$(sql "SELECT MIN(TicketBoxViewID) FROM TicketBoxViews WHERE AgentID=1 AND TicketBoxID=1")

host_port=$(start_server "$RUN/host.log" "$BUILD/host/orvhost" --port 0 --threads 4 \
  --extension "$BUILD/liborvisapi.so" --web "$PWD/web")
trap 'kill "$(cat "$RUN/host.log.pid")" 2>/dev/null || true' EXIT
SITE="http://127.0.0.1:$host_port"
cookie=$(admin_session "$SITE" "$PASSWORD")
[ -n "$cookie" ] || { echo "login failed"; exit 1; }
LIST="$SITE/ticketlist.orv?TicketBoxView=$VIEW"
[[ $(curl -s -A "$UA" -b "ORVSessionID=$cookie" "$LIST&CurrentPage=1000") == *'id="ticketRows"'* ]] ||
  { echo "the Inbox view has no page 1000"; exit 1; }

median() {  # url: the median of one connection's pages, in ms
  wrk_checked -t1 -c1 -d"${SECONDS_RUN}s" --latency --timeout 30s -H "User-Agent: $UA" \
    -H "Cookie: ORVSessionID=$cookie" "$1" | percentile 50% | { read -r t; ms "$t"; }
}
line() { printf '%-44s %-40s %-22s %s\n' "$1" "$2" "$3" "$4"; }
# when [target]: page 1 and page 1000 with their load; with a target, the verdict on the ratio.
pages() {
  local first deep ratio result="load $(load1)"
  first=$(median "$LIST")
  deep=$(median "$LIST&CurrentPage=1000")
  ratio=$(awk -v a="$deep" -v b="$first" 'BEGIN {printf "%.2f", a / b}')
  # The verdict on the medians themselves: a rounded ratio would pass 2.04x as 2.0x.
  [ -z "${2:-}" ] || result="$(verdict "$deep <= 2 * $first"), $result"
  line "$1" "page 1 $first ms, page 1000 $deep ms (${ratio}x)" "${2:+page 1000 <= 2x}" "$result"
}

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "tickets table: $(sql "SELECT COALESCE(array_to_string(reloptions, ', '), 'no storage parameters') FROM pg_class WHERE oid = 'tickets'::regclass")"
line figure measured target verdict
pages "before the updates"

vacuums() { sql "SELECT autovacuum_count FROM pg_stat_user_tables WHERE relname = 'tickets'"; }
before=$(vacuums)
start=$(date +%s)
# Each change a statement of its own, as the pages send them: the server counts them for
# autovacuum between statements.
sql "SELECT format('UPDATE Tickets SET LockedBy = 1, LockedTime = now() WHERE TicketID = %s;
    UPDATE Tickets SET LockedBy = 0 WHERE TicketID = %s;', id, id) FROM (SELECT 1 +
    floor(random() * (SELECT MAX(TicketID) FROM Tickets))::integer AS id FROM
    generate_series(1, 10000)) picked" | psql "$ORV_BENCH_PSQL" -q >/dev/null
line "20,000 ticket updates" "$(($(date +%s) - start)) s, $(($(vacuums) - before)) autovacuums" "" \
  "load $(load1)"
pages "right after the updates"

# Autovacuum looks at each table once a round (autovacuum_naptime, a minute by default) and
# cleans it when enough rows changed since the last time: wait until nothing is left for it.
pending() {
  sql "SELECT 1 FROM pg_stat_user_tables t, pg_class c WHERE t.relname = 'tickets' AND
    c.oid = t.relid AND (t.n_dead_tup > $1 OR t.n_ins_since_vacuum > $1 OR EXISTS (SELECT 1
    FROM pg_stat_progress_vacuum p WHERE p.relid = c.oid))"
}
threshold=$(sql "SELECT COALESCE((SELECT split_part(o, '=', 2) FROM pg_class c,
  unnest(c.reloptions) o WHERE c.oid = 'tickets'::regclass AND
  o LIKE 'autovacuum_vacuum_threshold=%'), current_setting('autovacuum_vacuum_threshold'))")
waited=0
until [ -z "$(pending "$threshold")" ]; do
  [ "$waited" -lt "${ORV_BENCH_WAIT:-300}" ] ||
    { line "autovacuum of the tickets" "behind after $waited s" "" "MISSED"; exit 1; }
  sleep 5
  waited=$((waited + 5))
done
line "autovacuum of the tickets" "caught up $waited s after the updates" "" "load $(load1)"
pages "after autovacuum, no manual VACUUM" target
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
