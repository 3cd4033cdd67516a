# Sourced by the test command: a private X display and a null sound sink for the tests that
# need a real window, the browser engine or sound. Both end when the sourcing shell exits.

start_test_services() {
    export XDG_RUNTIME_DIR
    XDG_RUNTIME_DIR=$(mktemp -d /tmp/plektaro-run.XXXXXX)
    chmod 700 "$XDG_RUNTIME_DIR"
    local n
    for n in $(seq 90 160); do [ -e "/tmp/.X$n-lock" ] || break; done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    TEST_XVFB_PID=$!
    export DISPLAY=":$n"
    # The web engine refuses to run as root inside its sandbox; only then is it turned off.
    if [ "$(id -u)" -eq 0 ]; then
        echo "note: running as root, so the tests run the web engine without its sandbox"
        export QTWEBENGINE_DISABLE_SANDBOX=1
    fi
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=null" >"$XDG_RUNTIME_DIR/pulse.log" 2>&1 &
    TEST_PULSE_PID=$!
    trap stop_test_services EXIT
    local _
    for _ in $(seq 50); do
        [ -S "/tmp/.X11-unix/X$n" ] && pactl info >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "warning: the test display or sound sink did not come up" >&2
}

stop_test_services() {
    kill "${TEST_PULSE_PID:-}" "${TEST_XVFB_PID:-}" 2>/dev/null
    wait "${TEST_PULSE_PID:-}" "${TEST_XVFB_PID:-}" 2>/dev/null
    rm -rf "${XDG_RUNTIME_DIR:?}"
}
