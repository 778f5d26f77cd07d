# Shared by the page benchmarks (sourced): starting a server on a free port and logging in.

UA="Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36"

# log file, command... : starts the server in the background (its pid in "<log>.pid") and prints
# its port once it listens.
start_server() {
  local out=$1
  shift
  "$@" >"$out" 2>&1 &
  echo $! >"$out.pid"
  for _ in $(seq 100); do
    if grep -q "listening on" "$out"; then break; fi
    sleep 0.1
  done
  grep -o 'listening on [0-9.]*:[0-9]*' "$out" | sed 's/.*://'
}

# wrk's arguments: wrk's report on standard output. Fails, naming the run, when no request
# finished: wrk then prints zeros, and a figure of nothing must never read as a pass.
wrk_checked() {
  local out
  out=$(wrk "$@") || return 1
  printf '%s\n' "$out"
  if ! awk '/ requests in / {seen = 1; if ($1 + 0 > 0) done = 1} END {exit !(seen && done)}' \
      <<<"$out"; then
    echo "measured nothing, no request finished: wrk $*" >&2
    return 1
  fi
}

# site password [login] : prints a new session id of the administrator, or of the agent of that
# login name (empty when the login fails).
admin_session() {
  local jar
  jar=$(mktemp)
  curl -s -c "$jar" -A "$UA" "$1/login.orv" >/dev/null
  curl -s -b "$jar" -c "$jar" -A "$UA" -d "username=${3:-admin}&password=$2" "$1/login.orv" \
    >/dev/null
  awk '$6 == "ORVSessionID" {print $7}' "$jar"
  rm -f "$jar"
}

# site session-id : prints the session's request token, which every changing request must send
# (as the header X-ORV-Token), read from a page's data island as the pages' scripts read it.
session_token() {
  curl -s -A "$UA" -b "ORVSessionID=$2" "$1/formdump.orv" | grep -o 'data-token="[A-Z]*"' |
    sed 's/data-token="\(.*\)"/\1/'
}

# password [setup arguments]: sets RUN to a new temporary run folder on SQLite with that
# administrator password (in PASSWORD) and 8 extension workers, ORV_CONFIG to its configuration.
fresh_run() {
  PASSWORD=$1
  shift
  RUN=$(mktemp -d)
  export ORV_CONFIG="$RUN/tidewell.conf"
  "$BUILD/setup/orvsetup" --run "$RUN" --admin-password "$PASSWORD" "$@" >/dev/null
  sqlite3 "$RUN/tidewell.db" "UPDATE ServerParameters SET DataValue='8' WHERE ServerParameterID=29"
}

# statement : one value from the installation's database (ORV_BENCH_PSQL names a PostgreSQL
# one); on SQLite with the system's own SQL functions and collation, which its text columns
# compare by.
sql() {
  if [ -n "${ORV_BENCH_PSQL:-}" ]; then
    psql "$ORV_BENCH_PSQL" -Atc "$1"
  else
    sqlite3 -cmd ".load $BUILD/sqlext/orvsqlext" "$RUN/tidewell.db" "$1"
  fi
}

# default-password : sets RUN to the run folder of ORV_BENCH_RUN, or else to a new temporary one
# with 1,000,000 demo tickets (CLEAN_RUN then names it for removal), PASSWORD to
# ORV_ADMIN_PASSWORD or the default, and runs setup on it (which adds any new index).
demo_run() {
  PASSWORD=${ORV_ADMIN_PASSWORD:-$1}
  RUN=${ORV_BENCH_RUN:-}
  if [ -z "$RUN" ]; then
    RUN=$(mktemp -d)
    CLEAN_RUN=$RUN
  fi
  export ORV_CONFIG="$RUN/tidewell.conf"
  ORV_ADMIN_PASSWORD=$PASSWORD "$BUILD/setup/orvsetup" --run "$RUN" --admin-password "$PASSWORD" \
    ${CLEAN_RUN:+--demo-tickets 1000000} >/dev/null
}

# A wrk time ("850.12us", "1.20ms", "2.1s") in milliseconds.
ms() {
  awk -v v="$1" 'BEGIN { if (v ~ /us$/) print v / 1e3; else if (v ~ /ms$/) print v + 0;
                         else if (v ~ /m$/) print v * 60000; else print v * 1000 }'
}
# percentile ("50%", "99%"): that line of wrk's --latency report (standard input).
percentile() { awk -v p="$1" '$1 == p {print $2; exit}'; }
# condition (awk): "ok" when it holds, else "MISSED".
verdict() { awk "BEGIN {print ($1) ? \"ok\" : \"MISSED\"}"; }
# The 1-minute load average, printed beside each figure: other work on the machine moves them.
load1() { cut -d' ' -f1 /proc/loadavg; }

# A help desk's working day beside a benchmark: one agent's session that saves, through the
# product's own pages as the ticket page's scripts send them, one note and one ticket change (a
# new priority) a second, each to a live ticket picked at random, while writes are on.
#   start_writer site password [login]   logs the writer in and starts it, writes off
#   writes on|off                        starts or pauses the saves
#   stop_writer                          ends it and prints what it saved and how often the two
#                                        saves took longer than their second; fails when a
#                                        save failed
# The tickets come from the installation's database (sql), so RUN must be set.
start_writer() {
  local site=$1 cookie token
  cookie=$(admin_session "$site" "$2" "${3:-admin}")
  [ -n "$cookie" ] || { echo "the writer's login failed"; return 1; }
  token=$(session_token "$site" "$cookie")
  WRITER_DIR=$(mktemp -d)
  # Every 997th live ticket: spread over the whole database, a few hundred at 1,000,000.
  sql "SELECT TicketID FROM Tickets WHERE IsDeleted = 0 AND TicketID % 997 = 1" \
    >"$WRITER_DIR/tickets"
  [ -s "$WRITER_DIR/tickets" ] || { echo "the writer found no live ticket"; return 1; }
  (
    mapfile -t tickets <"$WRITER_DIR/tickets"
    notes=0 changes=0 failed=0 seconds=0 late=0
    post() {  # url, form fields: 0 when the page answers a completed save
      curl -s -m 30 -A "$UA" -b "ORVSessionID=$cookie" -H "X-ORV-Token: $token" \
        -H "Content-Type: text/xml; charset=utf-8" --data-binary \
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><Form>$2</Form></root>" \
        "$site/$1&POSTXML=1" | grep -q '<complete>true</complete>'
    }
    pick() { echo "${tickets[RANDOM % ${#tickets[@]}]}"; }
    trap 'echo "$notes $changes $failed $seconds $late" >"$WRITER_DIR/result"; exit 0' TERM
    while :; do
      if [ ! -e "$WRITER_DIR/on" ]; then
        sleep 0.1
        continue
      fi
      started=$(date +%s%N)
      if post "ticketnotes.orv?TICKETID=$(pick)" "<action>insert</action><NOTE>Called back at \
$(date +%T): the customer confirms the «refund» — перезвонил, всё в порядке €</NOTE><IsVoipNote>0</IsVoipNote>"; then
        notes=$((notes + 1))
      else
        failed=$((failed + 1))
      fi
      if post "ticketproperties.orv?Method=props&TicketID=$(pick)" "<TICKETBOXID>-1</TICKETBOXID>\
<TICKETCATEGORYID>-1</TICKETCATEGORYID><OWNERID>-1</OWNERID><STATEID>-1</STATEID>\
<PRIORITYID>$((RANDOM % 3 + 1))</PRIORITYID><FOLDERID>-1</FOLDERID><chkUseTickler>0</chkUseTickler>"; then
        changes=$((changes + 1))
      else
        failed=$((failed + 1))
      fi
      seconds=$((seconds + 1))
      # The rest of the second, if the two saves left any.
      rest=$((1000000000 - ($(date +%s%N) - started)))
      if [ "$rest" -le 0 ]; then
        late=$((late + 1))
      else
        sleep "$(awk -v n="$rest" 'BEGIN {printf "%.3f", n / 1e9}')"
      fi
    done
  ) &
  WRITER_PID=$!
}

writes() {
  if [ "$1" = on ]; then touch "$WRITER_DIR/on"; else rm -f "$WRITER_DIR/on"; fi
}

stop_writer() {
  [ -n "${WRITER_PID:-}" ] || return 0
  kill -TERM "$WRITER_PID" 2>/dev/null || true
  wait "$WRITER_PID" 2>/dev/null || true
  WRITER_PID=
  local notes changes failed seconds late
  read -r notes changes failed seconds late <"$WRITER_DIR/result"
  rm -rf "$WRITER_DIR"
  echo "writer: $notes notes and $changes ticket changes saved in $seconds rounds, $failed" \
    "failed; $late rounds took longer than their second"
  [ "$failed" -eq 0 ]
}
