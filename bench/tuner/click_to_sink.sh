#!/usr/bin/env bash
# Click to first sample at the sink: the tuner and the chord chart's strum against a minimal
# open-stream writer of the same sound, and paplay, under a private X display and a null sound
# sink (bench/tuner/click_to_sink.cpp says how), on PulseAudio and on a private PipeWire.
#   bench/tuner/click_to_sink.sh     BUILD=build/bench by default (cmake --preset bench), built already
#   SERVERS="pulseaudio pipewire"    the sound servers to measure on, in turn (both by default);
#                                    the PipeWire figures are named "on PipeWire, …". PipeWire
#                                    runs its graph at its usual 1024 frames a cycle: the recorder
#                                    reads every millisecond, and left alone PipeWire would run
#                                    the whole graph at a cycle that short (256 frames), which no
#                                    desktop runs at unless a program asks for it
#   BUSY=1                           keeps the machine busy beside each run, with the load the
#                                    sound tests use (stress-ng: two CPU workers a core, 2 x 256 MB
#                                    of memory, 256 MB of disk); the figures are named "busy, …"
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build/bench}
source scripts/test-services.sh
source scripts/pipewire-sink.sh
start_test_services >&2
scratch=$(mktemp -d /tmp/plektaro-click.XXXXXX)
load=
trap '[ -z "$load" ] || kill "$load" 2>/dev/null; stop_pipewire_sink; stop_test_services;
    rm -rf "$scratch"' EXIT

# Runs the benchmark with PREFIX before each figure's name (and inside each note).
measure() {
    local prefix=$1
    shift
    if [ "${BUSY:-0}" = 1 ]; then
        prefix="busy, $prefix"
        mkdir -p "$scratch/load"
        stress-ng --cpu "$((2 * $(nproc)))" --vm 2 --vm-bytes 256M --hdd 1 --hdd-bytes 256M \
            --temp-path "$scratch/load" >/dev/null 2>&1 &
        load=$!
    fi
    "$@" QT_QPA_PLATFORM=xcb "$build/bench/tuner/click_to_sink" |
        sed -E "s/^\(/(${prefix}/; /^\(/! s/^/${prefix}/"
    if [ -n "$load" ]; then
        kill "$load" 2>/dev/null || true
        wait "$load" 2>/dev/null || true
        load=
    fi
}

for server in ${SERVERS:-pulseaudio pipewire}; do
    echo "== click to sink on $server" >&2
    case $server in
    pulseaudio) measure "" env ;;
    pipewire)
        mkdir -m 700 "$scratch/pipewire"
        start_pipewire_sink "$scratch/pipewire" >&2
        force_pipewire_quantum 1024 >&2
        measure "on PipeWire, " env XDG_RUNTIME_DIR="$scratch/pipewire" \
            PULSE_SERVER="unix:$scratch/pipewire/pulse/native"
        stop_pipewire_sink
        ;;
    *)
        echo "error: SERVERS: '$server' is neither pulseaudio nor pipewire" >&2
        exit 1
        ;;
    esac
done
