#!/usr/bin/env bash
# Shows that the program writes nothing to disk but its settings file, and that only when a
# choice changes: runs it under strace through a session that visits every screen (main
# screen, chord chart with a chord picked and Left-handed checked, back, scale viewer with a
# picture viewed, tuner with a string clicked and Left-handed unchecked, back, Quit), every
# sponsor panel loaded on the way, with HOME pointed at a fresh folder; then a second session
# that changes nothing (the chord chart opened, Quit). Lists every file the program or its
# helpers created, opened for writing, renamed, linked or removed outside /tmp, /dev/shm and the
# kernel's files (tests/reliability/file_writes.py): in the first session none but the settings
# file ~/.config/plektaro/plektaro.conf (as Qt saves it: its folder, a lock beside it and a
# temporary file renamed onto it), in the second none at all. Checks that the folder the
# program ran in is unchanged, and HOME too but for that one new file.
#   tests/reliability/no_disk_writes.sh [--empty-home]
# HOME holds what a desktop session's sound server has put there before any program plays a
# sound: its cookie, ~/.config/pulse/cookie. The sound library (libpulse)
# creates that file itself in a HOME without one; --empty-home starts from an empty HOME and so
# shows it.
# PLEKTARO_BUILD names a build folder to use as it is; by default build/release, built first.
# PLEKTARO_SHOTS=DIR keeps a screenshot of every step there; PLEKTARO_TRACE=DIR keeps the trace
# there. Exits non-zero when anything was written, or when the session did not get through.
set -euo pipefail
cd "$(dirname "$0")/../.."
here=$PWD/tests/reliability
empty_home=
[ "${1:-}" != --empty-home ] || empty_home=1

source scripts/deps.sh
source scripts/test-services.sh
source tests/reliability/program_session.sh
need_packages "${BUILD_PACKAGES[@]}" strace xvfb xauth xdotool pulseaudio pulseaudio-utils \
    procps python3

use_program_build

start_test_services
# HOME and the program's folder lie on disk (not under /tmp), so that a write into either shows
# in the trace as well as in the checks afterwards.
work=$(mktemp -d -p /var/tmp plektaro-no-disk.XXXXXX)
trace=${PLEKTARO_TRACE:-$(mktemp -d /tmp/plektaro-trace.XXXXXX)}
mkdir -p "$trace"
rm -f "$trace"/t.* "$trace"/t2.*
session=t
pid=
settings=
finish() {
    if [ -n "$pid" ]; then
        local p
        for p in $(pgrep -s "$pid"); do kill -KILL "$p" 2>/dev/null || true; done
    fi
    rm -rf "$work"
    [ -n "${PLEKTARO_TRACE:-}" ] || rm -rf "$trace"
    stop_test_services
}
trap finish EXIT
home=$work/home
content=$work/content
mkdir "$home"
if [ -z "$empty_home" ]; then
    mkdir -p "$home/.config/pulse"
    head -c 256 /dev/urandom >"$home/.config/pulse/cookie"
    chmod 600 "$home/.config/pulse/cookie"
fi
home_before=$(find "$home" -printf '%P %s %T@\n' | sort)
settings=$home/.config/plektaro/plektaro.conf
"$build/tools/content/plektaro-content" "$content" >/dev/null
before=$(find "$content" -printf '%p %s %T@\n' | sort)

fail() {
    echo "no_disk_writes: the session stopped: $*" >&2
    shot failed
    tail -n 20 "$trace/program.log" >&2
    exit 2
}
step=0
shot() {
    step=$((step + 1))
    [ -z "${PLEKTARO_SHOTS:-}" ] || import -window root "$PLEKTARO_SHOTS/$(printf %02d $step)-$1.png"
}

# Evidence from the trace itself: how often the program has opened a file whose name ends so.
opened() { grep -hE "^open.*$1\"" "$trace/$session".* 2>/dev/null | grep -vc ' = -1' || true; }
opened_more_than() { [ "$(opened "$1")" -gt "$2" ]; }
session_gone() { [ -z "$(pgrep -s "$1")" ]; }
visible_windows() { xdotool search --onlyvisible --name "$Title" 2>/dev/null || true; }
only_window_is() { [ "$(visible_windows)" = "$1" ]; }
one_other_window() { [ "$(visible_windows | grep -vx "$1" | wc -l)" -eq 1 ]; }
sound_playing() { [ -n "$(pactl list short sink-inputs 2>/dev/null)" ]; }
popup_open() { [ "$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l)" -ge 2 ]; }

# Waits until both sponsor pages have been opened once more than before ($1).
panels_loaded() {
    wait_until 30 opened_more_than '/share/plektaro/[^/"]*\.htm' $(($1 + 1)) ||
        echo "warning: the sponsor panels did not load their pages within 30 s" >&2
}
# Opens a feature screen from the main screen by its label and waits for it and its panels.
open_screen() { # NAME X Y
    local pages
    pages=$(opened '/share/plektaro/[^/"]*\.htm')
    xdotool mousemove "$2" "$3" click 1
    wait_until 15 one_other_window "$main" || fail "the $1 screen did not open"
    screen=$(visible_windows | grep -vx "$main")
    panels_loaded "$pages"
    shot "$1"
}
# Alt+F (or Alt+V: view_menu), then the item's access key.
file_menu() { # KEY
    timeout 5 xdotool windowfocus --sync "$screen" || true
    xdotool key alt+f
    wait_until 5 popup_open || fail "no File menu"
    xdotool key "$1"
}
view_menu() { # KEY
    timeout 5 xdotool windowfocus --sync "$screen" || true
    xdotool key alt+v
    wait_until 5 popup_open || fail "no View menu"
    xdotool key "$1"
}
settings_say() { grep -qx "leftHanded=$1" "$settings" 2>/dev/null; }
# Left-handed through the View menu, and the settings file holding the new choice.
left_handed() { # true|false
    view_menu l
    wait_until 5 settings_say "$1" || fail "the settings file does not say leftHanded=$1"
    shot "left-handed-$1"
}
back_to_main() {
    file_menu b
    wait_until 15 only_window_is "$main" || fail "the main screen did not come back"
}

# Starts the program in its folder under strace, tracing into $trace/$1, and waits for the
# main screen.
start_program() { # TRACE-NAME
    session=$1
    rm -f "$trace/$session".*
    (cd "$content" && HOME=$home XDG_CONFIG_HOME= XDG_CACHE_HOME= XDG_DATA_HOME= \
        exec setsid strace -ff -y -qq -o "$trace/$1" -e trace=%file,fchdir -- "$program") \
        >"$trace/program.log" 2>&1 &
    pid=$!
    wait_until 60 main_window || fail "no main screen"
    program_pid=$(pgrep -s "$pid" -x plektaro | head -n 1)
}
main_window() {
    main=$(visible_windows | head -n 1)
    [ -n "$main" ]
}
# Clicks Quit and waits for the program and its helpers to end; sets status.
quit_program() {
    xdotool mousemove 391 362 click 1
    wait_until 30 ended "$program_pid" || fail "the program did not end after Quit"
    status=0
    wait "$pid" || status=$?
    shot ended
    wait_until 5 session_gone "$pid" || true
    pid=
}
# Fails, showing the difference, when a listing taken before the session has changed.
unchanged() { # WHAT BEFORE AFTER [NOTE]
    if [ "$2" != "$3" ]; then
        echo "$1 changed:"
        diff <(echo "$2") <(echo "$3") || true
        return 1
    fi
    echo "${1^} is unchanged${4:-}."
}
home_now() { find "$home" -printf '%P %s %T@\n' | sort; }

echo "== session under strace (HOME=$home)"
start_program t
panels_loaded 0
shot main

open_screen chords 391 242
# Chord chart: open the upper list (its arrow) and choose its first chord.
xdotool mousemove 660 89 click 1
wait_until 5 popup_open || fail "the chord list did not open"
xdotool key Down Return
shot chord-picked
left_handed true
back_to_main

open_screen scales 391 282
# Scale viewer: type a scale and a tonic, then "Click to View".
xdotool mousemove 300 319 click 1 key ctrl+a type Dorian
xdotool mousemove 480 319 click 1 key ctrl+a type E
xdotool key alt+c
wait_until 10 opened_more_than 'left-handed/DorianE\.bmp' 0 || fail "the left-handed picture was not read"
shot picture
back_to_main

open_screen tuner 391 322
# Tuner: click the top string of the panel on view; its sound plays on the test's sound sink.
xdotool mousemove 386 163 click 1
wait_until 5 sound_playing || fail "the string click played no sound"
shot string
left_handed false
back_to_main
quit_program

echo "== what was written"
found=0
python3 "$here/file_writes.py" --report "$home" --settings "$settings" --cwd "$content" \
    "$trace/t" || found=1
# HOME as before, but for the settings file and its folder, which are new.
new_settings=$(home_now | grep -E '^\.config/plektaro(/plektaro\.conf)? ' || true)
[ "$(echo "$new_settings" | wc -l)" -eq 2 ] || {
    echo "HOME holds no settings file plektaro.conf in .config/plektaro/"
    found=1
}
# (The new folder in .config changes the time of .config itself.)
but_settings() { grep -vE '^\.config/plektaro(/| )' | sed -E 's/^(\.config [0-9]+) .*/\1/'; }
unchanged "HOME but for the settings file" "$(echo "$home_before" | but_settings)" \
    "$(home_now | but_settings)" "${empty_home:+ (else still empty)}" || found=1
unchanged "the program's folder" "$before" "$(find "$content" -printf '%p %s %T@\n' | sort)" ||
    found=1
[ "$status" -eq 0 ] || { echo "the program ended with status $status"; found=1; }

echo "== a session that changes nothing (HOME=$home)"
home_between=$(home_now)
start_program t2
open_screen chords 391 242
back_to_main
quit_program
echo "== what was written"
python3 "$here/file_writes.py" --report "$home" --cwd "$content" "$trace/t2" || found=1
unchanged HOME "$home_between" "$(home_now)" " (the settings file read, not written)" || found=1
[ "$status" -eq 0 ] || { echo "the program ended with status $status"; found=1; }
exit $found
