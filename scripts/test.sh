#!/usr/bin/env bash
# Sets up everything the tests need and runs every test: installs packages, builds, runs the
# sanitizer and fuzz checks, starts a throw-away PostgreSQL cluster and LDAP directory and runs
# CTest last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
BUILD=${ORV_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_REQUIRE_TESTS=ON >/dev/null
cmake --build "$BUILD"

# Bounded fuzz runs of the archive reader and the request parser.
bash scripts/fuzz.sh

# The reference cache's tests again under ThreadSanitizer: readers and reloads on many threads.
TSAN_BUILD=${ORV_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$TSAN_BUILD" -G Ninja -DORV_SANITIZE=thread -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build "$TSAN_BUILD" --target test_cache orvsqlext

source scripts/pg-temp.sh
# A throw-away LDAP directory for the account-directory tests.
source scripts/ldap-temp.sh
ORV_SOURCE_DIR="$PWD" ORV_BINARY_DIR="$PWD/$TSAN_BUILD" TSAN_OPTIONS=halt_on_error=1 \
  "$TSAN_BUILD/tests/test_cache" --gtest_brief=1

# The browser tests take the README's screenshots into docs/screenshots/ (commit them when they change).
export ORV_SCREENSHOT_DIR=${ORV_SCREENSHOT_DIR:-$PWD/docs/screenshots}
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" "$@"
