#!/usr/bin/env bash
# Starts a throw-away PostgreSQL cluster in a temporary folder for the tests.
# Source it: it exports ORV_TEST_PG (an ODBC connection string) and stops the cluster on exit.
# Usage: source scripts/pg-temp.sh
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$PGBIN" ]; then
  echo "pg-temp: PostgreSQL server binaries not found; PostgreSQL tests will be skipped" >&2
  return 0 2>/dev/null || exit 0
fi
ORV_PG_DIR=$(mktemp -d /tmp/orv-pg.XXXXXX)
# Several clusters may start at once on a shared machine: begin at a random port and, when the
# server cannot take the port after all (another cluster got it first), try the next one.
ORV_PG_PORT=${ORV_PG_PORT:-$((55432 + RANDOM % 2000))}
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
[ "$(id -u)" -eq 0 ] && chown postgres: "$ORV_PG_DIR"
# Sourced under "set -e": a step that fails says why before it ends the caller.
if ! as_pg "$PGBIN/initdb" -D "$ORV_PG_DIR/data" -A trust -U postgres -E UTF8 >"$ORV_PG_DIR/initdb.log" 2>&1; then
  echo "pg-temp: initdb failed: $(tail -n 3 "$ORV_PG_DIR/initdb.log")" >&2
  rm -rf "$ORV_PG_DIR"
  return 1 2>/dev/null || exit 1
fi
orv_pg_started=0
for _ in $(seq 1 20); do
  while (echo >/dev/tcp/127.0.0.1/$ORV_PG_PORT) 2>/dev/null; do ORV_PG_PORT=$((ORV_PG_PORT + 1)); done
  if as_pg "$PGBIN/pg_ctl" -D "$ORV_PG_DIR/data" -l "$ORV_PG_DIR/server.log" -w \
    -o "-p $ORV_PG_PORT -k $ORV_PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
    start >/dev/null; then
    orv_pg_started=1
    break
  fi
  ORV_PG_PORT=$((ORV_PG_PORT + 1))
done
if [ "$orv_pg_started" != 1 ]; then
  echo "pg-temp: the PostgreSQL server did not start (see $ORV_PG_DIR/server.log)" >&2
  return 1 2>/dev/null || exit 1
fi
as_pg "$PGBIN/psql" -h "$ORV_PG_DIR" -p "$ORV_PG_PORT" -U postgres -q -c "CREATE ROLE orv LOGIN PASSWORD 'orv' SUPERUSER" >/dev/null
as_pg "$PGBIN/psql" -h "$ORV_PG_DIR" -p "$ORV_PG_PORT" -U postgres -q -c "CREATE DATABASE orvtest OWNER orv" >/dev/null
# Case-insensitive text columns and the trigram indexes of searched texts; created once here so
# that parallel test programs do not race.
as_pg "$PGBIN/psql" -h "$ORV_PG_DIR" -p "$ORV_PG_PORT" -U postgres -d orvtest -q \
  -c "CREATE EXTENSION IF NOT EXISTS citext SCHEMA public" \
  -c "CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public" >/dev/null
export ORV_TEST_PG="Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Server=127.0.0.1;Port=$ORV_PG_PORT;Database=orvtest;Uid=orv;Pwd=orv;"
export ORV_PG_DIR ORV_PG_PORT PGBIN
orv_pg_stop() {
  as_pg "$PGBIN/pg_ctl" -D "$ORV_PG_DIR/data" -m fast stop >/dev/null 2>&1 || true
  rm -rf "$ORV_PG_DIR"
}
trap orv_pg_stop EXIT
echo "pg-temp: PostgreSQL running on port $ORV_PG_PORT" >&2
