/*
 * Decides from a file's raw bytes whether a bitmap is complete and well formed, and words the
 * verdict for the user. The checks run in a fixed order because each makes the next reads or sums
 * valid: file size before any field, info header size before its fields, depth before the colour
 * table, table end before the pixel data. The first failure ends the check and is returned with
 * the header fields read so far, from which the wording takes its numbers. Nothing is kept between
 * calls.
 */
#include <plektaro/core/formats/bmp_header.h>

#include <plektaro/core/formats/little_endian.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace plektaro {

namespace {

constexpr std::array<std::uint8_t, 2> Signature{'B', 'M'};
constexpr std::uint64_t PixelOffsetAt = 10; // in the file header
constexpr std::uint32_t CoreHeaderBytes = 12;
constexpr std::uint32_t InfoHeaderBytes = 40;
constexpr std::array<std::uint32_t, 6> KnownInfoHeaderBytes{
    CoreHeaderBytes, InfoHeaderBytes, 52, 56, 108, 124};
constexpr std::array<std::uint16_t, 6> KnownDepths{1, 4, 8, 16, 24, 32};
constexpr std::array<std::uint16_t, 4> CoreDepths{1, 4, 8, 24}; // with a 12-byte header
constexpr std::uint64_t BitFieldMasksBytes = 12; // after a 40-byte header: red, green, blue
constexpr std::uint32_t MaxColourTable = 256;
constexpr std::uint32_t MaxPaletteDepth = 8; // deeper pictures need no colour table

// `T` is deduced from both arguments, so `value` must have exactly the table's element type.
template <typename T, std::size_t N> bool contains(const std::array<T, N>& set, T value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

bool compressionFits(BmpCompression compression, std::uint16_t depth, bool topDown) {
    switch (compression) {
    case BmpCompression::Rgb:
        return true;
    case BmpCompression::Rle8:
        return depth == 8 && !topDown;
    case BmpCompression::Rle4:
        return depth == 4 && !topDown;
    case BmpCompression::BitFields:
        return depth == 16 || depth == 32;
    }
    // Reached only by a value that is no enumerator; checkBmpHeader turns those away before it
    // calls.
    return false;
}

// Run-length codes come in byte pairs: a count and a colour, or 0 and an escape.
constexpr std::uint8_t Escape = 0;
constexpr std::uint8_t EndOfLine = 0;
constexpr std::uint8_t EndOfPicture = 1;
constexpr std::uint8_t Delta = 2; // followed by a pair: columns right, rows up

// Whether the run-length data reaches its end-of-picture mark, or the end of its last row,
// before the file ends. Runs that overshoot a row are the decoder's to clip, not an error.
bool runsComplete(std::span<const std::uint8_t> data, std::int64_t height, bool fourBit) {
    std::uint64_t at = 0;
    std::int64_t row = 0;
    // Every pass moves `at` forward by at least two bytes, so the loop ends even when no row is
    // ever completed.
    while (row < height) {
        if (at + 2 > data.size())
            return false;
        const std::uint8_t count = data[at];
        const std::uint8_t code = data[at + 1];
        at += 2;
        // A run leaves `row` alone however long it is; only the end-of-line and delta escapes move
        // it.
        if (count != Escape)
            continue; // a run of `count` pixels in one colour
        if (code == EndOfPicture)
            return true;
        if (code == EndOfLine) {
            ++row;
        } else if (code == Delta) {
            if (at + 2 > data.size())
                return false;
            // The column byte is skipped because columns are not tracked. A jump past the top also
            // counts as complete: with height 10, going up 5 from row 8 gives 13 and ends the
            // loop.
            row += data[at + 1];
            at += 2;
        } else {
            // `code` pixels given one by one, padded to a whole number of byte pairs.
            const std::uint64_t bytes = fourBit ? (code + 1u) / 2 : code;
            // Five 4-bit pixels take (5 + 1) / 2 = 3 bytes, padded to 4; three 8-bit pixels take 3
            // bytes, also padded to 4.
            at += bytes + bytes % 2;
            if (at > data.size())
                return false;
        }
    }
    return true;
}

} // namespace

BmpCheck checkBmpHeader(std::span<const std::uint8_t> file) {
    BmpCheck check;
    BmpHeader& h = check.header;
    // Returns a copy of `check`, so the fields already stored in `h` travel with the problem.
    const auto fail = [&check](BmpProblem problem) {
        check.problem = problem;
        return check;
    };
    const std::uint64_t size = file.size();

    if (size == 0)
        return fail(BmpProblem::Empty);
    if (size > MaxBmpFileBytes)
        return fail(BmpProblem::FileTooLarge);
    // The length test must come first: std::equal would read past the end of a one-byte file.
    if (size < Signature.size() || !std::equal(Signature.begin(), Signature.end(), file.begin()))
        return fail(BmpProblem::NotBmp);
    // 18 bytes cover both reads below: the pixel offset at 10 to 13 and the info header's size at
    // 14 to 17.
    if (size < BmpFileHeaderBytes + 4)
        return fail(BmpProblem::Truncated);
    h.pixelOffset = readU32(file, PixelOffsetAt);
    h.infoHeaderBytes = readU32(file, BmpFileHeaderBytes);
    if (!contains(KnownInfoHeaderBytes, h.infoHeaderBytes))
        return fail(BmpProblem::HeaderVersion);
    const std::uint64_t info = BmpFileHeaderBytes;
    std::uint64_t tableAt = info + h.infoHeaderBytes;
    // From here each fixed field can be read without a further bounds test; the last one ends 36
    // bytes into a header of at least 40.
    if (tableAt > size)
        return fail(BmpProblem::Truncated);

    std::uint16_t planes = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t entryBytes = 4;               // blue, green, red, unused
    if (h.infoHeaderBytes == CoreHeaderBytes) { // no compression, no colour count
        // These sizes are unsigned here, so this header can't express a top-down picture.
        h.width = readU16(file, info + 4);
        h.height = readU16(file, info + 6);
        planes = readU16(file, info + 8);
        h.bitsPerPixel = readU16(file, info + 10);
        entryBytes = 3; // blue, green, red
    } else {
        h.width = readI32(file, info + 4);
        // Widened to 64 bits before the sign is flipped, since the lowest 32-bit value has no
        // positive 32-bit counterpart.
        const std::int64_t storedHeight = readI32(file, info + 8);
        h.topDown = storedHeight < 0;
        h.height = h.topDown ? -storedHeight : storedHeight;
        planes = readU16(file, info + 12);
        h.bitsPerPixel = readU16(file, info + 14);
        // May hold a value outside the enumerators until the range test on `code` below.
        h.compression = static_cast<BmpCompression>(readU32(file, info + 16));
        coloursUsed = readU32(file, info + 32);
    }

    if (h.width <= 0 || h.height <= 0)
        return fail(BmpProblem::NoPixels);
    if (h.width > MaxBmpSide || h.height > MaxBmpSide)
        return fail(BmpProblem::TooLarge);
    if (planes != 1)
        return fail(BmpProblem::Planes);
    const bool oldest = h.infoHeaderBytes == CoreHeaderBytes;
    if (oldest ? !contains(CoreDepths, h.bitsPerPixel) : !contains(KnownDepths, h.bitsPerPixel))
        return fail(BmpProblem::BitDepth);
    const auto code = static_cast<std::uint32_t>(h.compression);
    if (code > static_cast<std::uint32_t>(BmpCompression::BitFields) ||
        !compressionFits(h.compression, h.bitsPerPixel, h.topDown))
        return fail(BmpProblem::Compression);

    if (h.bitsPerPixel <= MaxPaletteDepth) {
        // At most 8 bits here, so the shift gives 2 to 256. A stored count of 0 means the full
        // table: at 4 bits, 0 becomes 16, while 17 is refused.
        const std::uint32_t addressable = 1u << h.bitsPerPixel;
        if (coloursUsed > addressable)
            return fail(BmpProblem::ColourCount);
        h.colourCount = coloursUsed == 0 ? addressable : coloursUsed;
    } else {
        // A table is optional at these depths, but its entries still take up room before the
        // pixels and must be counted.
        if (coloursUsed > MaxColourTable)
            return fail(BmpProblem::ColourCount);
        h.colourCount = coloursUsed;
    }
    if (h.compression == BmpCompression::BitFields) {
        // The red, green and blue masks follow a 40-byte header and sit inside longer ones.
        const std::uint64_t masksAt = info + InfoHeaderBytes;
        if (masksAt + BitFieldMasksBytes > size)
            return fail(BmpProblem::Truncated);
        const std::uint32_t red = readU32(file, masksAt), green = readU32(file, masksAt + 4),
                            blue = readU32(file, masksAt + 8);
        if (red == 0 || green == 0 || blue == 0 || (red & green) || (red & blue) || (green & blue))
            return fail(BmpProblem::ColourMasks);
        // With a 40-byte header the masks push the table from byte 54 to 66; longer headers
        // already include them in their size.
        if (h.infoHeaderBytes == InfoHeaderBytes)
            tableAt += BitFieldMasksBytes;
    }
    // A full 8-bit table ends at 54 + 256 * 4 = 1078 after a 40-byte header, and at 26 + 256 * 3 =
    // 794 after a 12-byte one.
    const std::uint64_t tableEnd = tableAt + std::uint64_t{h.colourCount} * entryBytes;
    if (tableEnd > size)
        return fail(BmpProblem::Truncated);
    // A gap between table and pixels is accepted; only an overlap is refused.
    if (h.pixelOffset < tableEnd)
        return fail(BmpProblem::PixelOffset);
    // Keeps the offset within the file, which subspan requires.
    if (h.pixelOffset >= size)
        return fail(BmpProblem::Truncated);

    const auto pixels = file.subspan(h.pixelOffset);
    if (h.compression == BmpCompression::Rle8 || h.compression == BmpCompression::Rle4) {
        if (!runsComplete(pixels, h.height, h.compression == BmpCompression::Rle4))
            return fail(BmpProblem::Truncated);
    } else {
        // Each row is padded to a multiple of four bytes.
        const std::uint64_t rowBytes =
            (static_cast<std::uint64_t>(h.width) * h.bitsPerPixel + 31) / 32 * 4;
        // Five pixels of 24 bits are 120 bits: (120 + 31) / 32 * 4 = 16 bytes a row. The side
        // limit keeps the product far below overflow, and extra bytes after the last row are
        // allowed.
        if (rowBytes * static_cast<std::uint64_t>(h.height) > pixels.size())
            return fail(BmpProblem::Truncated);
    }
    return check;
}

// Indexing by the enum's value relies on the table's order, which the static_assert beside
// BmpProblems enforces. A width of 5000 and height of 300 reads "the picture is 5000 × 300 pixels,
// more than 4096 × 4096".
std::string describe(const BmpCheck& check) {
    const BmpHeader& h = check.header;
    // clang-format off
    const std::array<std::pair<std::string_view, std::int64_t>, 6> numbers{{
        {"width",        h.width},
        {"height",       h.height},
        {"bits",         h.bitsPerPixel},
        {"header bytes", h.infoHeaderBytes},
        {"max side",     MaxBmpSide},
        {"max MiB",      std::int64_t(MaxBmpFileBytes / (1024 * 1024))},
    }};
    // clang-format on
    return fillIn(BmpProblems[static_cast<std::size_t>(check.problem)].reason,
                  [&numbers](std::string_view name) {
                      const auto number =
                          std::find_if(numbers.begin(), numbers.end(),
                                       [name](const auto& n) { return n.first == name; });
                      return number != numbers.end() ? std::optional(std::to_string(number->second))
                                                     : std::nullopt;
                  });
}

} // namespace plektaro
