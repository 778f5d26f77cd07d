#!/usr/bin/env bash
# The administrator's ticket list of the demo database while four clients flood the login, each
# from a new loopback address at every attempt and with a made-up name (so no failure count ever
# holds them back and every attempt costs a password check), and ten agents of one office
# (127.0.50.0/24) log in with their right passwords from new browsers (no cookie of this site) once
# a second each.
# Targets: every agent login succeeds; the list's median under the flood within 3x of its quiet
# median. The 1-minute load average is printed with the figures: the machine may be shared.
# Usage: bench/login_flood.sh [build-dir] [seconds of logins under the flood, default 60]
#   On the demo database of 1,000,000 tickets: ORV_BENCH_RUN=DIR reuses a run folder made by
#   `orvsetup --run DIR --demo-tickets 1000000` (SQLite) whose administrator password is
#   ORV_ADMIN_PASSWORD; without it a temporary one is made.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
BUILD=${1:-build}
SECONDS_RUN=${2:-60}
QUIET_SECONDS=10
AGENTS=10
[ -n "${ORV_BENCH_NO_BUILD:-}" ] ||
  cmake --build "$BUILD" --target orvhost orvisapi orvsetup orvsqlext >/dev/null

demo_run Bench-Flood-1
sqlite3 "$RUN/tidewell.db" "UPDATE ServerParameters SET DataValue='8' WHERE ServerParameterID=29"
# The agents, with the administrator's password hash (so their right password is known here);
# a reused run folder may hold them from an earlier run.
for i in $(seq 1 "$AGENTS"); do
  id=$((1000 + i))
  # The extension gives the text columns' collation.
  sqlite3 -cmd ".load $BUILD/sqlext/orvsqlext" "$RUN/tidewell.db" "DELETE FROM AgentGroupings
    WHERE AgentID=$id; DELETE FROM Agents WHERE AgentID=$id; INSERT INTO Agents (AgentID,LoginName,Password,Name,IsEnabled,
    IsDeleted,IsNTUser,StyleSheetID,MaxReportRowsPerPage,HasLoggedIn,ObjectID)
    SELECT $id,'agent$i',Password,'Agent $i',1,0,0,1,0,1,0 FROM Agents WHERE AgentID=1;
    INSERT INTO AgentGroupings (AgentID,GroupID) VALUES ($id,1);"
done
PORT=$(start_server "$RUN/host.log" "$BUILD/host/orvhost" --port 0 --threads 4 \
  --extension "$BUILD/liborvisapi.so" --web "$PWD/web")
trap 'kill "$(cat "$RUN/host.log.pid")" 2>/dev/null || true
      [ -z "${CLEAN_RUN:-}" ] || rm -rf "$CLEAN_RUN"' EXIT
SITE="http://127.0.0.1:$PORT"
cookie=$(admin_session "$SITE" "$PASSWORD")
[ -n "$cookie" ] || { echo "login failed"; exit 1; }
VIEW=$(sqlite3 "$RUN/tidewell.db" \
  "SELECT MIN(TicketBoxViewID) FROM TicketBoxViews WHERE AgentID=1 AND TicketBoxID=1")
LIST="$SITE/ticketlist.orv?TicketBoxView=$VIEW"
[[ $(curl -s -A "$UA" -b "ORVSessionID=$cookie" "$LIST") == *'id="ticketRows"'* ]] ||
  { echo "the Inbox view lists nothing"; exit 1; }

list() {  # seconds: wrk's median in milliseconds
  local median
  median=$(wrk_checked -t1 -c1 -d"${1}s" --latency -H "User-Agent: $UA" \
    -H "Cookie: ORVSessionID=$cookie" "$LIST" | percentile 50%)
  ms "$median"
}

quiet=$(list "$QUIET_SECONDS")
# The flood starts a little before the logins and the measurement and ends a little after them.
python3 - "$PORT" "$SECONDS_RUN" "$UA" "$PASSWORD" "$AGENTS" >"$RUN/flood.txt" <<'PY' &
import http.client, re, socket, sys, threading, time
port, seconds, agent, password, agents = (int(sys.argv[1]), float(sys.argv[2]), sys.argv[3],
                                          sys.argv[4], int(sys.argv[5]))
lock = threading.Lock()
counts = {"flood": 0, "busy": 0, "logins": 0, "in": 0, "slowest": 0.0}
failures = []

def flood(c, end):
    n = 0
    while time.time() < end:
        n += 1
        source = "127.%d.%d.%d" % (10 + c, n // 250 % 250 + 1, n % 250 + 1)
        body = "username=nobody%d-%d&password=guess" % (c, n)
        request = ("POST /login.orv HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: %s\r\n"
                   "Cookie: ORVSessionID=ABCDEFGHIJKLMNOP\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\n"
                   "Connection: close\r\nContent-Length: %d\r\n\r\n%s" % (agent, len(body), body))
        answer = b""
        try:
            s = socket.socket()
            s.bind((source, 0))
            s.connect(("127.0.0.1", port))
            s.sendall(request.encode())
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                answer += chunk
            s.close()
        except OSError:
            continue
        with lock:
            counts["flood"] += 1
            if b"Too many logins at once" in answer:
                counts["busy"] += 1

def login(i, end):
    # A new browser every time: no cookie but the one the login page gives.
    source = "127.0.50.%d" % (i + 1)
    next_at = time.time()
    while next_at < end:
        time.sleep(max(0.0, next_at - time.time()))
        next_at += 1.0
        started = time.time()
        outcome = "no answer"
        try:
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=30,
                                           source_address=(source, 0))
            c.request("GET", "/login.orv", headers={"User-Agent": agent})
            r = c.getresponse()
            r.read()
            m = re.search(r"ORVSessionID=([A-Z]+)", r.getheader("Set-Cookie") or "")
            c.close()
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=30,
                                           source_address=(source, 0))
            body = "username=agent%d&password=%s" % (i + 1, password)
            c.request("POST", "/login.orv", body=body, headers={
                "User-Agent": agent, "Cookie": "ORVSessionID=" + (m.group(1) if m else ""),
                "Content-Type": "application/x-www-form-urlencoded"})
            r = c.getresponse()
            text = r.read()
            c.close()
            if r.status == 302:
                outcome = None
            else:
                found = re.search(rb"Too many[^<]*", text)
                outcome = "%d %s" % (r.status, found.group(0).decode() if found else "")
        except OSError as e:
            outcome = str(e)
        with lock:
            counts["logins"] += 1
            counts["slowest"] = max(counts["slowest"], time.time() - started)
            if outcome is None:
                counts["in"] += 1
            else:
                failures.append(outcome)

start = time.time()
threads = [threading.Thread(target=flood, args=(c, start + seconds + 4)) for c in range(4)]
threads += [threading.Thread(target=login, args=(i, start + 2 + seconds)) for i in range(agents)]
for t in threads:
    t.start()
for t in threads:
    t.join()
print("%d %d %d %d %.2f" % (counts["flood"], counts["busy"], counts["logins"], counts["in"],
                            counts["slowest"]))
for f in failures[:10]:
    print(f)
PY
flood=$!
sleep 2
load=$(load1)
busy=$(list "$SECONDS_RUN")
wait "$flood"
read -r tries refused logins in slowest < <(head -1 "$RUN/flood.txt")
ratio=$(awk -v b="$busy" -v q="$quiet" 'BEGIN {printf "%.2f", b / q}')
verdict=ok
awk -v r="$ratio" 'BEGIN {exit !(r > 3)}' && verdict=SLOW
[ "$in" = "$logins" ] || verdict=REFUSED
echo "ticket list median ${quiet} ms quiet, ${busy} ms under the flood (${ratio}x, target <= 3x);" \
  "agent logins $in of $logins succeeded (slowest ${slowest} s); the flood made $tries login" \
  "attempts, $refused refused as busy; 1-minute load average $load at the start," \
  "$(load1) at the end, on $(nproc) cores: $verdict"
tail -n +2 "$RUN/flood.txt"
[ "$verdict" = ok ]
