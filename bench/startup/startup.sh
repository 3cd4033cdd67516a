#!/usr/bin/env bash
# Start-up and slide-in figures under a private Xvfb, from the bench preset's Release build:
#   bench/startup/startup.sh [RUNS]   (default 21)
# Alternates the program's main screen and a bare Qt Widgets window in one run and prints the
# medians of exec-to-first-paint for both, their ratio, and the slide-in's 28 ticks.
# BUILD=<folder> measures an existing build folder instead of building build/bench.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-21}
source bench/startup/probe.sh
start_probe_bench
probe_runs "$runs"

bare=$(figure bare first_paint_ms)
prog=$(figure program first_paint_ms)
ticks=$(figure program ticks_ms)
gap=$(figure program largest_gap_ms)
gapmax=$(values program largest_gap_ms | sort -g | tail -1)
rm -f "$results"
printf '%-40s %10s %12s\n' figure median target
printf '%-40s %10.1f %12s\n' "bare Qt window: exec to first paint ms" "$bare" baseline
printf '%-40s %10.1f %12s\n' "main screen: exec to first paint ms" "$prog" "-"
printf '%-40s %10.2f %12s\n' "first paint ratio program/bare" "$(awk -v p="$prog" -v b="$bare" 'BEGIN { print p / b }')" "<= 1.2"
printf '%-40s %10.1f %12s\n' "28 slide-in ticks ms" "$ticks" "<= 150"
printf '%-40s %10.2f %12s\n' "largest gap between ticks ms" "$gap" "<= 10"
printf '%-40s %10.2f %12s\n' "largest gap, worst run ms" "$gapmax" "-"
