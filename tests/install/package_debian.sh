#!/usr/bin/env bash
# The Debian package as a user meets it, on a fresh minimal Debian 12:
#   tests/install/package_debian.sh [WORKDIR]
# 1. makes plektaro_<version>_amd64.deb from the release build with scripts/package.sh (cpack -G
#    DEB) and runs lintian on it: an error fails;
# 2. in a minimal Debian 12 chroot (the root of fresh_debian.sh, tests/install/minimal_debian.sh)
#    installs it with `apt install ./plektaro_…deb`, and checks that no build or test tool came
#    with it;
# 3. starts the program as its desktop entry says (Exec= in the Path= folder) on a private Xvfb
#    outside the chroot, with a null sound sink outside it too: the title window must appear;
#    the tuner is opened and its six strings clicked, and the sink's monitor, recorded with parec
#    from before the program started, must hear them; Exit must end the program with 0;
# 4. `apt remove plektaro` must leave no file of the package behind.
# Prints a line per step with its time; exits non-zero when a step fails. Needs root and
# debootstrap on the host. WORKDIR (default: a new folder in /var/tmp) keeps the logs and the
# recording; the root is removed at the end unless PLEKTARO_KEEP_ROOT=1.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/deps.sh
source tests/install/minimal_debian.sh
if [ "$(id -u)" -ne 0 ]; then
    echo "error: $0 builds and enters a chroot and must run as root" >&2
    exit 1
fi
need_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" lintian debootstrap xvfb x11-utils xdotool \
    pulseaudio pulseaudio-utils python3

work=${1:-$(mktemp -d /var/tmp/plektaro-package.XXXXXX)}
mkdir -p "$work"
work=$(realpath "$work")
root=$work/root
log() { echo "[$(date -u +%H:%M:%S)] $*"; }
fail() {
    log "FAILED: $*"
    exit 1
}
now() { date +%s; }

program_pid= sound_pid= recorder_pid=
cleanup() {
    [ -z "$program_pid" ] || kill -- -"$program_pid" 2>/dev/null || true
    [ -z "$recorder_pid" ] || kill "$recorder_pid" 2>/dev/null || true
    [ -z "$sound_pid" ] || kill "$sound_pid" 2>/dev/null || true
    leave_root "$root" 2>/dev/null || true
    kill "${OUTER_XVFB_PID:-}" 2>/dev/null || true
    [ "${PLEKTARO_KEEP_ROOT:-}" = 1 ] || rm -rf "$root"
}
trap cleanup EXIT

# 1. The package and lintian's verdict.
t=$(now)
scripts/package.sh >"$work/package.log" 2>&1 || {
    tail -n 30 "$work/package.log" >&2
    fail "scripts/package.sh (log: $work/package.log)"
}
deb=$(ls build/release/plektaro_*_amd64.deb)
log "made $deb ($(du -k "$deb" | cut -f1) KiB) in $(($(now) - t)) s"
dpkg-deb -f "$deb" Depends | sed 's/^/    Depends: /'
lintian "$deb" >"$work/lintian.txt" 2>&1 || true
grep -v '^running with root privileges' "$work/lintian.txt" | sed 's/^/    lintian: /'
! grep -q '^E:' "$work/lintian.txt" || fail "lintian reports errors"
log "lintian: $(grep -c '^E:' "$work/lintian.txt") errors, $(grep -c '^W:' "$work/lintian.txt") warnings"

# 2. A minimal Debian 12, the package installed as a user installs it.
t=$(now)
make_minimal_root "$root"
cp "$deb" "$root/tmp/"
start_outer_display
enter_root "$root" "$OUTER_DISPLAY"
# The sound sink runs outside the chroot; its socket is bound in, as the X socket is.
sound=$work/sound
rm -rf "$sound" && mkdir -p "$sound" && chmod 700 "$sound"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$sound/native" \
    --load="module-null-sink sink_name=null" >"$work/pulse.log" 2>&1 &
sound_pid=$!
export PULSE_SERVER=unix:$sound/native
for _ in $(seq 100); do
    pactl list short sinks 2>/dev/null | grep -q null && break
    sleep 0.1
done
pactl list short sinks 2>/dev/null | grep -q null || fail "the null sound sink did not come up"
mkdir -p "$root/run/plektaro-sound"
touch "$root/run/plektaro-sound/native"
mount --bind "$sound/native" "$root/run/plektaro-sound/native"
log "minimal root with display $OUTER_DISPLAY and the null sink bound in, in $(($(now) - t)) s"

t=$(now)
in_root "$root" "$OUTER_DISPLAY" "cd /tmp && apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive apt install -y ./${deb##*/}" >"$work/install.log" 2>&1 || {
    tail -n 30 "$work/install.log" >&2
    fail "apt install ./${deb##*/} (log: $work/install.log)"
}
grep -E 'newly installed|^Need to get|additional disk space' "$work/install.log" | sed 's/^/    /'
log "apt install ./${deb##*/}: done in $(($(now) - t)) s"
tools=$(in_root "$root" "$OUTER_DISPLAY" "dpkg-query -W -f='\${Package}\n'" |
    grep -E -- '-dev$|^(g\+\+|gcc|cpp|clang|cmake|ninja-build|make|googletest|xvfb|xdotool|pulseaudio|lintian)(-[0-9]+)?$' ||
    true)
[ -z "$tools" ] || fail "the package pulled in build or test tools: $tools"
log "no build or test tool was installed with it"
in_root "$root" "$OUTER_DISPLAY" "dpkg -L plektaro" >"$work/files.txt"

# 3. The program, started as the desktop entry says.
entry=$root/usr/share/applications/org.plektaro.Plektaro.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
folder=$(sed -n 's/^Path=//p' "$entry")
log "desktop entry: Exec=$exec_line Path=$folder"
[ -d "$root$folder" ] || fail "the entry's Path= folder $folder does not exist"
# The recorder listens from before the program starts: an idle null sink runs ahead of time, so
# a recorder that connects later may wait for what was played before it came.
parec -d null.monitor --format=s16le --channels=1 --rate=44100 --raw >"$work/sink.raw" &
recorder_pid=$!
# As root the engine needs its sandbox off; a user's desktop needs nothing of this.
setsid bash -c "$(declare -f in_root); in_root '$root' '$OUTER_DISPLAY' \
    'mkdir -p -m 700 /tmp/xdg && cd \"$folder\" && exec env QTWEBENGINE_DISABLE_SANDBOX=1 \
     PULSE_SERVER=unix:/run/plektaro-sound/native XDG_RUNTIME_DIR=/tmp/xdg $exec_line'" \
    >"$work/program.log" 2>&1 &
program_pid=$!
started_ms=$(date +%s%3N)

x() { DISPLAY=$OUTER_DISPLAY xdotool "$@"; }
find_window() { # title pattern, seconds; prints the window id of the first one on view
    local deadline=$(($(now) + $2)) id=
    while [ -z "$id" ] && [ "$(now)" -lt "$deadline" ]; do
        kill -0 "$program_pid" 2>/dev/null || return 1
        id=$(x search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] || sleep 0.2
    done
    [ -n "$id" ] && echo "$id"
}
main=$(find_window '^Plektaro v1\.0$' 60) || {
    cat "$work/program.log" >&2
    fail "no title window within 60 s (log: $work/program.log)"
}
log "title window on view after $(($(date +%s%3N) - started_ms)) ms"
DISPLAY=$OUTER_DISPLAY xwininfo -id "$main" | grep -E 'xwininfo|Map State' | sed 's/^/    /'

# The sponsor panels' engine: its helper processes (QtWebEngineProcess, from the packages apt
# chose) start once the main screen is on view.
engine_helpers() {
    local p n=0
    for p in $(pgrep -f QtWebEngineProcess); do
        [ "$(readlink "/proc/$p/root")" = "$root" ] && n=$((n + 1))
    done
    echo "$n"
}
for _ in $(seq 100); do
    [ "$(engine_helpers)" -gt 0 ] && break
    sleep 0.2
done
[ "$(engine_helpers)" -gt 0 ] || fail "the sponsor panels' engine started no helper process"
log "the sponsor panels' engine runs: $(engine_helpers) helper processes"

sleep 3 # the labels slide in
x mousemove --window "$main" 372 256 click 1 # the Tuner label
tuner=
for _ in $(seq 50); do
    tuner=$(x search --onlyvisible --name '^Plektaro v1\.0$' 2>/dev/null | grep -vx "$main" |
        head -n 1) || true
    [ -z "$tuner" ] || break
    sleep 0.2
done
[ -n "$tuner" ] || fail "the tuner did not open"
sleep 1
# The six strings of the standard tuning, each clicked in the middle, 1.5 s apart. The strings
# lie in a frame at (2400, 120) twips of the client area, below the menu bar.
height=$(DISPLAY=$OUTER_DISPLAY xwininfo -id "$tuner" | sed -n 's/^ *Height: //p')
menu=$((height - 5175 / 15))
clicks=()
for string in "360 375" "735 510" "1245 405" "1650 450" "2100 345" "2445 270"; do
    read -r top size <<<"$string"
    clicks+=("$(date +%s%3N)")
    x mousemove --window "$tuner" $(((2400 + 360 + 3825 / 2) / 15)) \
        $((menu + (120 + top + size / 2) / 15)) click 1
    sleep 1.5
done
sleep 4 # the last sound, and what the sink renders ahead
kill "$recorder_pid" && wait "$recorder_pid" 2>/dev/null || true
recorder_pid=

x windowfocus --sync "$tuner" 2>/dev/null || true
x key alt+f
sleep 1
x key x
for _ in $(seq 60); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.5
done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after File, Exit"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status (log: $work/program.log)"
grep -E 'cannot play sound|sponsor panels stay empty' "$work/program.log" &&
    fail "the program complains (log: $work/program.log)"
log "File, Exit ended the program with status 0"

# What the sink heard, in 100 ms steps: each click must start a sound, a step at least 8 dB
# louder than the one before it and louder than -30 dBFS. (A string still sounds when the next
# is clicked, so the sounds need not be apart; each new one stands out as it starts.)
sound_ok=1
python3 - "$work/sink.raw" <<'EOF' || sound_ok=0
import math
import struct
import sys

data = open(sys.argv[1], "rb").read()
samples = struct.unpack(f"<{len(data) // 2}h", data[: len(data) // 2 * 2])
rate, step = 44100, 4410
levels = []
for start in range(0, len(samples) - step + 1, step):
    chunk = samples[start:start + step]
    rms = math.sqrt(sum(v * v for v in chunk) / step)
    levels.append(20 * math.log10(max(rms, 1) / 32767))
steps = [i for i in range(1, len(levels)) if levels[i] >= -30 and levels[i] - levels[i - 1] >= 8]
# A start that falls across two steps rises in both; the clicks are 1.5 s apart.
onsets = [i for n, i in enumerate(steps) if n == 0 or i - steps[n - 1] > 3]
sounding = sum(1 for level in levels if level >= -50)
print(f"    sink: {len(samples) / rate:.1f} s recorded, {sounding / 10:.1f} s of it above -50 dBFS, "
      f"loudest {max(levels + [-99]):.1f} dBFS")
print(f"    sink: {len(onsets)} sounds started, at " +
      ", ".join(f"{i / 10:.1f} s" for i in onsets))
sys.exit(0 if len(onsets) >= 6 else 1)
EOF
if [ "$sound_ok" = 1 ]; then
    log "the tuner's six strings sounded at the null sink"
else
    # Reported now, failed at the end: the removal is still worth checking.
    log "FAILED: the sink did not hear all six strings (recording: $work/sink.raw)"
fi

# 4. Removal.
t=$(now)
in_root "$root" "$OUTER_DISPLAY" \
    "DEBIAN_FRONTEND=noninteractive apt remove -y plektaro" >"$work/remove.log" 2>&1 ||
    fail "apt remove plektaro (log: $work/remove.log)"
left=()
while read -r path; do
    [ -n "$path" ] && [ "$path" != /. ] || continue
    [ -e "$root$path" ] || [ -L "$root$path" ] || continue
    # A folder may stay while another package owns it too (/usr/share/applications, …).
    if [ -d "$root$path" ] && ! [ -L "$root$path" ] &&
        in_root "$root" "$OUTER_DISPLAY" "dpkg-query -S '$path'" >/dev/null 2>&1; then
        continue
    fi
    left+=("$path")
done <"$work/files.txt"
[ ${#left[@]} -eq 0 ] || fail "apt remove left files of the package: ${left[*]}"
log "apt remove plektaro: all $(wc -l <"$work/files.txt") paths of the package gone, in $(($(now) - t)) s"
[ "$sound_ok" = 1 ] || fail "the sink did not hear all six strings (see above)"
log "the package installs, runs, sounds and goes again on a minimal Debian 12"
