// libFuzzer entry for the WAV header check that guards the sound player, and for the decoder
// behind it. The first eight bytes choose the file size the check is told about, so sizes that
// disagree with the bytes are tried too; the decoder gets the rest as a whole file.
#include <plektaro/audio/pcm.h>
#include <plektaro/core/formats/wav_header.h>

#include <cstdint>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t fileSize = size;
    if (size >= sizeof fileSize) {
        std::memcpy(&fileSize, data, sizeof fileSize);
        data += sizeof fileSize;
        size -= sizeof fileSize;
    }
    (void)plektaro::checkWavHeader(std::span<const std::uint8_t>(data, size), fileSize);
    (void)plektaro::checkWavHeader(std::span<const std::uint8_t>(data, size), size);
    (void)plektaro::audio::clipFromWav(std::span<const std::uint8_t>(data, size));
    return 0;
}
