# Shared by the scripts that drive the whole program on the test display
# (tests/reliability/start_quit.sh, tests/reliability/no_disk_writes.sh): the build they run,
# and waiting on the program's windows and processes. Sourced from the repository's root.

# The title of every screen's window, as xdotool's --name takes it.
Title='^Plektaro v1\.0$'

# Sets build (an absolute path) and program. PLEKTARO_BUILD names a build folder to use as it is;
# by default build/release, with what the program needs at run time built first.
use_program_build() {
    build=${PLEKTARO_BUILD:-}
    if [ -z "$build" ]; then
        build=build/release
        cmake --preset release >/dev/null
        cmake --build --preset release -j "$(nproc)" \
            --target plektaro plektaro-content plektaro_pages >/dev/null
    fi
    build=$(cd "$build" && pwd)
    program=$build/app/plektaro
}

now_ms() { date +%s%3N; }

# Polls COMMAND every 0.1 s until it succeeds or SECONDS have passed.
wait_until() { # SECONDS COMMAND...
    local seconds=$1 deadline
    shift
    deadline=$(($(now_ms) + seconds * 1000))
    until "$@"; do
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# True while the process runs (a zombie has ended; only its status is left).
running() {
    local state
    [ -r "/proc/$1/stat" ] || return 1
    read -r _ _ state _ <"/proc/$1/stat" 2>/dev/null || return 1
    [ "$state" != Z ]
}
ended() { ! running "$1"; }
