# Sourced by the test command: a private PipeWire sound server (pipewire, wireplumber and
# pipewire-pulse) with one null sink named `null`, so that the sound tests can run against the
# server most desktops have today as well as against plain PulseAudio. Nothing of the machine's
# or the user's configuration is read beyond the packaged defaults, no D-Bus, real-time kit,
# sound device or display is looked for, and nothing outside the given folder is written.
#   start_pipewire_sink DIR    starts the three servers in DIR (a fresh, empty 0700 folder the
#                              caller made, which must not be another server's XDG_RUNTIME_DIR)
#                              and waits, at most PIPEWIRE_SINK_START_SECONDS (10 by default),
#                              until the PulseAudio side answers and lists the sink `null` as
#                              its default. When one does not come up it says which, shows its
#                              log, ends the others and returns 1.
#   stop_pipewire_sink         ends the three servers and waits for them
#   force_pipewire_quantum N   runs the whole graph at N frames a cycle (0: back to the default)
#                              and checks that it does
#   sink_tests_on_pipewire PRESET
#                              runs the sound tests that listen to the sink (ctest label "sink")
#                              of the built PRESET on a server of its own, at PipeWire's usual
#                              cycle and at 1024 frames a cycle; returns 1 when one fails or the
#                              server does not come up. It needs the test display
#                              (test-services.sh) for the tests that open a window.
# One server per shell. Its clients find it with
#   PULSE_SERVER=unix:DIR/pulse/native    (libpulse: pactl, parec, paplay, the program)
#   PIPEWIRE_RUNTIME_DIR=DIR              (the pw-* tools)
# or with XDG_RUNTIME_DIR=DIR for both. stop_pipewire_sink leaves DIR and its logs (pipewire.log,
# wireplumber.log, pipewire-pulse.log) in place; removing DIR is up to the caller, and so is
# calling stop_pipewire_sink when the script ends early (from its EXIT trap): the servers do not
# end with the shell that started them.

PIPEWIRE_SINK_DIR=${PIPEWIRE_SINK_DIR:-}
PIPEWIRE_SINK_PIDS=()
PIPEWIRE_SINK_NAMES=()
PIPEWIRE_SINK_ENV=()

# The servers' (and their helper clients') environment: nothing from the caller's but PATH, so
# that no display, session bus, PULSE_SERVER or PipeWire setting of the caller's reaches them.
# PIPEWIRE_CONFIG_DIR and WIREPLUMBER_CONFIG_DIR each replace every other place their program
# looks for its configuration (/etc, ~/.config), and WIREPLUMBER_DATA_DIR the places its scripts
# come from, so only the packaged defaults and what is written here count. The buses point at a
# socket that does not exist, so that whatever still looks for one gives up at once instead of
# waiting. DISABLE_RTKIT: where the process may not raise its own priority, the real-time module
# gives up instead of asking the real-time kit over the system bus.
_pipewire_sink_env() {
    local dir=$PIPEWIRE_SINK_DIR
    PIPEWIRE_SINK_ENV=(env -i PATH="$PATH" HOME="$dir/home" LANG=C.UTF-8
        XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state"
        XDG_DATA_HOME="$dir/data" PIPEWIRE_CONFIG_DIR="$dir/config/pipewire"
        WIREPLUMBER_CONFIG_DIR="$dir/config/wireplumber"
        WIREPLUMBER_DATA_DIR=/usr/share/wireplumber PIPEWIRE_LOG_SYSTEMD=false DISABLE_RTKIT=1
        DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus"
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/no-bus")
}

# Runs a client (pactl, pw-metadata...) against this server only.
_pipewire_sink_client() {
    _pipewire_sink_env
    "${PIPEWIRE_SINK_ENV[@]}" PULSE_SERVER="unix:$PIPEWIRE_SINK_DIR/pulse/native" \
        PULSE_CLIENTCONFIG="$PIPEWIRE_SINK_DIR/pulse-client.conf" "$@"
}

_pipewire_sink_write_config() {
    local dir=$1
    mkdir -p "$dir/home" "$dir/state" "$dir/data" "$dir/config/pipewire/pipewire.conf.d" \
        "$dir/config/wireplumber"
    echo "autospawn = no" >"$dir/pulse-client.conf"
    # The packaged defaults, as they are, next to what is added to them below.
    cp /usr/share/pipewire/*.conf "$dir/config/pipewire/"
    cp -r /usr/share/wireplumber/wireplumber.conf /usr/share/wireplumber/*.lua.d \
        "$dir/config/wireplumber/"
    # The sink: a node that consumes what it is given at the graph's pace, with monitor ports
    # that carry what it was given (after its volume), which pipewire-pulse shows as the source
    # null.monitor. The name is quoted: a bare null is the JSON null, which would leave the node
    # without a name.
    cat >"$dir/config/pipewire/pipewire.conf.d/50-null-sink.conf" <<'EOF'
context.objects = [
    { factory = adapter
        args = {
            factory.name            = support.null-audio-sink
            node.name               = "null"
            node.description        = "Null sink"
            media.class             = Audio/Sink
            audio.position          = [ FL FR ]
            monitor.channel-volumes = true
            priority.session        = 1000
            object.linger           = true
        }
    }
]
EOF
    # WirePlumber runs the Lua settings of main.lua.d and bluetooth.lua.d in the order of the
    # file names, so these run after the packaged 50-*-config.lua and before 90-enable-all.lua.
    # Without them it would look for sound cards (and their reservation over D-Bus), cameras,
    # Bluetooth and logind, and the sandbox portal's permission store.
    cat >"$dir/config/wireplumber/main.lua.d/60-headless.lua" <<'EOF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
EOF
    cat >"$dir/config/wireplumber/bluetooth.lua.d/60-headless.lua" <<'EOF'
bluez_monitor.enabled = false
EOF
}

# Starts one server in the background with its log in DIR/NAME.log. Its pid is that of the
# server itself: the shell forks, and env and then the server take the child's place.
_pipewire_sink_spawn() {
    local name=$1
    _pipewire_sink_env
    "${PIPEWIRE_SINK_ENV[@]}" "$name" >"$PIPEWIRE_SINK_DIR/$name.log" 2>&1 &
    PIPEWIRE_SINK_PIDS+=($!)
    PIPEWIRE_SINK_NAMES+=("$name")
}

# Prints the name of the first server that has ended, if one has.
_pipewire_sink_gone() {
    local i
    for i in "${!PIPEWIRE_SINK_PIDS[@]}"; do
        if ! kill -0 "${PIPEWIRE_SINK_PIDS[$i]}" 2>/dev/null; then
            echo "${PIPEWIRE_SINK_NAMES[$i]}"
            return 0
        fi
    done
    return 1
}

_pipewire_sink_fail() {
    local name=$1 why=$2
    echo "error: the PipeWire null sink did not come up: $name $why; its log:" >&2
    sed 's/^/  /' "$PIPEWIRE_SINK_DIR/$name.log" >&2 || true
    stop_pipewire_sink
    return 1
}

# Microseconds since the epoch, without starting a process.
_pipewire_sink_now() {
    local now=${EPOCHREALTIME/[.,]/}
    echo "$now"
}

start_pipewire_sink() {
    local dir=${1:?start_pipewire_sink needs a folder}
    if [ ${#PIPEWIRE_SINK_PIDS[@]} -ne 0 ]; then
        echo "error: a PipeWire null sink already runs from this shell (in $PIPEWIRE_SINK_DIR)" >&2
        return 1
    fi
    if ! [ -d "$dir" ] || [ -e "$dir/pipewire-0" ] || [ -e "$dir/pulse" ]; then
        echo "error: start_pipewire_sink needs an empty folder of its own, not '$dir'" >&2
        return 1
    fi
    PIPEWIRE_SINK_DIR=$(cd "$dir" && pwd)
    dir=$PIPEWIRE_SINK_DIR
    _pipewire_sink_write_config "$dir"
    # One deadline for the three together. A client call that hangs (a server that accepts
    # but does not answer) counts against it, hence the timeouts on them.
    local deadline gone
    deadline=$(($(_pipewire_sink_now) + ${PIPEWIRE_SINK_START_SECONDS:-10} * 1000000))

    # WirePlumber and pipewire-pulse connect to pipewire at start and end when they cannot.
    _pipewire_sink_spawn pipewire
    while ! [ -S "$dir/pipewire-0" ] && [ "$(_pipewire_sink_now)" -lt "$deadline" ]; do
        gone=$(_pipewire_sink_gone) && { _pipewire_sink_fail "$gone" "ended"; return 1; }
        sleep 0.05
    done
    [ -S "$dir/pipewire-0" ] || { _pipewire_sink_fail pipewire "made no socket"; return 1; }
    _pipewire_sink_spawn wireplumber
    _pipewire_sink_spawn pipewire-pulse

    # pipewire makes the sink, wireplumber makes it the default (without wireplumber
    # pipewire-pulse would still name it the default sink, but nothing would link a stream to
    # it), and pipewire-pulse shows both.
    # (Outputs are read whole, not piped into grep -q, which under pipefail could fail a match
    # by ending before the writer.)
    local info=no listed=no chosen=no default='' out
    while :; do
        gone=$(_pipewire_sink_gone) && { _pipewire_sink_fail "$gone" "ended"; return 1; }
        info=no listed=no chosen=no default=
        if _pipewire_sink_client timeout 2 pactl info >/dev/null 2>&1; then
            info=yes
            out=$(_pipewire_sink_client timeout 2 pactl list short sinks 2>/dev/null) || true
            [[ $'\n'$out =~ $'\n'[0-9]+[[:space:]]null[[:space:]] ]] && listed=yes
            out=$(_pipewire_sink_metadata default default.audio.sink) || true
            [[ $out =~ \"name\":\ *\"null\" ]] && chosen=yes
            default=$(_pipewire_sink_client timeout 2 pactl get-default-sink 2>/dev/null) ||
                true
            [ "$listed$chosen" = yesyes ] && [ "$default" = null ] && return 0
        fi
        [ "$(_pipewire_sink_now)" -lt "$deadline" ] || break
        sleep 0.1
    done
    if [ "$info" = no ]; then
        _pipewire_sink_fail pipewire-pulse "does not answer at $dir/pulse/native"
    elif [ "$listed" = no ]; then
        _pipewire_sink_fail pipewire "has no sink named null"
    elif [ "$chosen" = no ]; then
        _pipewire_sink_fail wireplumber "did not make null the default sink"
    else
        _pipewire_sink_fail pipewire-pulse "names '$default' the default sink, not null"
    fi
    return 1
}

stop_pipewire_sink() {
    local i pid step
    # The clients first, the graph last; each waited for in turn.
    for ((i = ${#PIPEWIRE_SINK_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${PIPEWIRE_SINK_PIDS[$i]}
        kill "$pid" 2>/dev/null || continue
        for ((step = 0; step < 50; step++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "warning: ${PIPEWIRE_SINK_NAMES[$i]} did not end within 5 s; killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    PIPEWIRE_SINK_PIDS=()
    PIPEWIRE_SINK_NAMES=()
}

# Prints the value of KEY in the metadata NAME (settings, default) as it is now.
_pipewire_sink_metadata() {
    _pipewire_sink_client timeout 5 pw-metadata -n "$1" 0 "$2" 2>/dev/null |
        sed -n "s/^update: id:0 key:'$2' value:'\\(.*\\)' type:.*/\\1/p"
}

# Prints the quantum, in frames, the graph runs at, once it runs at N (or, when it does not
# within 10 s, what it ran at last, returning 1). The graph only runs while a stream does, so
# this records the sink's monitor (into nothing) meanwhile, and reads the cycles off the
# profiler: its log has a line a cycle, whose fourth column is the cycle's length in
# microseconds, the quantum over the rate. A driver that was idle starts again at the quantum
# it had before and changes it a few cycles later, so it waits until the last few cycles agree.
_pipewire_sink_graph_quantum() {
    local n=$1 dir=$PIPEWIRE_SINK_DIR/profiler rate step rec prof lines quanta=
    rate=$(_pipewire_sink_metadata settings clock.force-rate) || true
    [ "${rate:-0}" != 0 ] || rate=$(_pipewire_sink_metadata settings clock.rate) || true
    mkdir -p "$dir"
    rm -f "$dir/profiler.log"
    _pipewire_sink_env
    "${PIPEWIRE_SINK_ENV[@]}" pw-record --target null /dev/null >"$dir/record.log" 2>&1 &
    rec=$!
    # It writes its plotting scripts into its working folder.
    (cd "$dir" && exec "${PIPEWIRE_SINK_ENV[@]}" pw-profiler -o profiler.log) \
        >"$dir/profiler.out" 2>&1 &
    prof=$!
    # The log is written in blocks, the last line of it maybe not whole yet; so only whole
    # lines count. (Under load the two clients can take seconds to connect and be linked.)
    for ((step = 0; step < 100; step++)); do
        lines=$({ wc -l <"$dir/profiler.log"; } 2>/dev/null) || lines=0
        if [ "$lines" -ge 3 ]; then
            quanta=$(head -n "$lines" "$dir/profiler.log" | tail -n 3 |
                awk -F'\t' -v rate="${rate:-48000}" '{ printf "%d\n", $4 * rate / 1e6 + 0.5 }' |
                sort -u) || true
            [ "$quanta" = "$n" ] && break
        fi
        sleep 0.1
    done
    kill "$prof" "$rec" 2>/dev/null || true
    wait "$prof" "$rec" 2>/dev/null || true
    if [ "$quanta" != "$n" ]; then
        echo "error: the PipeWire graph does not run at the $n frames forced: of the" \
            "${lines:-0} cycles the profiler saw, the last lasted (us, at ${rate:-?} Hz):" \
            "$(head -n "${lines:-0}" "$dir/profiler.log" 2>/dev/null | tail -n 3 | cut -f4 |
                tr '\n' ' ')" >&2
        tail -n 5 "$dir/profiler.out" "$dir/record.log" 2>&1 | sed 's/^/  /' >&2
        return 1
    fi
    echo "$quanta"
}

force_pipewire_quantum() {
    local n=${1:?force_pipewire_quantum needs a number of frames, or 0} got
    if ! [[ $n =~ ^[0-9]+$ ]]; then
        echo "error: force_pipewire_quantum: '$n' is not a number of frames" >&2
        return 1
    fi
    n=$((10#$n))
    if [ ${#PIPEWIRE_SINK_PIDS[@]} -eq 0 ]; then
        echo "error: force_pipewire_quantum: no PipeWire null sink runs from this shell" >&2
        return 1
    fi
    if ! _pipewire_sink_client timeout 5 pw-metadata -n settings 0 clock.force-quantum "$n" \
        >/dev/null 2>&1; then
        echo "error: could not set PipeWire's clock.force-quantum (pw-metadata failed)" >&2
        return 1
    fi
    got=$(_pipewire_sink_metadata settings clock.force-quantum) || true
    if [ "$got" != "$n" ]; then
        echo "error: PipeWire's clock.force-quantum reads '$got' after setting it to $n" >&2
        return 1
    fi
    [ "$n" -eq 0 ] && return 0
    _pipewire_sink_graph_quantum "$n" >/dev/null
}

sink_tests_on_pipewire() {
    local preset=${1:?sink_tests_on_pipewire needs a preset} dir quantum status=0
    dir=$(mktemp -d /tmp/plektaro-pipewire.XXXXXX)
    chmod 700 "$dir"
    start_pipewire_sink "$dir" || { rm -rf "$dir"; return 1; }
    for quantum in 0 1024; do
        if ! force_pipewire_quantum "$quantum"; then
            status=1
            continue
        fi
        echo "== $preset: the sink tests on PipeWire, $([ "$quantum" = 0 ] &&
            echo "its usual cycle" || echo "$quantum frames a cycle")"
        XDG_RUNTIME_DIR=$dir PULSE_SERVER=unix:$dir/pulse/native \
            ctest --preset "$preset" -L sink || status=1
    done
    stop_pipewire_sink
    rm -rf "$dir"
    return $status
}
