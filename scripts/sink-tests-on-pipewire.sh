#!/usr/bin/env bash
# Runs the sound tests that listen to the sink (ctest label "sink", with their load beside them)
# on a private PipeWire with a null sink, at PipeWire's usual cycle and with the graph forced to
# 1024 frames, after the dev preset is built (scripts/test.sh builds it). Exits non-zero when a run
# fails. The test command runs the same after the whole suite; this runs only that part.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/test-services.sh
source scripts/pipewire-sink.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
start_test_services
trap 'stop_pipewire_sink; stop_test_services' EXIT
export PLEKTARO_REQUIRE_SERVICES=1
sink_tests_on_pipewire dev
