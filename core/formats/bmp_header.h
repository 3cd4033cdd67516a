#pragma once

#include <plektaro/core/formats/file_faults.h>
#include <plektaro/core/formats/reason_table.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plektaro {

// What the program agrees to decode as a picture: a Windows bitmap ("BMP") file that is
// complete, well formed and no larger than these bounds. Checking the bytes against them first
// keeps a damaged, hostile or mislabelled file away from the image decoder, which would
// otherwise make up the missing rows of a short file or allocate whatever a header claims.

inline constexpr std::int64_t MaxBmpSide = 4096;                      // pixels, each way
inline constexpr std::uint64_t MaxBmpFileBytes = 64ull * 1024 * 1024; // 64 MiB

inline constexpr std::uint64_t BmpFileHeaderBytes = 14; // "BM", file size, reserved, offset

// The pixel encodings a bitmap's info header can name (its compression field).
enum class BmpCompression : std::uint32_t {
    Rgb = 0,      // uncompressed rows, bottom-up unless the height is negative
    Rle8 = 1,     // run-length encoded, 8 bits per pixel
    Rle4 = 2,     // run-length encoded, 4 bits per pixel
    BitFields = 3 // uncompressed 16 or 32 bits per pixel with channel masks
};

// Why a file is not accepted; None when it is.
enum class BmpProblem {
    None,
    Empty,         // no bytes at all
    FileTooLarge,  // more than MaxBmpFileBytes
    NotBmp,        // no "BM" signature: another kind of file
    Truncated,     // ends inside a header, the colour table or the pixel data
    HeaderVersion, // an info header of a size no known BMP version has
    NoPixels,      // width or height zero, or a negative width
    TooLarge,      // wider or taller than MaxBmpSide
    Planes,        // a plane count other than 1
    BitDepth,      // bits per pixel other than 1, 4, 8, 16, 24 or 32
    Compression,   // an unknown encoding, or one that does not fit the depth or row order
    ColourCount,   // a colour table larger than the depth can address
    PixelOffset,   // pixel data said to start inside the headers or colour table
    ColourMasks,   // channel masks that are empty or share bits
};

struct BmpProblemRow {
    BmpProblem problem;
    // In words for the user; a name in braces stands for a number: {width}, {height} and {bits}
    // from the header, {header bytes} (its info header's size), {max side} (MaxBmpSide) and
    // {max MiB} (MaxBmpFileBytes in MiB).
    std::string_view reason;
};

// A fault of the file itself (Empty, FileTooLarge) reads as the file readers word it.
// clang-format off
inline constexpr std::array<BmpProblemRow, 14> BmpProblems{{
    {BmpProblem::None,          ""},
    {BmpProblem::Empty,         reasonOf(FileFault::Empty)},
    {BmpProblem::FileTooLarge,  reasonOf(FileFault::TooLarge)},
    {BmpProblem::NotBmp,        "it is not a BMP picture"},
    {BmpProblem::Truncated,     "the file is cut short"},
    {BmpProblem::HeaderVersion, "unknown BMP header ({header bytes} bytes)"},
    {BmpProblem::NoPixels,      "the picture has no pixels ({width} × {height})"},
    {BmpProblem::TooLarge,      "the picture is {width} × {height} pixels, more than {max side} × {max side}"},
    {BmpProblem::Planes,        "damaged BMP header (plane count)"},
    {BmpProblem::BitDepth,      "unsupported colour depth ({bits} bits)"},
    {BmpProblem::Compression,   "unsupported BMP compression"},
    {BmpProblem::ColourCount,   "damaged colour table"},
    {BmpProblem::PixelOffset,   "damaged BMP header (pixel data offset)"},
    {BmpProblem::ColourMasks,   "damaged BMP header (colour masks)"},
}};
// clang-format on

static_assert(oneRowPerProblem(BmpProblems, BmpProblem::ColourMasks));

// What the headers say, as far as they were read.
struct BmpHeader {
    std::uint32_t infoHeaderBytes = 0; // 12 (the oldest version), 40, 52, 56, 108 or 124
    std::int64_t width = 0;            // pixels
    std::int64_t height = 0;           // pixels, positive whichever way the rows are stored
    bool topDown = false;              // rows stored top row first (negative height in the file)
    std::uint16_t bitsPerPixel = 0;
    BmpCompression compression = BmpCompression::Rgb;
    std::uint32_t colourCount = 0; // entries in the colour table
    std::uint32_t pixelOffset = 0; // bytes from the start of the file to the pixel data
};

struct BmpCheck {
    BmpProblem problem = BmpProblem::None;
    BmpHeader header;
    bool ok() const { return problem == BmpProblem::None; }
};

// Checks `file`, the whole content of a file, before it is decoded: the file header and the
// info header are well formed and name a supported encoding, the picture is at most
// MaxBmpSide pixels each way, and the file holds every byte the headers promise: the colour
// table, and the full pixel rows of an uncompressed picture. Run-length data is followed to its
// end-of-picture mark (or the end of its last row), so a cut run is found too. The header's own
// file size field is not trusted either way: it is often left as zero.
BmpCheck checkBmpHeader(std::span<const std::uint8_t> file);

// The reason for a problem in words for the user, such as "the file is cut short": its row of
// BmpProblems with the numbers filled in. Empty for None.
std::string describe(const BmpCheck& check);

} // namespace plektaro
