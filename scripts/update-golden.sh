#!/usr/bin/env bash
# Rewrites the golden page documents in tests/golden/ from the current build's output.
# Usage: scripts/update-golden.sh [test program ...]   (default: every test program)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${ORV_BUILD_DIR:-build}
cmake --build "$BUILD"
export ORV_UPDATE_GOLDEN=1
if [ $# -gt 0 ]; then
  for t in "$@"; do "$BUILD/tests/$t"; done
else
  ctest --test-dir "$BUILD" -j "$(nproc)" >/dev/null || true
fi
git status --short tests/golden
