#!/usr/bin/env bash
# The listening tuner through the real record stream, on a null sound sink of its own
# (bench/tuner/listening.cpp says how).
#   bench/tuner/listening.sh     BUILD=build/bench by default (cmake --preset bench), built already
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build/bench}
source scripts/test-services.sh
start_test_services >&2
"$build/bench/tuner/bench_listening"
