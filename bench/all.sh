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
    startup_probe bench_core bench_audio bench_chord_chart bench_scale_viewer click_to_sink \
    bench_listening bench_content >/dev/null
build=build/bench
report=$PWD/$build/bench/report # absolute: bench_scale_viewer runs in a folder of its own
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

# A click on a string, and on the chord chart's diagram, to its sound at the sink, against an
# open stream of our own writing the same sound and paplay, under a display and a null sink of its
# own.
echo "== click to sound at the sink (bench/tuner/click_to_sink.sh)" >&2
BUILD=$build bench/tuner/click_to_sink.sh >"$report/click_to_sink.txt" 2>"$report/click_to_sink.log" ||
    echo "warning: click_to_sink failed; see $report/click_to_sink.log" >&2
# The listening tuner through the real record stream, on a null sink of its own.
echo "== the listening tuner (bench/tuner/listening.sh)" >&2
BUILD=$build bench/tuner/listening.sh >"$report/listening.txt" 2>"$report/listening.log" ||
    echo "warning: listening failed; see $report/listening.log" >&2
# The in-process benchmarks, beside a null sink.
start_test_services >&2
for program in bench/bench_core bench/bench_audio bench/chord_chart/bench_chord_chart \
    bench/scale_viewer/bench_scale_viewer bench/bench_content; do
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

# The in-process figures: program, benchmark, what is read (its time, or a counter: median_ms
# is the median of every single pick or click timed inside one run), figure, unit, target.
FIGURES = [
    ("bench_chord_chart", "BM_PickToRepaintedFrames", "median_ms",
     "chord pick to repainted chart ms", "ms", 2.0),
    ("bench_chord_chart", "BM_PickToGrabbedDiagram", "median_ms",
     "chord pick to grabbed diagram ms", "ms", 2.0),
    ("bench_scale_viewer", "BM_ClickToPaintedPicture", "time",
     "scale click to painted picture ms", "ms", 10.0),
    ("bench_scale_viewer", "BM_LoadPicture", "time", "scale picture: reading its file ms", "ms", None),
    ("bench_scale_viewer", "BM_DecodePicture", "time", "scale picture: decoding it ms", "ms", None),
    ("bench_content", "BM_WriteAllScalePictures", "time",
     "144 scale pictures drawn and written ms", "ms", 1000.0),
    ("bench_content", "BM_PaintAllScalePictures", "time",
     "144 scale pictures, drawing alone ms", "ms", None),
    ("bench_content", "BM_WriteStringSounds", "time", "9 string sounds made and written ms",
     "ms", None),
    ("bench_audio", "BM_PluckOneString", "time", "one plucked string made ms", "ms", None),
    ("bench_audio", "BM_RenderStrum", "time", "six-string strum rendered ms", "ms", 5.0),
    ("bench_audio", "BM_RenderScaleRun", "time", "15-note scale run rendered ms", "ms", None),
    ("bench_audio", "BM_ListenToSilence", "time", "pitch detector: a hop of silence ms", "ms",
     None),
    ("bench_audio", "BM_ListenToLowString", "time", "pitch detector: a hop of D2 ms", "ms", None),
    ("bench_audio", "BM_ListenToLowString", "core_percent",
     "pitch detector: share of a core %", "%", 3.0),
    ("bench_audio", "BM_ListeningAccuracy", "clean_median_cents",
     "pitch: median |error| alone cents", "cents", None),
    ("bench_audio", "BM_ListeningAccuracy", "clean_worst_cents",
     "pitch: worst |error| alone cents", "cents", 0.1),
    ("bench_audio", "BM_ListeningAccuracy", "noisy_median_cents",
     "pitch: median |error| in noise cents", "cents", None),
    ("bench_audio", "BM_ListeningAccuracy", "noisy_worst_cents",
     "pitch: worst |error| in noise cents", "cents", 0.5),
    ("bench_audio", "BM_ListeningAccuracy", "hum_worst_cents",
     "pitch: worst |error| with hum cents", "cents", 0.5),
    ("bench_audio", "BM_ListeningAccuracy", "held_E2_spread_cents",
     "pitch: held E2's spread cents", "cents", 0.4),
    ("bench_audio", "BM_ListeningAccuracy", "response_D2_ms", "pitch: pluck to reading, D2 ms",
     "ms", 150.0),
    ("bench_audio", "BM_ListeningAccuracy", "response_E2_ms", "pitch: pluck to reading, E2 ms",
     "ms", 150.0),
    ("bench_audio", "BM_ListeningAccuracy", "response_A2_ms", "pitch: pluck to reading, A2 ms",
     "ms", 100.0),
]
# Figures read against another benchmark of the same program, measured in the same run: the
# baseline's median and the ratio go into the baseline column. The baseline's own row says so.
BASELINES = {
    ("bench_audio", "BM_RenderStrum"): ("BM_PluckOneString", "one string"),
    ("bench_audio", "BM_RenderScaleRun"): ("BM_PluckOneString", "one string"),
    ("bench_audio", "BM_ListenToLowString"): ("BM_ListenToSilence", "silence"),
}
BASELINE_OF = {(program, base) for (program, _), (base, _) in BASELINES.items()}
UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

rows = []  # figure, median text, target text, baseline text, verdict


def verdict(value, target):
    if target is None or value is None:
        return ""
    return "met" if value <= target else "MISSED"


def script_figures(name, label, describe_base):
    """The "figure median target" lines a script printed into report/NAME.txt, as rows: a
    "baseline" row first, then figures judged against their targets; "(...)" lines are notes.
    describe_base(figure, baseline, limit) gives the baseline and target columns."""
    path = os.path.join(report, name + ".txt")
    text = open(path).read().strip() if os.path.exists(path) else ""
    if not text:
        rows.append((label, "-", "", "", "not measured"))
        return
    baseline = None
    for line in text.splitlines():
        if line.startswith("("):
            notes.append(label + ": " + line.strip("()"))
            continue
        match = re.match(r"^(.+?)\s+(-?[0-9.]+)\s+(baseline|-|<=\s*[0-9.]+)$", line)
        if not match:  # the heading, or a note of the script's
            continue
        figure, median, target = match.groups()
        value = float(median)
        if target == "baseline":
            baseline = value
            rows.append((figure, median, "", "(the baseline)", ""))
            continue
        limit = float(target[2:]) if target.startswith("<=") else None
        base, target = describe_base(figure, baseline, limit)
        rows.append((figure, median, target, base, verdict(value, limit)))
notes = []
# bench/sponsor/sponsor.sh: start-up against a bare Qt window, pages, freezes and memory.
def against_bare(figure, bare, limit):
    target = f"<= {limit:g}" if limit is not None else ""
    if "first paint" not in figure or bare is None:
        return "", target
    return f"bare Qt window {bare:.1f} ms", f"<= {limit:g} x bare" if "ratio" in figure else target
script_figures("sponsor", "start-up", against_bare)
# bench/tuner/click_to_sink.sh: its baselines are the open-stream writer of each sound (the
# tuner's tone, then the chart's strum), and each target is the baseline above it + 5 ms,
# measured in the same run.
def against_writer(figure, writer, limit):
    if limit is None or writer is None:
        return "", ""
    return f"writer {writer:.2f} ms + 5", f"<= {limit:g}"
script_figures("click_to_sink", "click to sink", against_writer)
# bench/tuner/listening.sh: absolute targets; listening's cost is over the same process not
# listening, measured alternately in the same run.
def against_not_listening(figure, idle, limit):
    base = f"not listening {idle:.2f} %" if "cost" in figure and idle is not None else ""
    return base, f"<= {limit:g}" if limit is not None else ""
script_figures("listening", "listening", against_not_listening)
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
    if source != "time":
        return r[source], None
    return r["real_time"] * UNIT[r["time_unit"]] * 1e3, None


for program, name, source, figure, unit, target in FIGURES:
    value, error = median_of(benchmark_results(program), name, source)
    if error:
        rows.append((figure, "-", f"<= {target:g}" if target else "", "", error[:40]))
        continue
    base = "(the baseline)" if (program, name) in BASELINE_OF and source == "time" else ""
    if (program, name) in BASELINES and source == "time":
        base_name, base_label = BASELINES[(program, name)]
        base_value, _ = median_of(benchmark_results(program), base_name, "time")
        if base_value:
            base = f"{base_label} {base_value:.3f} ms, x{value / base_value:.2f}"
    rows.append((figure, f"{value:.3f}" if value < 10 else f"{value:.1f}",
                 f"<= {target:g}" if target else "", base, verdict(value, target)))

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
