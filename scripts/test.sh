#!/usr/bin/env bash
# Sets up everything the tests need and runs every test:
# installs packages, builds, starts a throw-away PostgreSQL cluster and runs CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${ORV_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD"
source scripts/pg-temp.sh
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" "$@"
bash scripts/fuzz-archive.sh  # bounded fuzz run of the archive reader
