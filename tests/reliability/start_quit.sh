#!/usr/bin/env bash
# Starts the program and ends it again, CYCLES times through each way out: the main screen's
# "Quit" label, and the "E&xit" item of the chord chart, the scale viewer and the tuner (each
# screen opened from the main screen first). Every run must end with status 0 and leave no
# process of its session behind (the web engine's helpers run in it). Prints one line per way
# out: cycles, runs that ended with 0, helper processes left behind in all, runs whose engine
# had started before the way out was taken, and the median time from start to exit.
#   tests/reliability/start_quit.sh [CYCLES] [WAY...]   CYCLES defaults to 100; WAY is one of
#                                                        quit chords scales tuner (default: all)
# PLEKTARO_BUILD names a build folder to use as it is; by default build/release, built first.
# PLEKTARO_LSAN_SUPPRESSIONS names the leak suppressions of a sanitizer build: the web engine's
# libraries are not built with the sanitizers (see tests/lsan-web-engine.supp).
# Exits non-zero when any cycle failed; the failing runs' output is kept and named.
set -euo pipefail
cd "$(dirname "$0")/../.."
cycles=${1:-100}
shift || true
ways=("$@")
[ ${#ways[@]} -gt 0 ] || ways=(quit chords scales tuner)

source scripts/deps.sh
source scripts/test-services.sh
source tests/reliability/program_session.sh
need_packages "${BUILD_PACKAGES[@]}" xvfb xauth xdotool x11-utils pulseaudio pulseaudio-utils \
    procps

use_program_build
if [ -n "${PLEKTARO_LSAN_SUPPRESSIONS:-}" ]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}new_delete_type_mismatch=0"
    export LSAN_OPTIONS="suppressions=$PLEKTARO_LSAN_SUPPRESSIONS"
fi

start_test_services
# The display server starts afresh whenever its last client leaves, and refuses connections
# while it does: between two runs of the program nothing else may be connected, so one client
# stays connected for the whole script.
xprop -root -spy >/dev/null 2>&1 &
holder=$!
work=$(mktemp -d /tmp/plektaro-start-quit.XXXXXX)
trap 'kill "$holder" 2>/dev/null; rm -rf "$work"; stop_test_services' EXIT
"$build/tools/content/plektaro-content" "$work/content" >/dev/null

# Bounds on every wait, in seconds.
WindowWait=30   # start to the main screen on view (a Debug build under load is slow)
EngineWait=20   # main screen to the engine's first helper process
ScreenWait=10   # a click on a main-screen label to the feature screen on view
MenuWait=5      # Alt+F to the File menu on view
ExitWait=20     # the way out to the end of the process
HelperGrace=5   # the end of the program to the end of its last helper

# Screen points of the main screen's labels.
declare -A LabelAt=([chords]="391 242" [scales]="391 282" [tuner]="391 322" [quit]="391 362")

leads_session() { [ "$(ps -o sid= -p "$1" | tr -d ' ')" = "$1" ]; }

# The live processes of session $1 (zombies excluded: they have ended).
session_live() { ps -o pid=,stat= -s "$1" 2>/dev/null | awk '$2 !~ /^Z/ { print $1 }'; }
session_ended() { [ -z "$(session_live "$1")" ]; }

# Sets main to the main screen's window once it is on view. (A search can fail while windows
# come and go; it is simply tried again.)
main_window() {
    main=$(xdotool search --onlyvisible --pid "$1" --name "$Title" 2>/dev/null | head -n 1)
    [ -n "$main" ]
}
engine_up() { pgrep -s "$1" -f QtWebEngineProcess >/dev/null; }
# True when a window of the process other than the main screen is on view; prints its id.
feature_window() {
    xdotool search --onlyvisible --pid "$1" --name "$Title" 2>/dev/null | grep -vx "$2"
}
window_count_at_least() { [ "$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l)" -ge "$2" ]; }

# One start and way out. Prints "status leftovers engine_started milliseconds reason".
cycle() {
    # A failing step (an xdotool call, a process gone between two looks) shows in the outcome
    # of the cycle; it does not end the script.
    set +e
    local way=$1 log=$2 t0 pid screen status=0 leftovers engine=0 reason=ok
    t0=$(now_ms)
    (cd "$work/content" && exec setsid "$program") >"$log" 2>&1 &
    pid=$!
    # setsid runs in a process that leads no group, so it makes the session without forking.
    wait_until 5 leads_session "$pid" || { echo "no session of its own for $pid" >&2; exit 2; }

    if ! wait_until "$WindowWait" main_window "$pid"; then
        reason=no-main-window
    else
        wait_until "$EngineWait" engine_up "$pid" && engine=1
        if [ "$way" = quit ]; then
            xdotool mousemove ${LabelAt[quit]} click 1
        else
            xdotool mousemove ${LabelAt[$way]} click 1
            if ! wait_until "$ScreenWait" feature_window "$pid" "$main" >/dev/null; then
                reason=no-feature-screen
            else
                screen=$(feature_window "$pid" "$main" | head -n 1)
                timeout "$MenuWait" xdotool windowfocus --sync "$screen" || true
                xdotool key alt+f
                if wait_until "$MenuWait" window_count_at_least "$pid" 2; then
                    xdotool key x
                else
                    reason=no-file-menu
                fi
            fi
        fi
    fi

    if ! wait_until "$ExitWait" ended "$pid"; then
        [ "$reason" = ok ] && reason=no-exit
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" || status=$?
    local t1
    t1=$(now_ms)
    wait_until "$HelperGrace" session_ended "$pid" || true
    leftovers=$(session_live "$pid" | wc -l)
    if [ "$leftovers" -gt 0 ]; then
        ps -o pid,ppid,stat,cmd -s "$pid" >>"$log"
        local p
        for p in $(session_live "$pid"); do kill -KILL "$p" 2>/dev/null || true; done
    fi
    [ "$status" -eq 0 ] || [ "$reason" != ok ] || reason=status-$status
    [ "$leftovers" -eq 0 ] || [ "$reason" != ok ] || reason=leftovers
    echo "$status $leftovers $engine $((t1 - t0)) $reason"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2); else print "-" }'; }

failed=0
results=()
for way in "${ways[@]}"; do
    [ -n "${LabelAt[$way]:-}" ] || { echo "unknown way out: $way" >&2; exit 2; }
    ok=0 left=0 engines=0 times=()
    for i in $(seq "$cycles"); do
        log=$work/run.log
        kill -0 "$TEST_XVFB_PID" 2>/dev/null || { echo "the test display has gone" >&2; exit 2; }
        read -r status leftovers engine ms reason < <(cycle "$way" "$log") ||
            { echo "$way cycle $i: the cycle itself failed" >&2; exit 2; }
        [ "$status" -eq 0 ] && ok=$((ok + 1))
        left=$((left + leftovers))
        engines=$((engines + engine))
        times+=("$ms")
        if [ "$reason" != ok ]; then
            failed=1
            kept=/tmp/plektaro-start-quit-$way-$i.log
            cp "$log" "$kept"
            echo "$way cycle $i: $reason (status $status, $leftovers helpers left; output in $kept)"
        fi
        [ $((i % 10)) -ne 0 ] || echo "  $way: $i/$cycles" >&2
    done
    results+=("$(printf '%-8s %7d %7d %16d %15d %12s' "$way" "$cycles" "$ok" \
        "$left" "$engines" "$(printf '%s\n' "${times[@]}" | median)")")
done

printf '%-8s %7s %7s %16s %15s %12s\n' "way out" cycles "exit 0" "helpers left" \
    "engine started" "median ms"
printf '%s\n' "${results[@]}"
exit $failed
