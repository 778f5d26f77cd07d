#!/usr/bin/env bash
# Sets up the system on first run and starts it on its embedded SQLite database:
# installs what building and serving take (no database or directory server: scripts/test.sh
# installs what the tests need besides), builds, runs setup (configuration, key file, folders,
# database, demo data), then serves http://127.0.0.1:8080/ (ORV_PORT to change). Setup prints the
# administrator's password once, on the first run; ORV_ADMIN_PASSWORD sets it instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh serve
BUILD=${ORV_BUILD_DIR:-build}
RUN=${ORV_RUN_DIR:-$PWD/run}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what serving needs: the test programs are built by scripts/test.sh.
cmake --build "$BUILD" --target orvisapi orvsqlext orvhost orvsetup
export ORV_CONFIG="$RUN/tidewell.conf"
# Setup keeps what exists, so it runs every time; demo content only on the first run.
DEMO=()
if [ ! -f "$ORV_CONFIG" ]; then
  DEMO=(--demo-tickets "${ORV_DEMO_TICKETS:-200}")
fi
"$BUILD/setup/orvsetup" --run "$RUN" "${DEMO[@]}"
exec "$BUILD/host/orvhost" --extension "$BUILD/liborvisapi.so" --web "$PWD/web" \
  --port "${ORV_PORT:-8080}"
