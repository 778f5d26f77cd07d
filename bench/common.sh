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

# site password : prints a new session id of the administrator (empty when the login fails).
admin_session() {
  local jar
  jar=$(mktemp)
  curl -s -c "$jar" -A "$UA" "$1/login.orv" >/dev/null
  curl -s -b "$jar" -c "$jar" -A "$UA" -d "username=admin&password=$2" "$1/login.orv" >/dev/null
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
