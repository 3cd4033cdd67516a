#!/usr/bin/env bash
# Start-up and slide-in figures under a private Xvfb, from the bench preset's Release build:
#   bench/startup/startup.sh [RUNS]   (default 21)
# Alternates the program's main screen and a bare Qt Widgets window in one run and prints the
# medians of exec-to-first-paint for both, their ratio, and the slide-in's 28 ticks.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-21}
source scripts/deps.sh
source scripts/test-services.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target startup_probe >/dev/null
probe=build/bench/bench/startup_probe
start_test_services
export QT_QPA_PLATFORM=xcb

paint_ms() { # mode -> prints "first_paint_ms [other lines]"
    local start out
    start=$(date +%s%N)
    out=$("$probe" "$@")
    awk -v s="$start" '/first_paint_epoch_ns/ { printf "first_paint_ms %.3f\n", ($2 - s) / 1e6; next } { print }' <<<"$out"
}

results=$(mktemp)
for i in $(seq "$runs"); do
    paint_ms bare | sed 's/^/bare /' >>"$results"
    paint_ms | sed 's/^/program /' >>"$results"
done

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
bare=$(awk '$1 == "bare" && $2 == "first_paint_ms" { print $3 }' "$results" | median)
prog=$(awk '$1 == "program" && $2 == "first_paint_ms" { print $3 }' "$results" | median)
ticks=$(awk '$2 == "ticks_ms" { print $3 }' "$results" | median)
gap=$(awk '$2 == "largest_gap_ms" { print $3 }' "$results" | median)
gapmax=$(awk '$2 == "largest_gap_ms" { print $3 }' "$results" | sort -g | tail -1)
rm -f "$results"
printf '%-40s %10s %12s\n' figure median target
printf '%-40s %10.1f %12s\n' "bare Qt window: exec to first paint ms" "$bare" baseline
printf '%-40s %10.1f %12s\n' "main screen: exec to first paint ms" "$prog" "-"
printf '%-40s %10.2f %12s\n' "first paint ratio program/bare" "$(awk -v p="$prog" -v b="$bare" 'BEGIN { print p / b }')" "<= 1.2"
printf '%-40s %10.1f %12s\n' "28 slide-in ticks ms" "$ticks" "<= 150"
printf '%-40s %10.2f %12s\n' "largest gap between ticks ms" "$gap" "<= 10"
printf '%-40s %10.2f %12s\n' "largest gap, worst run ms" "$gapmax" "-"
