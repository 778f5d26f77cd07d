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
# The reference cache's tests again under ThreadSanitizer: readers and reloads on many threads.
TSAN_BUILD=${ORV_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$TSAN_BUILD" -G Ninja -DORV_SANITIZE=thread -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build "$TSAN_BUILD" --target test_cache orvsqlext
ORV_SOURCE_DIR="$PWD" ORV_BINARY_DIR="$PWD/$TSAN_BUILD" TSAN_OPTIONS=halt_on_error=1 \
  "$TSAN_BUILD/tests/test_cache"
bash scripts/fuzz-archive.sh  # bounded fuzz run of the archive reader

# A short fuzz run of the request parser (clang with libFuzzer and AddressSanitizer).
FUZZ_BUILD=${ORV_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORV_FUZZ=ON -DORV_SANITIZE=address -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build "$FUZZ_BUILD" --target fuzz_request_parser
FUZZ_CORPUS=$(mktemp -d)
cp tests/fuzz/corpus/* "$FUZZ_CORPUS"/
"$FUZZ_BUILD/tests/fuzz_request_parser" -max_total_time="${ORV_FUZZ_SECONDS:-60}" -max_len=8192 \
  "$FUZZ_CORPUS"
rm -rf "$FUZZ_CORPUS"
