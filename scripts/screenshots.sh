#!/usr/bin/env bash
# Takes the README's screenshots, docs/screenshots/{main-menu,chord-chart,scale-viewer,tuner}.png:
# the Release program, started in its generated content folder under a private Xvfb, walked
# through every screen with xdotool (a chord picked, Dorian in E viewed), each window grabbed
# once its sponsor pages have painted, cropped to the window.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/test-services.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target plektaro plektaro-content screen_grab \
    plektaro_pages >/dev/null
content=build/bench/content
build/bench/tools/content/plektaro-content "$content" >/dev/null
start_test_services
mkdir -p docs/screenshots
python3 tests/install/program_driver.py screenshots build/bench/app/plektaro "$content" \
    build/bench/tests/install/screen_grab docs/screenshots
ls -l docs/screenshots/*.png
