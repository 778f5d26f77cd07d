#!/usr/bin/env bash
# Times the demo-data generator: a fresh installation in a temporary run folder filled with
# N tickets (default 1,000,000) on SQLite, or on PostgreSQL with --pgsql CONNECTION.
# Usage: bench/demo_data.sh [N] [--pgsql CONNECTION]   (build first; ORV_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-1000000}
shift || true
BUILD=${ORV_BUILD_DIR:-build}
RUN=$(mktemp -d /tmp/orv-demo-bench.XXXXXX)
trap 'rm -rf "$RUN"' EXIT
unset ORV_CONFIG
start=$(date +%s.%N)
ORV_ADMIN_PASSWORD=bench "$BUILD/setup/orvsetup" --run "$RUN" --demo-tickets "$N" "$@"
end=$(date +%s.%N)
awk -v n="$N" -v s="$start" -v e="$end" \
  'BEGIN { printf "demo_data: %d tickets, %.1f s in all (setup included), %.0f tickets/s\n", n, e - s, n / (e - s) }'
