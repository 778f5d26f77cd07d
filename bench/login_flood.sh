#!/usr/bin/env bash
# The administrator's ticket list while eight clients flood the login, each from a new loopback
# address at every attempt and with a made-up name (so no failure count ever holds them back and
# every attempt would cost a password check): the checks strangers may run at once are few, the
# rest are refused at once, and the workers stay with the pages.
# Target: the list's median under the flood within 3x of its quiet median.
# Usage: bench/login_flood.sh [build-dir] [seconds per figure]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
BUILD=${1:-build}
SECONDS_RUN=${2:-10}
[ -n "${ORV_BENCH_NO_BUILD:-}" ] || cmake --build "$BUILD" --target orvhost orvisapi orvsetup >/dev/null

fresh_run Bench-Flood-1 --demo-tickets 2000
PORT=$(start_server "$RUN/host.log" "$BUILD/host/orvhost" --port 0 --threads 4 \
  --extension "$BUILD/liborvisapi.so" --web "$PWD/web")
trap 'kill "$(cat "$RUN/host.log.pid")" 2>/dev/null || true; rm -rf "$RUN"' EXIT
SITE="http://127.0.0.1:$PORT"
cookie=$(admin_session "$SITE" "$PASSWORD")
[ -n "$cookie" ] || { echo "login failed"; exit 1; }
VIEW=$(sqlite3 "$RUN/tidewell.db" \
  "SELECT MIN(TicketBoxViewID) FROM TicketBoxViews WHERE AgentID=1 AND TicketBoxID=1")
LIST="$SITE/ticketlist.orv?TicketBoxView=$VIEW"
[[ $(curl -s -A "$UA" -b "ORVSessionID=$cookie" "$LIST") == *'id="ticketRows"'* ]] ||
  { echo "the Inbox view lists nothing"; exit 1; }

median() {  # wrk's median in milliseconds
  awk '$1 == "50%" {v = $2; if (v ~ /us$/) print v / 1e3; else if (v ~ /ms$/) print v + 0;
                    else print v * 1e3; exit}'
}
list() {
  wrk_checked -t1 -c1 -d"${SECONDS_RUN}s" --latency -H "User-Agent: $UA" \
    -H "Cookie: ORVSessionID=$cookie" "$LIST" | median
}

quiet=$(list)
# The flood runs a little longer than the measurement, so that it sees it throughout.
python3 - "$PORT" "$((SECONDS_RUN + 4))" "$UA" >"$RUN/flood.txt" <<'PY' &
import socket, sys, threading, time
port, seconds, agent = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
end = time.time() + seconds
counts = {"tries": 0, "refused": 0}
lock = threading.Lock()

def client(c):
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
            counts["tries"] += 1
            if b"Too many logins at once" in answer or b"Too many failed logins" in answer:
                counts["refused"] += 1

threads = [threading.Thread(target=client, args=(c,)) for c in range(8)]
for t in threads:
    t.start()
for t in threads:
    t.join()
print("%d %d" % (counts["tries"], counts["refused"]))
PY
flood=$!
sleep 2
busy=$(list)
wait "$flood"
read -r tries refused <"$RUN/flood.txt"
ratio=$(awk -v b="$busy" -v q="$quiet" 'BEGIN {printf "%.2f", b / q}')
verdict=ok
awk -v r="$ratio" 'BEGIN {exit !(r > 3)}' && verdict=SLOW
echo "ticket list median ${quiet} ms quiet, ${busy} ms under the flood (${ratio}x; $verdict," \
  "target <= 3x); the flood made $tries login attempts, $refused refused at once"
[ "$verdict" = ok ]
