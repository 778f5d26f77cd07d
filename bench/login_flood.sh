#!/usr/bin/env bash
# The administrator's ticket list of the demo database, and ten agents of one office (127.0.50.0/24)
# logging in with their right passwords from new browsers (no cookie of this site) once a second
# each, while the login is flooded. The floods, each on its own:
#   four-networks  four clients posting made-up names, each from its own /24 at a new address of it
#                  at every attempt (so no failure count of an address ever holds them back);
#   new-networks   32 clients posting made-up names, each request from a network not used before
#                  (IPv4 /24s and IPv6 /48s in turn, forwarded by a trusted proxy, 127.0.0.9), so
#                  that no network is ever judged by its failures;
#   own-browser    one agent logging in again and again with his right password on 16 connections
#                  from the browser he logged in from before (his known-client mark on each).
# Per flood: the agents' logins, how many succeeded, the slowest, and the list's median quiet and
# under the flood. Targets: every agent login succeeds; the list's median under the flood within 3x
# of its quiet median. The 1-minute load average is printed with the figures: the machine may be
# shared.
# Usage: bench/login_flood.sh [build-dir] [seconds of logins under each flood, default 60]
#                             [flood ...: four-networks new-networks own-browser, default all]
#   ORV_BENCH_RUN=DIR reuses a run folder made by `orvsetup --run DIR --demo-tickets N` (SQLite, or
#   PostgreSQL with --pgsql; then ORV_BENCH_PSQL gives psql's connection string of its database)
#   whose administrator password is ORV_ADMIN_PASSWORD; without it a temporary SQLite one of
#   1,000,000 tickets is made. The run's agents agent0 to agent10 are made anew.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
BUILD=${1:-build}
SECONDS_RUN=${2:-60}
shift $(($# < 2 ? $# : 2))
FLOODS=("$@")
[ ${#FLOODS[@]} -gt 0 ] || FLOODS=(four-networks new-networks own-browser)
for flood in "${FLOODS[@]}"; do
  case $flood in
    four-networks | new-networks | own-browser) ;;
    *) echo "unknown flood: $flood" >&2; exit 2 ;;
  esac
done
QUIET_SECONDS=10
AGENTS=10
PROXY=127.0.0.9
[ -n "${ORV_BENCH_NO_BUILD:-}" ] ||
  cmake --build "$BUILD" --target orvhost orvisapi orvsetup orvsqlext >/dev/null

demo_run Bench-Flood-1
sql "UPDATE ServerParameters SET DataValue='8' WHERE ServerParameterID=29" >/dev/null
# The agents, with the administrator's password hash (so their right password is known here);
# agent0 floods with his own browser. A reused run folder may hold them from an earlier run.
for i in $(seq 0 "$AGENTS"); do
  id=$((1000 + i))
  sql "DELETE FROM AgentGroupings WHERE AgentID=$id" >/dev/null
  sql "DELETE FROM Agents WHERE AgentID=$id" >/dev/null
  sql "INSERT INTO Agents (AgentID,LoginName,Password,Name,IsEnabled,IsDeleted,IsNTUser,
    StyleSheetID,MaxReportRowsPerPage,HasLoggedIn,ObjectID) SELECT $id,'agent$i',Password,
    'Agent $i',1,0,0,1,0,1,0 FROM Agents WHERE AgentID=1" >/dev/null
  sql "INSERT INTO AgentGroupings (AgentID,GroupID) VALUES ($id,1)" >/dev/null
done
# The proxy the new-networks flood comes through, for this run only.
PROXY_LINE="TrustedProxy = sz:$PROXY"
sed -i "/^\[Software\\\\Corvane\\\\Lumora Tidewell\]\$/a $PROXY_LINE" "$ORV_CONFIG"
grep -qxF "$PROXY_LINE" "$ORV_CONFIG" || { echo "could not name the proxy in $ORV_CONFIG"; exit 1; }
PORT=$(start_server "$RUN/host.log" "$BUILD/host/orvhost" --port 0 --threads 4 \
  --extension "$BUILD/liborvisapi.so" --web "$PWD/web")
trap 'kill "$(cat "$RUN/host.log.pid")" 2>/dev/null || true
      sed -i "/^TrustedProxy = sz:${PROXY//./\\.}\$/d" "$ORV_CONFIG"
      rm -f "$RUN/flood.py" "$RUN/flood.txt"
      [ -z "${CLEAN_RUN:-}" ] || rm -rf "$CLEAN_RUN"' EXIT
SITE="http://127.0.0.1:$PORT"
cookie=$(admin_session "$SITE" "$PASSWORD")
[ -n "$cookie" ] || { echo "login failed"; exit 1; }
VIEW=$(sql "SELECT MIN(TicketBoxViewID) FROM TicketBoxViews WHERE AgentID=1 AND TicketBoxID=1")
LIST="$SITE/ticketlist.orv?TicketBoxView=$VIEW"
[[ $(curl -s -A "$UA" -b "ORVSessionID=$cookie" "$LIST") == *'id="ticketRows"'* ]] ||
  { echo "the Inbox view lists nothing"; exit 1; }

list() {  # seconds: wrk's median in milliseconds
  local median
  median=$(wrk_checked -t1 -c1 -d"${1}s" --latency -H "User-Agent: $UA" \
    -H "Cookie: ORVSessionID=$cookie" "$LIST" | percentile 50%)
  ms "$median"
}

# The flood and the agents' logins: flood.py port seconds user-agent password agents flood proxy.
# It prints "attempts refused logins in slowest", then up to ten failed logins.
cat >"$RUN/flood.py" <<'PY'
import http.client, re, socket, sys, threading, time
port, seconds, agent, password, agents, kind, proxy = (
    int(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4], int(sys.argv[5]), sys.argv[6],
    sys.argv[7])
lock = threading.Lock()
counts = {"flood": 0, "busy": 0, "logins": 0, "in": 0, "slowest": 0.0}
failures = []
sent = [0]

def post(source, body, headers=""):
    request = ("POST /login.orv HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: %s\r\n%s"
               "Content-Type: application/x-www-form-urlencoded\r\n"
               "Connection: close\r\nContent-Length: %d\r\n\r\n%s" % (agent, headers, len(body),
                                                                    body))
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
        return
    with lock:
        counts["flood"] += 1
        if b"Too many logins at once" in answer:
            counts["busy"] += 1

def next_number():
    with lock:
        sent[0] += 1
        return sent[0]

ANY = "Cookie: ORVSessionID=ABCDEFGHIJKLMNOP\r\n"

def four_networks(c):
    n = next_number()
    post("127.%d.%d.%d" % (10 + c, n // 250 % 250 + 1, n % 250 + 1),
         "username=nobody%d&password=guess" % n, ANY)

def new_networks(c):
    n = next_number()
    client = ("10.%d.%d.7" % (n // 2 // 256 % 256, n // 2 % 256) if n % 2 else
              "2001:db8:%x::7" % (n // 2 % 65536))
    post(proxy, "username=nobody%d&password=guess" % n, ANY + "X-Forwarded-For: %s\r\n" % client)

def first_login(source, user):
    # The browser's first login: its known-client mark.
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30, source_address=(source, 0))
    c.request("POST", "/login.orv", body="username=%s&password=%s" % (user, password), headers={
        "User-Agent": agent, "Cookie": "ORVSessionID=ABCDEFGHIJKLMNOP",
        "Content-Type": "application/x-www-form-urlencoded"})
    r = c.getresponse()
    r.read()
    m = re.search(r"ORVKnownClient=([^;]+)", str(r.msg))
    if r.status != 302 or not m:
        sys.exit("agent0's first login failed: %d" % r.status)
    return m.group(1)

mark = first_login("127.0.60.1", "agent0") if kind == "own-browser" else ""

def own_browser(c):
    next_number()
    post("127.0.60.1", "username=agent0&password=%s" % password,
         "Cookie: ORVSessionID=ABCDEFGHIJKLMNOP; ORVKnownClient=%s\r\n" % mark)

floods = {"four-networks": (4, four_networks), "new-networks": (32, new_networks),
          "own-browser": (16, own_browser)}

def flood(c, end, attempt):
    while time.time() < end:
        attempt(c)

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

# The flood starts a little before the logins and the measurement and ends a little after them.
start = time.time()
clients, attempt = floods[kind]
threads = [threading.Thread(target=flood, args=(c, start + seconds + 4, attempt))
           for c in range(clients)]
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

quiet=$(list "$QUIET_SECONDS")
echo "ticket list median ${quiet} ms quiet; 1-minute load average $(load1) on $(nproc) cores"
failed=0
for flood in "${FLOODS[@]}"; do
  python3 "$RUN/flood.py" "$PORT" "$SECONDS_RUN" "$UA" "$PASSWORD" "$AGENTS" "$flood" "$PROXY" \
    >"$RUN/flood.txt" &
  pid=$!
  sleep 2
  load=$(load1)
  busy=$(list "$SECONDS_RUN")
  wait "$pid"
  read -r tries refused logins in slowest < <(head -1 "$RUN/flood.txt")
  ratio=$(awk -v b="$busy" -v q="$quiet" 'BEGIN {printf "%.2f", b / q}')
  verdict=ok
  awk -v r="$ratio" 'BEGIN {exit !(r > 3)}' && verdict=SLOW
  [ "$in" = "$logins" ] || verdict=REFUSED
  echo "$flood: agent logins $in of $logins succeeded (slowest ${slowest} s); ticket list" \
    "median ${busy} ms under the flood (${ratio}x quiet, target <= 3x); the flood made $tries" \
    "login attempts, $refused refused as busy; 1-minute load average $load at the start," \
    "$(load1) at the end: $verdict"
  tail -n +2 "$RUN/flood.txt"
  [ "$verdict" = ok ] || failed=1
  sleep 5  # the flood's last answers, and the agents' sessions, settle
done
exit "$failed"
