#!/usr/bin/env bash
# Backup and restore of the demo database: a fresh installation filled with N demo tickets
# (default 1,000,000, as bench/demo_data.sh makes it) is backed up, and the backup restored into
# a second, freshly set-up installation; rows per second of both are printed. The target for the
# backup on SQLite is 50,000 rows/s.
# Usage: bench/backup_restore.sh [N] [--pgsql SOURCE-CONNECTION TARGET-CONNECTION]
#        (build first; ORV_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-1000000}
shift || true
BUILD=${ORV_BUILD_DIR:-build}
SOURCE_DB=()
TARGET_DB=()
if [ "${1:-}" = "--pgsql" ]; then
  SOURCE_DB=(--pgsql "$2")
  TARGET_DB=(--pgsql "$3")
fi
RUN=$(mktemp -d /tmp/orv-backup-bench.XXXXXX)
trap 'rm -rf "$RUN"' EXIT
unset ORV_CONFIG
ORV_CONFIG="$RUN/source/tidewell.conf" ORV_ADMIN_PASSWORD=bench \
  "$BUILD/setup/orvsetup" --run "$RUN/source" --demo-tickets "$N" "${SOURCE_DB[@]}" >/dev/null
ORV_CONFIG="$RUN/target/tidewell.conf" ORV_ADMIN_PASSWORD=bench \
  "$BUILD/setup/orvsetup" --run "$RUN/target" "${TARGET_DB[@]}" >/dev/null
ORV_BENCH_SOURCE="$RUN/source/tidewell.conf" ORV_BENCH_TARGET="$RUN/target/tidewell.conf" \
  ORV_BENCH_DIR="$RUN" "$BUILD/bench/bench_backup_restore" --benchmark_counters_tabular=true
ls -l "$RUN/bench.BAK" | awk '{ printf "backup file: %.1f MB\n", $5 / 1048576 }'
