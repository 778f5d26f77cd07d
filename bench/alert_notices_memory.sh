#!/usr/bin/env bash
# Resident memory of the host over 100,000 requests that raise engine notices: an administrator
# reassigns demo tickets back and forth between two agents who subscribe to "ticket assigned" in
# their inbox, so every request raises an alert through the engine stand-in, which records it and
# delivers it as an inbox row. Prints the host's resident set after a warm-up and after each
# chunk of requests, and the inbox rows delivered.
# Usage: bench/alert_notices_memory.sh [build-dir] [requests] (wrk runs in chunks of
# ORV_BENCH_CHUNK seconds, default 20, until the requests are done)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
BUILD=${1:-build}
REQUESTS=${2:-100000}
WARMUP_SECONDS=10
CHUNK_SECONDS=${ORV_BENCH_CHUNK:-20}
THREADS=4
[ -n "${ORV_BENCH_NO_BUILD:-}" ] || cmake --build "$BUILD" --target orvhost orvisapi orvsetup >/dev/null

RUN=$(mktemp -d)
export ORV_CONFIG="$RUN/tidewell.conf"
PASSWORD=Bench-Alerts-1
"$BUILD/setup/orvsetup" --run "$RUN" --admin-password "$PASSWORD" --demo-tickets 200 >/dev/null
sqlite3 "$RUN/tidewell.db" <<'SQL'
INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights)
  VALUES (9002,2,1,0,1),(9003,3,1,0,1);
INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,IsDeleted,ObjectID)
  VALUES (2,'ann','Ann',1,0,9002),(3,'ben','Ben',1,0,9003);
INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (2,1),(3,1);
INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID,EmailAddress,FromEmailAddress)
  VALUES (14,1,2,0,0,'',''),(14,1,3,0,0,'','');
SQL

PORT=$(start_server "$RUN/host.log" "$BUILD/host/orvhost" --port 0 --threads 4 \
  --extension "$BUILD/liborvisapi.so" --web "$PWD/web")
HOST=$(cat "$RUN/host.log.pid")
trap 'kill $HOST 2>/dev/null || true; wait $HOST 2>/dev/null || true; rm -rf "$RUN"' EXIT
SITE="http://127.0.0.1:$PORT"

cookie=$(admin_session "$SITE" "$PASSWORD")
[ -n "$cookie" ] || { echo "login failed"; exit 1; }
token=$(session_token "$SITE" "$cookie")

# Each wrk thread works its own 50 tickets, so that no two requests in flight share a ticket;
# answers that are not a completed save are counted as failed.
cat >"$RUN/reassign.lua" <<'LUA'
local threads = {}
function setup(thread)
  thread:set("id", #threads)
  table.insert(threads, thread)
end
function init(args)
  sent, failed = 0, 0
  wrk.method = "POST"
  wrk.headers["Content-Type"] = "text/xml"
end
function request()
  local ticket = id * 50 + sent % 50 + 1
  local owner = 2 + math.floor(sent / 50) % 2
  sent = sent + 1
  local body = "<root><Form><TICKETBOXID>-1</TICKETBOXID><TICKETCATEGORYID>-1</TICKETCATEGORYID>" ..
    "<OWNERID>" .. owner .. "</OWNERID><STATEID>-1</STATEID><PRIORITYID>-1</PRIORITYID>" ..
    "<FOLDERID>-1</FOLDERID><chkUseTickler>0</chkUseTickler></Form></root>"
  return wrk.format(nil, "/ticketproperties.orv?TicketID=" .. ticket .. "&Method=props&POSTXML=1",
    nil, body)
end
function response(status, headers, body)
  if status ~= 200 or not body:find("<complete>true</complete>", 1, true) then failed = failed + 1 end
end
function done(summary, latency, requests)
  local failures = 0
  for _, thread in ipairs(threads) do failures = failures + thread:get("failed") end
  io.write(string.format("result %d %.0f %d\n", summary.requests,
    summary.requests / (summary.duration / 1e6), failures))
end
LUA

rss() { awk '/VmRSS/ {print $2}' "/proc/$HOST/status"; }
total=0
chunk() {  # seconds; adds the requests to total and sets rate
  local line requests failed
  line=$(wrk_checked -t"$THREADS" -c"$THREADS" -d"$1"s -s "$RUN/reassign.lua" -H "User-Agent: $UA" \
    -H "Cookie: ORVSessionID=$cookie" -H "X-ORV-Token: $token" "$SITE/ticketproperties.orv" | grep '^result')
  read -r _ requests rate failed <<<"$line"
  total=$((total + requests))
  [ "$failed" -eq 0 ] || echo "  $failed of $requests requests failed"
}

chunk "$WARMUP_SECONDS"
sleep 1
warm=$total
base=$(rss)
echo "warm-up: $warm requests ($rate req/s); resident $base kB"
total=0
while [ "$total" -lt "$REQUESTS" ]; do
  chunk "$CHUNK_SECONDS"
  sleep 1
  now=$(rss)
  echo "after $total requests ($rate req/s): resident $now kB ($((now - base)) kB since warm-up)"
done
sleep 2
# A chunk starts its owners afresh, so a few saves meet the owner already set and change nothing;
# every owner change by the administrator raised one alert.
changes=$(sqlite3 "$RUN/tidewell.db" \
  "SELECT COUNT(*) FROM TicketHistory WHERE TicketActionID=2 AND ID1=2 AND OwnerID IN (2,3)")
echo "inbox rows delivered: $(sqlite3 "$RUN/tidewell.db" "SELECT COUNT(*) FROM AlertMsgs")" \
  "for $changes alerts raised in $((warm + total)) requests"
