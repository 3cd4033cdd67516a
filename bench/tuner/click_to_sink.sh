#!/usr/bin/env bash
# Click to first sample at the sink: the tuner and the chord chart's strum against a minimal
# open-stream writer of the same sound, and paplay, under a private X display and a null sound
# sink (bench/tuner/click_to_sink.cpp says how).
#   bench/tuner/click_to_sink.sh     BUILD=build/bench by default (cmake --preset bench), built already
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build/bench}
source scripts/test-services.sh
start_test_services >&2
QT_QPA_PLATFORM=xcb "$build/bench/tuner/click_to_sink"
