# Sourced by the project's commands: installs the Debian packages they need when missing.
#   need_packages PKG...   installs those of PKG... that are not installed yet, before anything
#                          is built: as root with apt-get, otherwise through one sudo (which may
#                          ask for a password once, there and then). Without root or sudo it
#                          names the packages to install and ends the script with status 1.

need_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    # One shell runs the update and the install, so that sudo is asked once; env carries
    # DEBIAN_FRONTEND past sudo, which drops the caller's environment.
    local install=(env DEBIAN_FRONTEND=noninteractive sh -c
        'apt-get update -qq && apt-get install -y -qq --no-install-recommends "$@"' apt-get)
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "error: missing Debian packages; as root run: apt-get install ${missing[*]}" >&2
            exit 1
        fi
        install=(sudo "${install[@]}")
    fi
    echo "Installing missing packages: ${missing[*]}"
    "${install[@]}" "${missing[@]}"
}

# What building the program needs. The sponsor panels make the engine's shared GL context
# through a private QtGui header (qt6-base-private-dev); the tuner's pitch detector takes its
# FFTs from kissfft (libkissfft-dev).
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
    qt6-base-private-dev libpulse-dev libkissfft-dev qt6-webengine-dev qt6-webchannel-dev
    libgl-dev fonts-liberation fonts-dejavu-core)
# What the test command needs on top, every tool a test or the command itself starts: the
# test libraries, the display and sound sink and their clients (x11-utils: xprop, xwininfo;
# pulseaudio-utils: pactl, parec), xdotool to drive the program, procps (ps, pgrep) to follow
# its processes, python3 for the scripted tests, appstream and desktop-file-utils to check its
# desktop metadata, and clang for the fuzzers. The click-to-sink benchmark presses with XTEST
# (libxtst-dev) and compares with a Qt Multimedia stream (qt6-multimedia-dev). The sound tests
# keep the machine busy beside the program with stress-ng, and run on PulseAudio and then on a
# private PipeWire (pipewire, its PulseAudio service, wireplumber, and pipewire-bin's pw-metadata
# and pw-profiler to set and check its cycle). The screen reader test drives the program over
# the accessibility bus (at-spi2-core) on a session bus of its own (dbus) with pyatspi.
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb xauth x11-utils pulseaudio
    pulseaudio-utils xdotool procps python3 appstream desktop-file-utils clang-14
    libclang-rt-14-dev libxtst-dev qt6-multimedia-dev stress-ng pipewire pipewire-pulse
    pipewire-bin wireplumber dbus at-spi2-core python3-pyatspi)
# What making the Debian package needs on top of building (scripts/package.sh): dpkg-shlibdeps
# and file, with which cpack works out the package's dependencies.
PACKAGE_PACKAGES=(dpkg-dev file)
