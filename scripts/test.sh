#!/usr/bin/env bash
# The test command: installs every package the tests need, then builds and runs the whole suite
# twice, once plainly (dev preset) and once under AddressSanitizer + UndefinedBehaviorSanitizer,
# and gives each fuzz target a short run (PLEKTARO_FUZZ_SECONDS each, 20 by default).
# Exits non-zero on any failure, and at once when the test display or the sound sink does not
# come up: under this command no test may skip for want of them (PLEKTARO_REQUIRE_SERVICES).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/test-services.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
start_test_services
export PLEKTARO_REQUIRE_SERVICES=1

jobs=$(nproc)
for preset in dev asan; do
    echo "== $preset: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset: tests"
    ctest --preset "$preset" -j "$jobs"
    test_services_alive
done

echo "== fuzz: the picture decoding and the WAV header check"
fuzz/run.sh "${PLEKTARO_FUZZ_SECONDS:-20}"
