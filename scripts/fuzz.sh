#!/usr/bin/env bash
# Bounded fuzz runs of the archive reader and the request parser: one clang build with
# libFuzzer and AddressSanitizer, each target run for ORV_FUZZ_SECONDS (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${ORV_FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_EACH=${ORV_FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DORV_FUZZ=ON -DORV_SANITIZE=address \
  -DORV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target fuzz_archive_reader fuzz_request_parser

# Archive reader: seed archives are written by the target itself.
CORPUS=$(mktemp -d)
trap 'rm -rf "$CORPUS"' EXIT
mkdir -p "$CORPUS/archive" "$CORPUS/request"
ORV_FUZZ_WRITE_SEEDS="$CORPUS/archive" "$BUILD/fuzz/fuzz_archive_reader"
"$BUILD/fuzz/fuzz_archive_reader" -max_total_time="$SECONDS_EACH" -max_len=65536 \
  -rss_limit_mb=2048 "$CORPUS/archive"

# Request parser: query strings, escapes, url-encoded, multipart and XML bodies (XML forms up to
# 64 KB, entity bombs among the seeds); no input may take a second.
cp tests/fuzz/corpus/* "$CORPUS/request"/
ORV_FUZZ_WRITE_SEEDS="$CORPUS/request" "$BUILD/tests/fuzz_request_parser"
"$BUILD/tests/fuzz_request_parser" -max_total_time="$SECONDS_EACH" -max_len=65600 -timeout=1 \
  -rss_limit_mb=2048 "$CORPUS/request"
echo "fuzz: no crash in ${SECONDS_EACH}s per target"
