#!/usr/bin/env bash
# Runs the sound tests that listen to the sink (ctest label "sink", with their load beside them)
# on a private PipeWire with a null sink, at PipeWire's usual cycle and with the graph forced to
# 1024 frames, after the dev preset is built (scripts/test.sh builds it). Exits non-zero when a
# run fails.
#
# PipeWire itself misses cycles on a busy machine here: a plain paplay of a tone into the null
# sink, beside the same load, is heard with holes of one or two whole cycles at 256 to 1024
# frames a cycle, and none at 2048. Until that is understood these runs are not part of the test
# command, whose tests must not fail by chance.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/test-services.sh
source scripts/pipewire-sink.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" pipewire pipewire-pulse pipewire-bin \
    wireplumber
start_test_services
export PLEKTARO_REQUIRE_SERVICES=1
pipewire_dir=$(mktemp -d /tmp/plektaro-pipewire.XXXXXX)
chmod 700 "$pipewire_dir"
trap 'stop_pipewire_sink; stop_test_services; rm -rf "$pipewire_dir"' EXIT
start_pipewire_sink "$pipewire_dir"
status=0
for quantum in 0 1024; do
    force_pipewire_quantum "$quantum"
    echo "== the sink tests on PipeWire, $([ "$quantum" = 0 ] && echo "its usual cycle" || echo "$quantum frames a cycle")"
    XDG_RUNTIME_DIR=$pipewire_dir PULSE_SERVER=unix:$pipewire_dir/pulse/native \
        ctest --preset dev -L sink || status=1
done
exit $status
