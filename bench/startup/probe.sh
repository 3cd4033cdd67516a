# Shared by bench/startup/startup.sh and bench/sponsor/sponsor.sh: runs of startup_probe, a bare
# Qt Widgets window alternating with the program, and the medians of what they printed. Sourced
# from the repository's root.
source scripts/deps.sh
source scripts/test-services.sh

# Builds the probe in the bench preset (BUILD=<folder> uses an existing build folder as it is),
# sets probe, and starts a private display and sound server for it.
start_probe_bench() {
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    local build=${BUILD:-build/bench}
    if [ -z "${BUILD:-}" ]; then
        cmake --preset bench >/dev/null
        cmake --build --preset bench -j "$(nproc)" --target startup_probe >/dev/null
    fi
    probe=$build/bench/startup_probe
    start_test_services
    export QT_QPA_PLATFORM=xcb
}

# One run of the probe (MODE as it takes it); prints its lines, each "NAME_epoch_ns TIME" made
# "NAME_ms" from the moment the probe was started.
probe_run() { # [MODE]
    local start out
    start=$(date +%s%N)
    out=$("$probe" "$@")
    awk -v s="$start" '
        /_epoch_ns/ { name = $1; sub(/_epoch_ns$/, "_ms", name); printf "%s %.3f\n", name, ($2 - s) / 1e6; next }
        { print }' <<<"$out"
}

# RUNS runs of the bare window, each followed by one of the program (MODE as the probe takes it),
# into a new file, results, as lines "bare|program NAME VALUE".
probe_runs() { # RUNS [MODE]
    local runs=$1 i
    shift
    results=$(mktemp)
    for i in $(seq "$runs"); do
        probe_run bare | sed 's/^/bare /' >>"$results"
        probe_run "$@" | sed 's/^/program /' >>"$results"
    done
}

# Every run's value of figure NAME of WHO (bare or program), one a line.
values() { awk -v w="$1" -v n="$2" '$1 == w && $2 == n { print $3 }' "$results"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
figure() { values "$1" "$2" | median; } # WHO NAME
