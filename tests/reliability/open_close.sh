#!/usr/bin/env bash
# Open/close cycles with the real sponsor panels, under a private Xvfb, from the bench preset's Release build:
#   tests/reliability/open_close.sh [CYCLES] [--without-engine]   (default 1000 per feature screen)
# Opens each feature screen from the main screen and closes it through its window, CYCLES times
# per screen, letting its two panels load their pages each time, in a folder holding the scale
# pictures and string sounds. Prints the resident memory at cycle 100 and at the last cycle of
# each screen and its growth (target <= 10 MiB), and the browser engine's helper processes at the
# start and at the end (target: back to the start). Exits non-zero when a target is missed.
# --without-engine leaves the panels empty, to tell the screens' own growth from the engine's.
# BUILD=<folder> uses that configured build folder instead of build/bench.
set -euo pipefail
cd "$(dirname "$0")/../.."
cycles=${1:-1000}
mode=${2:-}
source scripts/deps.sh
source scripts/test-services.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build=${BUILD:-build/bench}
[ -n "${BUILD:-}" ] || cmake --preset bench >/dev/null
cmake --build "$build" -j "$(nproc)" --target open_close_cycles plektaro-content >/dev/null
build=$(cd "$build" && pwd)

work=$(mktemp -d /tmp/plektaro-open-close.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/tools/content/plektaro-content" "$work" >/dev/null
start_test_services
trap 'stop_test_services; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb

start=$(date +%s)
status=0
(cd "$work" && "$build/reliability/open_close_cycles" "$cycles" $mode) >"$work/out.txt" 2>"$work/err.txt" ||
    status=$?
seconds=$(($(date +%s) - start))
cat "$work/out.txt"
if [ "$status" -ne 0 ]; then
    echo "open_close_cycles failed with status $status; its last messages:" >&2
    tail -20 "$work/err.txt" >&2
    exit "$status"
fi

echo
printf '%-44s %10s %10s\n' figure value target
missed=0
while read -r screen growth; do
    ok=$(awk -v g="$growth" 'BEGIN { print (g <= 10) ? "yes" : "no" }')
    [ "$ok" = yes ] || missed=1
    printf '%-44s %10s %10s\n' "$screen: RSS growth, cycle 100 to $cycles, MiB" "$growth" "<= 10"
done < <(awk '/rss growth from cycle/ { print $1, $(NF - 1) }' "$work/out.txt")
at_start=$(awk '/^helpers at start:/ { print $NF }' "$work/out.txt")
at_end=$(awk '/^helpers at end:/ { print $NF }' "$work/out.txt")
printf '%-44s %10s %10s\n' "engine helper processes at start" "$at_start" "-"
printf '%-44s %10s %10s\n' "engine helper processes at end" "$at_end" "$at_start"
[ "$at_end" = "$at_start" ] || missed=1
echo "($cycles cycles per screen, 3 screens, ${mode:-with the engine}, ${seconds} s)"
exit "$missed"
