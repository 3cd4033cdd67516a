#!/usr/bin/env bash
# The README's two commands on a fresh, minimal Debian 12, as a new user meets them:
#   tests/install/fresh_debian.sh [WORKDIR]
# Builds a minimal Debian 12 root (debootstrap --variant=minbase, from the archive the host's apt
# uses), puts a clean clone of this repository's HEAD in it, and in a chroot (as root, /proc,
# /sys, /dev and the X socket of a private Xvfb outside bound in):
#   1. runs the run command, scripts/run.sh, first: it must install what it needs, build, and
#      show the title window on the outer display (looked for from outside with xdotool and
#      xwininfo); the window's Quit label then ends the program, which must exit with 0;
#   2. runs the test command, scripts/test.sh, which must pass.
# Prints how long each step took and where its log is; exits non-zero when a step fails.
# Slow (hundreds of MB of packages, two builds and the whole suite twice): run it before a
# change of the scripts, the package lists or the CMake options is merged. Needs root and
# debootstrap on the host. WORKDIR (default: a new folder in /var/tmp) keeps the root and the
# logs; the root is unmounted and removed at the end unless PLEKTARO_KEEP_ROOT=1.
set -euo pipefail
cd "$(dirname "$0")/../.."
source=$PWD
source scripts/deps.sh
source tests/install/minimal_debian.sh
if [ "$(id -u)" -ne 0 ]; then
    echo "error: $0 builds and enters a chroot and must run as root" >&2
    exit 1
fi
need_packages debootstrap git xvfb x11-utils xdotool python3

work=${1:-$(mktemp -d /var/tmp/plektaro-fresh.XXXXXX)}
mkdir -p "$work"
work=$(realpath "$work")
root=$work/root
log() { echo "[$(date -u +%H:%M:%S)] $*"; }
now() { date +%s; }

program_pid=
cleanup() {
    [ -z "$program_pid" ] || kill -- -"$program_pid" 2>/dev/null || true
    leave_root "$root" 2>/dev/null || true
    kill "${OUTER_XVFB_PID:-}" 2>/dev/null || true
    [ "${PLEKTARO_KEEP_ROOT:-}" = 1 ] || rm -rf "$root"
}
trap cleanup EXIT

t=$(now)
make_minimal_root "$root"
log "minimal root ready in $(($(now) - t)) s ($(du -sh "$root" | cut -f1))"

commit=$(git rev-parse HEAD)
git clone --quiet --no-hardlinks "$source" "$root/root/plektaro"
git -C "$root/root/plektaro" checkout --quiet --detach "$commit"
log "clean clone of $commit in /root/plektaro"

start_outer_display
enter_root "$root" "$OUTER_DISPLAY"
log "outer display $OUTER_DISPLAY bound into the root"

# 1. The run command, first. It ends only when the program does, so it runs in the background
# while its window is looked for from outside.
t=$(now)
setsid bash -c "$(declare -f in_root); in_root '$root' '$OUTER_DISPLAY' 'cd /root/plektaro && scripts/run.sh'" \
    >"$work/run.log" 2>&1 &
program_pid=$!
window=
while [ -z "$window" ]; do
    if ! kill -0 "$program_pid" 2>/dev/null; then
        tail -n 30 "$work/run.log" >&2
        log "FAILED: the run command ended before the title window appeared (log: $work/run.log)"
        exit 1
    fi
    if [ $(($(now) - t)) -gt 5400 ]; then
        log "FAILED: no title window after 90 minutes (log: $work/run.log)"
        exit 1
    fi
    sleep 2
    window=$(DISPLAY=$OUTER_DISPLAY xdotool search --onlyvisible --name '^Plektaro v1\.0$' \
        2>/dev/null | head -n 1) || true
done
log "run command: the title window is on view $(($(now) - t)) s after the start"
DISPLAY=$OUTER_DISPLAY xwininfo -id "$window" |
    grep -E 'xwininfo|Absolute|Width|Height|Map State' | sed 's/^/    /'
grep -E '^(Installing missing packages|note:)' "$work/run.log" | cut -c1-200 | sed 's/^/    /'

# Quit, as a user does: the main screen's fourth label (its centre in window pixels). The labels
# slide in first.
sleep 3
DISPLAY=$OUTER_DISPLAY xdotool mousemove --window "$window" 372 296 click 1
status=0
for _ in $(seq 60); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.5
done
if kill -0 "$program_pid" 2>/dev/null; then
    log "FAILED: the program did not end after a click on Quit (log: $work/run.log)"
    exit 1
fi
wait "$program_pid" || status=$?
program_pid=
if [ "$status" -ne 0 ]; then
    tail -n 30 "$work/run.log" >&2
    log "FAILED: the run command ended with status $status after Quit (log: $work/run.log)"
    exit 1
fi
log "run command: Quit ended the program with status 0"

# 2. The test command.
t=$(now)
status=0
in_root "$root" "$OUTER_DISPLAY" 'cd /root/plektaro && scripts/test.sh' >"$work/test.log" 2>&1 ||
    status=$?
grep -E '^== |tests passed|tests failed|Total Test time|^error:|Installing missing packages' \
    "$work/test.log" | cut -c1-200 | sed 's/^/    /'
if [ "$status" -ne 0 ]; then
    tail -n 40 "$work/test.log" >&2
    log "FAILED: the test command ended with status $status after $(($(now) - t)) s (log: $work/test.log)"
    exit 1
fi
log "test command: passed in $(($(now) - t)) s (log: $work/test.log)"
log "fresh Debian 12: the run command showed the title window and the test command passed"
