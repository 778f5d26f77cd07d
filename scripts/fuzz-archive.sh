#!/usr/bin/env bash
# Builds the archive reader's fuzz target with clang and runs it for a bounded time from seed
# archives written by the target itself. ORV_FUZZ_SECONDS sets the time (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${ORV_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DORV_FUZZ=ON -DORV_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target fuzz_archive_reader -j "${ORV_FUZZ_JOBS:-$(nproc)}"
CORPUS="$BUILD/fuzz-corpus/archive"
mkdir -p "$CORPUS"
ORV_FUZZ_WRITE_SEEDS="$CORPUS" "$BUILD/fuzz/fuzz_archive_reader"
"$BUILD/fuzz/fuzz_archive_reader" -max_total_time="${ORV_FUZZ_SECONDS:-60}" -max_len=65536 \
  -rss_limit_mb=2048 -print_final_stats=1 "$CORPUS"
