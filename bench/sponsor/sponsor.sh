#!/usr/bin/env bash
# Start-up with the sponsor panels, under a private Xvfb, from the bench preset's Release build:
#   bench/sponsor/sponsor.sh [RUNS]   (default 11)
# Alternates a bare Qt Widgets window and the program (startup_probe, shared with
# bench/startup/startup.sh) in one run and prints the medians of: exec to first paint of both and
# their ratio; the 28 slide-in ticks and their largest gap; exec until both main-screen pages
# have painted; the longest the UI thread was held up from the end of the slide-in until a
# second after the pages painted; and the PSS of the whole process tree (program and the web
# engine's helper processes) with the main screen only and with all four screens open.
# BUILD=<folder> measures an existing build folder instead of building build/bench.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-11}
source bench/startup/probe.sh
start_probe_bench
# The engine's helper processes are chatty on stderr.
probe_runs "$runs" panels 2>/dev/null

bare=$(figure bare first_paint_ms)
prog=$(figure program first_paint_ms)
count=$(values program pss_four_kib | wc -l)
printf '%-52s %10s %10s\n' figure median target
printf '%-52s %10.1f %10s\n' "bare Qt window: exec to first paint ms" "$bare" baseline
printf '%-52s %10.1f %10s\n' "main screen: exec to first paint ms" "$prog" "-"
printf '%-52s %10.2f %10s\n' "first paint ratio program/bare" "$(awk -v p="$prog" -v b="$bare" 'BEGIN { print p / b }')" "<= 1.2"
printf '%-52s %10.1f %10s\n' "28 slide-in ticks ms" "$(figure program ticks_ms)" "<= 150"
printf '%-52s %10.2f %10s\n' "largest gap between slide-in ticks ms" "$(figure program largest_gap_ms)" "<= 10"
printf '%-52s %10.1f %10s\n' "exec to both main-screen pages painted ms" "$(figure program pages_painted_ms)" "<= 1000"
printf '%-52s %10.1f %10s\n' "largest UI freeze after the slide-in ms" "$(figure program largest_freeze_ms)" "<= 200"
printf '%-52s %10.1f %10s\n' "PSS, process tree, main screen MiB" "$(awk -v k="$(figure program pss_main_kib)" 'BEGIN { print k / 1024 }')" "-"
printf '%-52s %10.1f %10s\n' "PSS, process tree, four screens open MiB" "$(awk -v k="$(figure program pss_four_kib)" 'BEGIN { print k / 1024 }')" "<= 210"
echo "($runs runs; $count reached all four screens)"
rm -f "$results"
