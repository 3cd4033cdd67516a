# Sourced by the project's commands: installs the Debian packages they need when missing.
#   need_packages PKG...   installs those of PKG... that are not installed yet.

need_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing missing packages: ${missing[*]}"
    if [ -z "${PLEKTARO_APT_UPDATED:-}" ]; then
        "${sudo[@]}" apt-get update -qq
        export PLEKTARO_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# What building the program needs.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
    libpulse-dev qt6-webengine-dev qt6-webchannel-dev libgl-dev fonts-liberation fonts-dejavu-core)
# What the tests and benchmarks need on top (xdotool drives the installed program; appstream
# and desktop-file-utils check its desktop metadata; the click-to-sink benchmark presses with
# XTEST and compares with a Qt Multimedia stream).
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb xauth pulseaudio pulseaudio-utils python3
    libxtst-dev qt6-multimedia-dev
    xdotool appstream desktop-file-utils)
# The sponsor panels make the engine's shared GL context through a private QtGui header.
BUILD_PACKAGES+=(qt6-base-private-dev)
