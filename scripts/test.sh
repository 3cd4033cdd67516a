#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs the whole suite twice,
# once plainly (dev preset) and once under AddressSanitizer + UndefinedBehaviorSanitizer, and
# gives each fuzz target a short run (PLEKTARO_FUZZ_SECONDS each, 20 by default).
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/test-services.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
start_test_services

jobs=$(nproc)
for preset in dev asan; do
    echo "== $preset: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset: tests"
    ctest --preset "$preset" -j "$jobs"
done

echo "== fuzz: the picture decoding and the WAV header check"
fuzz/run.sh "${PLEKTARO_FUZZ_SECONDS:-20}"
