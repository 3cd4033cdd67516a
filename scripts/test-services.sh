# Sourced by the test command and the measuring scripts: a private X display and a null sound
# sink for what needs a real window, the browser engine or sound. Both end when the sourcing
# shell exits.
#   start_test_services   starts both and waits until each answers; when one does not come up
#                         it says which and returns 1 (under `set -e` the script ends there)
#   test_services_alive   returns 1, saying which, when one of them has gone since

start_test_services() {
    export XDG_RUNTIME_DIR
    XDG_RUNTIME_DIR=$(mktemp -d /tmp/plektaro-run.XXXXXX)
    chmod 700 "$XDG_RUNTIME_DIR"
    trap stop_test_services EXIT
    # No session bus here. Without an address the D-Bus library starts one by forking dbus-launch
    # from the program, and a fork of a process with many threads (the web engine's) can leave the
    # child stuck before it runs anything (under the sanitizers: in malloc, on a lock another
    # thread held), the program waiting on its pipe for ever (a panel test hung so at its first
    # accessible name). An address that leads nowhere fails at once instead. The screen reader
    # test brings a bus of its own (dbus-run-session sets the address for it).
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/no-bus"
    # Sound clients (pactl, the tests) talk to this sink only, never start a server of their own.
    export PULSE_CLIENTCONFIG=$XDG_RUNTIME_DIR/pulse-client.conf
    echo "autospawn = no" >"$PULSE_CLIENTCONFIG"
    # Xvfb picks a free display itself and writes its number once it accepts clients. (A lock
    # file in /tmp is not enough to tell a free one: in a chroot the host's displays have none.)
    local ready=$XDG_RUNTIME_DIR/display _
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$ready" >"$XDG_RUNTIME_DIR/xvfb.log" 2>&1 &
    TEST_XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$ready" ] && break
        kill -0 "$TEST_XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    if ! [ -s "$ready" ]; then
        echo "error: the test display (Xvfb) did not come up; its log:" >&2
        sed 's/^/  /' "$XDG_RUNTIME_DIR/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$(tr -d '\n' <"$ready")"
    # The web engine refuses to run as root inside its sandbox; only then is it turned off.
    if [ "$(id -u)" -eq 0 ]; then
        echo "note: running as root, so the tests run the web engine without its sandbox"
        export QTWEBENGINE_DISABLE_SANDBOX=1
    fi
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=null" >"$XDG_RUNTIME_DIR/pulse.log" 2>&1 &
    TEST_PULSE_PID=$!
    for _ in $(seq 100); do
        pactl list short sinks 2>/dev/null | grep -q '^[0-9]*[[:space:]]null[[:space:]]' &&
            return 0
        kill -0 "$TEST_PULSE_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "error: the null sound sink (pulseaudio) did not come up; its log:" >&2
    sed 's/^/  /' "$XDG_RUNTIME_DIR/pulse.log" >&2
    return 1
}

# Fails, saying which, when the display or the sound sink started above has gone since (a test
# that needs it would then skip or fail for the wrong reason).
test_services_alive() {
    local gone=()
    kill -0 "${TEST_XVFB_PID:-}" 2>/dev/null || gone+=("the test display (Xvfb)")
    { kill -0 "${TEST_PULSE_PID:-}" 2>/dev/null && pactl info >/dev/null 2>&1; } ||
        gone+=("the null sound sink (pulseaudio)")
    [ ${#gone[@]} -eq 0 ] && return 0
    echo "error: ${gone[*]} went away while the tests ran; the logs:" >&2
    tail -n 20 "$XDG_RUNTIME_DIR/xvfb.log" "$XDG_RUNTIME_DIR/pulse.log" | sed 's/^/  /' >&2
    return 1
}

stop_test_services() {
    kill "${TEST_PULSE_PID:-}" "${TEST_XVFB_PID:-}" 2>/dev/null
    wait "${TEST_PULSE_PID:-}" "${TEST_XVFB_PID:-}" 2>/dev/null
    rm -rf "${XDG_RUNTIME_DIR:?}"
}
