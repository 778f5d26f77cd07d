#!/usr/bin/env bash
# Backup and restore of a whole installation, each figure printed beside its target and beside the
# database's own tools timed on the same data: a backup within 3x `pg_dump -Fc` (PostgreSQL) or
# `sqlite3 .backup` (SQLite); a restore within 5x `pg_restore` (PostgreSQL) or at 50,000 rows/s
# at least (SQLite). Given a second, smaller installation of the same database, its backup is
# timed too and the larger backup may take at most 12x the smaller (1,000,000 against 100,000
# tickets). The restore goes into a freshly set-up installation that is thrown away afterwards;
# then the same backup is restored once more over what that left there, which on SQLite may take
# at most 1.2x the restore into the empty installation (PostgreSQL's figure is shown beside it).
#
# Usage: bench/backup_restore.sh SOURCE [SMALLER]
#   SOURCE, SMALLER: a number N (a new installation with N demo tickets, thrown away afterwards),
#   the run folder of a SQLite installation, or RUN-FOLDER:DATABASE for a PostgreSQL one. The
#   backups only read them. Default: 1000000.
# PostgreSQL: ORV_BENCH_PG holds the server's libpq connection keywords without dbname
#   ("host=127.0.0.1 port=54999 user=orv password=orv"); the role creates and drops databases
#   for the fresh installations, the restore target and pg_restore. With it, a number makes a
#   PostgreSQL installation; without it, a SQLite one.
# Build first (ORV_BUILD_DIR, default build). Exits 1 when a figure could not be measured.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${ORV_BUILD_DIR:-build}
PG=${ORV_BENCH_PG:-}
WORK=$(mktemp -d /tmp/orv-backup-bench.XXXXXX)
chmod 755 "$WORK"  # pg_dump and psql may run as another user
DATABASES=()
cleanup() {
  for db in "${DATABASES[@]}"; do psql "$PG dbname=postgres" -qc "DROP DATABASE IF EXISTS $db" >/dev/null 2>&1 || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

FAILED=0
MISSED=0
fail() {
  echo "NOT MEASURED: $*"
  FAILED=1
}
# figure text, measured value, comparison (le/ge), bound, bound text: one line with the verdict.
verdict() {
  local verdict
  if awk -v v="$2" -v b="$4" -v op="$3" 'BEGIN { exit !(op == "le" ? v <= b : v >= b) }'; then
    verdict=ok
  else
    verdict=MISSED
    MISSED=$((MISSED + 1))
  fi
  printf '%-58s target %-24s %s\n' "$1" "$5" "$verdict"
}
load() { uptime | sed 's/.*load average: /load /'; }

odbc_string() {  # database name -> the ODBC connection string of ORV_BENCH_PG's server
  local server=127.0.0.1 port=5432 user="" password="" kv
  for kv in $PG; do
    case ${kv%%=*} in
      host) server=${kv#*=} ;;
      port) port=${kv#*=} ;;
      user) user=${kv#*=} ;;
      password) password=${kv#*=} ;;
    esac
  done
  echo "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Server=$server;Port=$port;Database=$1;Uid=$user;Pwd=$password;"
}
new_database() {  # name: an empty database, dropped at exit
  psql "$PG dbname=postgres" -qc "CREATE DATABASE $1" >/dev/null
  DATABASES+=("$1")
}
setup() {  # run folder, [database name], [setup options...]: a new installation
  local run=$1 db=${2:-}
  shift 2 || shift $#
  local where=()
  if [ -n "$db" ]; then where=(--pgsql "$(odbc_string "$db")"); fi
  ORV_CONFIG="$run/tidewell.conf" ORV_ADMIN_PASSWORD=bench \
    "$BUILD/setup/orvsetup" --run "$run" "${where[@]}" "$@" >/dev/null
}

# SOURCE-argument, name: sets RUN (run folder) and DB (PostgreSQL database, empty for SQLite).
resolve() {
  local arg=$1 name=$2
  DB=""
  if [[ $arg =~ ^[0-9]+$ ]]; then
    RUN="$WORK/$name"
    if [ -n "$PG" ]; then
      DB="orv_bench_${name}_$$"
      new_database "$DB"
    fi
    setup "$RUN" "$DB" --demo-tickets "$arg"
  elif [[ $arg == *:* ]]; then
    RUN=${arg%:*}
    DB=${arg##*:}
    [ -n "$PG" ] || { echo "ORV_BENCH_PG must name the server of $arg" >&2; exit 1; }
  else
    RUN=$arg
  fi
  [ -f "$RUN/tidewell.conf" ] || { echo "no installation in $RUN" >&2; exit 1; }
}

# prefix, benchmark filter, [target run folder]: runs the benchmark program on RUN; sets
# SECONDS_<prefix>backup, ROWS_<prefix>backup (and ..restore, ..restore_over) from its report,
# printing the error of a run that failed.
run_bench() {
  local json="$WORK/${1}runs.json"
  ORV_BENCH_SOURCE="$RUN/tidewell.conf" ORV_BENCH_TARGET="${3:-$WORK/none}/tidewell.conf" \
    ORV_BENCH_DIR="$WORK" "$BUILD/bench/bench_backup_restore" --benchmark_filter="$2" \
    --benchmark_format=json >"$json" 2>"$WORK/${1}runs.err" || true
  eval "$(python3 - "$json" "$1" <<'EOF'
import json, sys
try:
    runs = json.load(open(sys.argv[1]))["benchmarks"]
except Exception:
    runs = []
for r in runs:
    name = r["name"]
    kind = sys.argv[2] + ("backup" if name.startswith("BM_Backup") else
                          "restore_over" if name.startswith("BM_RestoreOverData") else "restore")
    if r.get("error_occurred"):
        print("echo %s failed: %s" % (kind, json.dumps(r.get("error_message", ""))))
    elif r.get("rows", 0) > 0 and r.get("seconds", 0) > 0:
        print("SECONDS_%s=%.3f ROWS_%s=%d" % (kind, r["seconds"], kind, r["rows"]))
EOF
)"
}
timed() {  # command...: its wall-clock seconds on standard output, nothing when it failed
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>"$WORK/timed.err" || { cat "$WORK/timed.err" >&2; return 0; }
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}

resolve "${1:-1000000}" source
SOURCE_RUN=$RUN SOURCE_DB=$DB
KIND=SQLite
[ -n "$SOURCE_DB" ] && KIND=PostgreSQL
TARGET="$WORK/target"
TARGET_DB=""
if [ -n "$SOURCE_DB" ]; then
  TARGET_DB="orv_bench_target_$$"
  new_database "$TARGET_DB"
fi
setup "$TARGET" "$TARGET_DB"

echo "$KIND, source $SOURCE_RUN${SOURCE_DB:+ (database $SOURCE_DB)}; $(load)"
run_bench "" 'BM_Backup|BM_Restore' "$TARGET"
[ -s "$WORK/bench.BAK" ] && ls -l "$WORK/bench.BAK" | awk '{ printf "backup file: %.1f MB\n", $5 / 1048576 }'
echo "after the runs: $(load)"

if [ -n "$SOURCE_DB" ]; then
  REF_BACKUP=$(timed pg_dump -Fc -f "$WORK/reference.dump" "$PG dbname=$SOURCE_DB")
  REF_BACKUP_TEXT="pg_dump -Fc"
  new_database "orv_bench_reference_$$"
  REF_RESTORE=$(timed pg_restore -d "$PG dbname=orv_bench_reference_$$" "$WORK/reference.dump")
else
  REF_BACKUP=$(timed sqlite3 "$SOURCE_RUN/tidewell.db" ".backup '$WORK/reference.db'")
  REF_BACKUP_TEXT="sqlite3 .backup"
  REF_RESTORE=""
fi
echo "references done: $(load)"

if [ -n "${SECONDS_backup:-}" ] && [ -n "$REF_BACKUP" ]; then
  verdict "backup: ${SECONDS_backup} s, ${ROWS_backup} rows ($REF_BACKUP_TEXT ${REF_BACKUP} s)" \
    "$(awk -v a="$SECONDS_backup" -v b="$REF_BACKUP" 'BEGIN { print a / b }')" le 3 \
    "<= 3x $REF_BACKUP_TEXT"
else
  fail "backup (${SECONDS_backup:-no figure}; $REF_BACKUP_TEXT ${REF_BACKUP:-no figure})"
fi
if [ -z "${SECONDS_restore:-}" ]; then
  fail "restore"
elif [ -n "$SOURCE_DB" ]; then
  if [ -n "$REF_RESTORE" ]; then
    verdict "restore: ${SECONDS_restore} s, ${ROWS_restore} rows (pg_restore ${REF_RESTORE} s)" \
      "$(awk -v a="$SECONDS_restore" -v b="$REF_RESTORE" 'BEGIN { print a / b }')" le 5 \
      "<= 5x pg_restore"
  else
    fail "pg_restore"
  fi
else
  RATE=$(awk -v r="$ROWS_restore" -v s="$SECONDS_restore" 'BEGIN { printf "%d", r / s }')
  verdict "restore: ${SECONDS_restore} s, ${ROWS_restore} rows, $RATE rows/s" "$RATE" ge 50000 \
    ">= 50,000 rows/s"
fi

if [ -z "${SECONDS_restore_over:-}" ] || [ -z "${SECONDS_restore:-}" ]; then
  fail "restore over the restored data"
else
  OVER="restore over the same data: ${SECONDS_restore_over} s (empty: ${SECONDS_restore} s)"
  OVER_RATIO=$(awk -v a="$SECONDS_restore_over" -v b="$SECONDS_restore" 'BEGIN { print a / b }')
  if [ -n "$SOURCE_DB" ]; then
    printf '%-58s %.2fx\n' "$OVER" "$OVER_RATIO"
  else
    verdict "$OVER" "$OVER_RATIO" le 1.2 "<= 1.2x into an empty one"
  fi
fi

if [ -n "${2:-}" ]; then
  resolve "$2" smaller
  run_bench smaller_ 'BM_Backup'
  echo "smaller source $RUN${DB:+ (database $DB)}; $(load)"
  if [ -n "${SECONDS_smaller_backup:-}" ] && [ -n "${SECONDS_backup:-}" ]; then
    verdict "backup of ${ROWS_backup} / ${ROWS_smaller_backup} rows: ${SECONDS_backup} / ${SECONDS_smaller_backup} s" \
      "$(awk -v a="$SECONDS_backup" -v b="$SECONDS_smaller_backup" 'BEGIN { print a / b }')" le 12 "<= 12x"
  else
    fail "backup of the smaller source"
  fi
fi
echo "$MISSED target(s) missed; $(load)"
exit "$FAILED"
