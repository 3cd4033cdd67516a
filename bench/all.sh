#!/usr/bin/env bash
# The benchmark report: builds the bench preset (Release with the benchmarks), runs every benchmark of bench/ and prints one table of
# each figure's median, its target, the baseline it is compared with, and whether it is met.
#   bench/all.sh [RUNS]   RUNS start-ups for the whole-program figures (default 11)
# REPETITIONS=<n> sets the Google Benchmark repetitions (default 5); the median is taken over
# them. The raw results stay in build/bench/bench/report/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
repetitions=${REPETITIONS:-5}
source scripts/deps.sh
source scripts/test-services.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

echo "== building the bench preset" >&2
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target plektaro plektaro-content plektaro_pages \
    startup_probe bench_core bench_chord_chart bench_scales bench_tuner bench_content >/dev/null
build=build/bench
report=$PWD/$build/bench/report # absolute: bench_scales runs in a folder of its own
rm -rf "$report" && mkdir -p "$report"

# Start-up, the slide-in, the sponsor pages, UI freezes and memory: the whole program against a
# bare Qt window, under a private display (the script starts its own).
# A run that has not finished after a minute per start-up is stuck (a probe waiting for a page
# that never paints) and is tried once more.
echo "== start-up and memory, $runs runs of each (bench/sponsor/sponsor.sh)" >&2
for try in 1 2; do
    if BUILD=$build timeout --kill-after=10 $((runs * 60 + 60)) bench/sponsor/sponsor.sh "$runs" \
        >"$report/sponsor.txt"; then
        break
    fi
    echo "warning: bench/sponsor/sponsor.sh failed or got stuck (try $try of 2)" >&2
    : >"$report/sponsor.txt"
done

# The in-process benchmarks; the tuner's needs a sound server, so all run beside a null sink.
start_test_services >&2
for program in bench/bench_core bench/chord_chart/bench_chord_chart bench/scales/bench_scales \
    bench/tuner/bench_tuner bench/bench_content; do
    name=${program##*/}
    echo "== $name, $repetitions repetitions" >&2
    "$build/$program" --benchmark_repetitions="$repetitions" \
        --benchmark_out="$report/$name.json" --benchmark_out_format=json >"$report/$name.txt" 2>&1 ||
        echo "warning: $name failed; see $report/$name.txt" >&2
done

python3 - "$report" "$runs" "$repetitions" <<'EOF'
import json
import os
import re
import sys

report, runs, repetitions = sys.argv[1], sys.argv[2], sys.argv[3]

# The in-process figures: program, benchmark, what is read (its time, or its median_ms counter:
# the median of every single pick or click timed inside one run), figure, unit, target.
FIGURES = [
    ("bench_chord_chart", "BM_PickToRepaintedFrames", "median_ms",
     "chord pick to repainted chart ms", "ms", 2.0),
    ("bench_chord_chart", "BM_PickToGrabbedDiagram", "median_ms",
     "chord pick to grabbed diagram ms", "ms", 2.0),
    ("bench_scales", "BM_ClickToPaintedPicture", "time",
     "scale click to painted picture ms", "ms", 10.0),
    ("bench_scales", "BM_LoadPicture", "time", "scale picture: reading its file ms", "ms", None),
    ("bench_scales", "BM_DecodePicture", "time", "scale picture: decoding it ms", "ms", None),
    ("bench_tuner", "BM_ClickToPlayingFromSilence", "median_ms",
     "string click to playing, from silence ms", "ms", 10.0),
    ("bench_tuner", "BM_ClickToPlayingWhileAStringSounds", "median_ms",
     "string click to playing, over a sound ms", "ms", 10.0),
    ("bench_content", "BM_WriteAllScalePictures", "time",
     "144 scale pictures drawn and written ms", "ms", 1000.0),
    ("bench_content", "BM_PaintAllScalePictures", "time",
     "144 scale pictures, drawing alone ms", "ms", None),
    ("bench_content", "BM_WriteStringSounds", "time", "9 string sounds made and written ms",
     "ms", None),
]
UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

rows = []  # figure, median text, target text, baseline text, verdict


def verdict(value, target):
    if target is None or value is None:
        return ""
    return "met" if value <= target else "MISSED"


# bench/sponsor/sponsor.sh prints "figure median target" lines; its first row is the baseline.
bare = None
notes = []
with open(os.path.join(report, "sponsor.txt")) as f:
    if not f.read().strip():
        rows.append(("start-up, pages and memory", "-", "", "", "not measured"))
    f.seek(0)
    for line in f:
        line = line.rstrip()
        if line.startswith("("):
            notes.append("start-up: " + line.strip("()"))
            continue
        match = re.match(r"^(.+?)\s+(-?[0-9.]+)\s+(baseline|-|<=\s*[0-9.]+)$", line)
        if not match:  # the heading, or a note of the script's
            continue
        figure, median, target = match.groups()
        value = float(median)
        if target == "baseline":
            bare = value
            rows.append((figure, median, "", "(the baseline)", ""))
            continue
        limit = float(target[2:]) if target.startswith("<=") else None
        target = f"<= {limit:g}" if limit is not None else ""
        base = ""
        if "first paint" in figure and bare is not None:
            base = f"bare Qt window {bare:.1f} ms"
            if "ratio" in figure:
                target = f"<= {limit:g} x bare"
        rows.append((figure, median, target, base, verdict(value, limit)))


def benchmark_results(program):
    path = os.path.join(report, program + ".json")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return json.load(f).get("benchmarks", [])


def median_of(results, name, source):
    """The median over the repetitions; an error text if the benchmark could not run."""
    runs_of = [r for r in results if r.get("run_name", r["name"]).split("/")[0] == name]
    errors = [r.get("error_message", "error") for r in runs_of if r.get("error_occurred")]
    if errors:
        return None, errors[0]
    chosen = [r for r in runs_of if r.get("aggregate_name") == "median"] or \
        [r for r in runs_of if r.get("run_type") == "iteration"]
    if not chosen:
        return None, "not run"
    r = chosen[0]
    if source == "median_ms":
        return r["median_ms"], None
    return r["real_time"] * UNIT[r["time_unit"]] * 1e3, None


for program, name, source, figure, unit, target in FIGURES:
    value, error = median_of(benchmark_results(program), name, source)
    if error:
        rows.append((figure, "-", f"<= {target:g}" if target else "", "", error[:40]))
        continue
    rows.append((figure, f"{value:.3f}" if value < 10 else f"{value:.1f}",
                 f"<= {target:g}" if target else "", "", verdict(value, target)))

# The lookups behind a chord pick and a scale picture request: no target, for comparison.
for r in benchmark_results("bench_core"):
    if r.get("aggregate_name") == "median":
        ns = r["real_time"] * UNIT[r["time_unit"]] * 1e9
        rows.append((f"core lookup {r['run_name'].split('/')[0][3:]} ns", f"{ns:.1f}", "", "", ""))

widths = [max(len(r[i]) for r in rows + [("figure", "median", "target", "baseline", "")])
          for i in range(5)]
print()
print(f"{'figure':<{widths[0]}}  {'median':>{widths[1]}}  {'target':<{widths[2]}}  "
      f"{'baseline':<{widths[3]}}  result")
for figure, median, target, base, result in rows:
    print(f"{figure:<{widths[0]}}  {median:>{widths[1]}}  {target:<{widths[2]}}  "
          f"{base:<{widths[3]}}  {result}")
met = sum(1 for r in rows if r[4] == "met")
judged = sum(1 for r in rows if r[4])
print()
for note in notes:
    print(note)
print(f"Google Benchmark: median of {repetitions} repetitions; start-up: median of {runs} runs.")
print(f"{met} of {judged} targets met.")
EOF
