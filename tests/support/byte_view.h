#pragma once

// The bytes of a QByteArray as the file-format helpers in core/formats take them.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <span>

namespace plektaro::test {

inline std::span<std::uint8_t> bytesOf(QByteArray& bytes) {
    return {reinterpret_cast<std::uint8_t*>(bytes.data()), std::size_t(bytes.size())};
}

inline std::span<const std::uint8_t> bytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

} // namespace plektaro::test
