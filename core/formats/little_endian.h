#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace plektaro {

// Little-endian integers in bytes, lowest byte first, as BMP and WAV files store them.

// The unsigned integer of `width` bytes (1 to 4) at byte offset `at`; the caller has made sure
// they lie inside `bytes`.
constexpr std::uint32_t readLittleEndian(std::span<const std::uint8_t> bytes, std::size_t at,
                                         int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | bytes[at + std::size_t(i)];
    return value;
}

constexpr std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(readLittleEndian(bytes, at, 2));
}

constexpr std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return readLittleEndian(bytes, at, 4);
}

constexpr std::int32_t readI32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int32_t>(readU32(bytes, at));
}

// Appends the `width` low bytes of `value` (1 to 4) to `bytes`.
inline void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void appendU16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    appendLittleEndian(bytes, value, 2);
}

inline void appendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    appendLittleEndian(bytes, value, 4);
}

// Appends the letters of a chunk id or signature, such as "RIFF" or "BM".
inline void appendTag(std::vector<std::uint8_t>& bytes, std::string_view letters) {
    // One at a time: g++ 12 at -O3 takes the range insert of a four-letter literal for an
    // overflow (-Wstringop-overflow) and stops the optimised build of the tests.
    for (const char letter : letters)
        bytes.push_back(std::uint8_t(letter));
}

// Overwrites the four bytes at offset `at`, which the caller has made sure lie inside `bytes`.
constexpr void storeU32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace plektaro
