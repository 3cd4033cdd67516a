#!/usr/bin/env bash
# The run command: installs what is missing, builds the optimised program, makes the scale
# pictures and string sounds, and starts the program in the folder that holds them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
content=build/release/content
build/release/tools/content/plektaro-content "$content"
cd "$content"
# The sponsor panels' web engine refuses to run as root inside its sandbox; only then is it off.
if [ "$(id -u)" -eq 0 ]; then
    echo "note: running as root, so the sponsor panels' web engine runs without its sandbox"
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec ../app/plektaro
