#!/usr/bin/env bash
# Fuzzes the picture decoding and the WAV header check and decoder with libFuzzer under ASan/UBSan.
#   fuzz/run.sh [SECONDS]   each target runs SECONDS (default 30); crashes land in build/fuzz/
# For a long run: fuzz/run.sh 600
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
source scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}" clang-14 libclang-rt-14-dev

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEKTARO_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target fuzz_picture fuzz_wav

# Seeds: one good picture and one good sound from the content generator, plus the program's
# own bitmaps.
cmake --build build/fuzz -j "$(nproc)" --target plektaro-content >/dev/null
seeds=build/fuzz/seeds
rm -rf "$seeds" && mkdir -p "$seeds/picture" "$seeds/wav"
build/fuzz/tools/content/plektaro-content "$seeds/content" >/dev/null
cp "$seeds/content/DorianE.bmp" "$seeds/content/AC.bmp" assets/strings/*.bmp "$seeds/picture/"
# The WAV harness reads its first eight bytes as the file size it reports: seed it with the
# real size in front of the real file.
for wav in A.wav dropd.wav; do
    f="$seeds/content/$wav"
    { python3 -c 'import struct, sys; sys.stdout.buffer.write(struct.pack("<Q", int(sys.argv[1])))' \
        "$(stat -c %s "$f")"; cat "$f"; } >"$seeds/wav/$wav"
done

status=0
for target in picture wav; do
    corpus=build/fuzz/corpus-$target
    mkdir -p "$corpus"
    echo "== fuzz_$target for ${seconds}s"
    build/fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="build/fuzz/crash-$target-" \
        "$corpus" "$seeds/$target" 2>&1 | tail -n 15 || status=1
done
exit $status
