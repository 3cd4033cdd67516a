#!/usr/bin/env bash
# The test command: installs every package the tests need, builds the optimised program as the
# run command does, then builds and runs the whole suite twice, once plainly (dev preset) and once
# under AddressSanitizer + UndefinedBehaviorSanitizer, with a null sink on PulseAudio, and gives
# each fuzz target a short run (PLEKTARO_FUZZ_SECONDS each, 20 by default). The sound tests that
# listen to the sink run a second time on a private PipeWire (scripts/pipewire-sink.sh), the
# sound server most desktops have, at its usual cycle and at 1024 frames a cycle.
# Exits non-zero on any failure, and at once when the test display or the sound sink does not
# come up: under this command no test may skip for want of them (PLEKTARO_REQUIRE_SERVICES).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/test-services.sh
source scripts/pipewire-sink.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
start_test_services
trap 'stop_pipewire_sink; stop_test_services' EXIT
export PLEKTARO_REQUIRE_SERVICES=1

jobs=$(nproc)
# The run command's optimised build first: g++ warns of other things at -O2, and warnings are errors.
echo "== release: configure and build"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

for preset in dev asan; do
    echo "== $preset: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset: tests"
    ctest --preset "$preset" -j "$jobs"
    test_services_alive
done

echo "== dev: the sound tests on PipeWire"
sink_tests_on_pipewire dev
test_services_alive

echo "== fuzz: the picture decoding and the WAV header check"
fuzz/run.sh "${PLEKTARO_FUZZ_SECONDS:-20}"
