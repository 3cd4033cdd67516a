#!/usr/bin/env bash
# Makes the Debian package from the release build: installs what is missing (what building needs,
# and dpkg-dev and file for working out the package's dependencies), builds the release preset
# and runs `cpack -G DEB` in it. Prints the package's path: build/release/plektaro_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
rm -f build/release/plektaro_*.deb
(cd build/release && cpack -G DEB >/dev/null)
ls "$PWD"/build/release/plektaro_*.deb
