/*
 * Builds small bitmap files in memory, hands them to checkBmpHeader and compares the verdict and
 * the reported header fields with what was put in. Bmp turns a handful of fields into file bytes;
 * a test changes some of them, calls bytes() and passes the result to check(). Good files must
 * come back with no problem and an empty describe() text, damaged ones with one named problem and
 * some text. Later tests cover the size cap, every cut of four good files, and the wording of the
 * reasons. The tests share only constant data, so their order does not matter.
 */
#include <plektaro/core/formats/bmp_header.h>

#include <plektaro/core/formats/little_endian.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace plektaro {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A bitmap file put together field by field, so that each case can bend one field. By default
// a valid 4 x 3 picture, 24 bits per pixel, with a 40-byte info header.
struct Bmp {
    // Selects the layout that bytes() writes: 12 takes the short form with 16-bit sizes and 3-byte
    // colour entries, while other values, even unsupported ones such as 41, take the long form
    // padded to that length.
    std::uint32_t infoBytes = 40;
    std::int32_t width = 4;
    std::int32_t height = 3;
    std::uint16_t planes = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    // Lets the table in the file differ from what coloursUsed claims. With coloursUsed at
    // 0xFFFFFFFF it has to be set, because bytes() would otherwise append about 4 GiB of table.
    std::optional<std::uint32_t> tableEntries = {}; // written; default: what the depth needs
    // Changes the offset stored in the header. A value beyond the colour table also adds a
    // zero-filled gap; a smaller one moves no data, so the header then points into earlier bytes.
    std::optional<std::uint32_t> pixelOffset = {};  // default: right after the colour table
    // An empty vector differs from no value: it writes no pixel bytes at all, which keeps files
    // with enormous claimed sizes small.
    std::optional<Bytes> pixels = {};               // default: full rows of zeros
    std::array<std::uint8_t, 2> signature{'B', 'M'};

    // Writes the parts in file order: 14-byte file header, info header, masks, colour table, gap,
    // pixels. Values are not validated, since the damaged cases need bad ones to reach the file.
    // The defaults give 14 + 40 + 36 = 90 bytes.
    Bytes bytes() const {
        Bytes out;
        const bool oldest = infoBytes == 12;
        const std::uint32_t entryBytes = oldest ? 3 : 4;
        // A depth of 8 bits or less needs a table: 1u << 8 gives 256 entries unless coloursUsed
        // names another count, say 5. Deeper pictures get a table only when coloursUsed asks for
        // one.
        const std::uint32_t entries = tableEntries.value_or(
            bits <= 8 ? (coloursUsed ? coloursUsed : 1u << bits) : coloursUsed);
        // Only the 40-byte header needs 12 extra bytes for the masks; the 108- and 124-byte
        // headers have room for them inside.
        const std::uint32_t masks = (compression == 3 && infoBytes == 40) ? 12 : 0;
        const std::uint32_t offset =
            pixelOffset.value_or(14 + infoBytes + masks + entries * entryBytes);

        out.insert(out.end(), signature.begin(), signature.end());
        appendU32(out, 0); // file size: left as zero, as many writers do
        appendU32(out, 0); // reserved
        appendU32(out, offset);
        appendU32(out, infoBytes);
        // The 12-byte form ends after the depth, so compression and coloursUsed have no field in
        // it.
        if (oldest) {
            appendU16(out, static_cast<std::uint16_t>(width));
            appendU16(out, static_cast<std::uint16_t>(height));
            appendU16(out, planes);
            appendU16(out, bits);
        } else {
            appendU32(out, static_cast<std::uint32_t>(width));
            appendU32(out, static_cast<std::uint32_t>(height));
            appendU16(out, planes);
            appendU16(out, bits);
            appendU32(out, compression);
            // 34 bytes are written at this point, so twelve zeros follow and coloursUsed lands at
            // offset 46, where the long header keeps it.
            while (out.size() < 14 + 32)
                out.push_back(0); // image size, resolution
            appendU32(out, coloursUsed);
            while (out.size() < 14 + infoBytes)
                out.push_back(0); // important colours, masks, colour space
        }
        if (compression == 3) { // red, green and blue masks right after the first 40 bytes
            const std::array<std::uint32_t, 3> rgb =
                bits == 16 ? std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F}
                           : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
            // Grows the file by 12 bytes for a 40-byte header. The max keeps the resize from
            // cutting a longer header, already 138 bytes into the file at infoBytes = 124, back to
            // 54.
            out.resize(std::max<std::size_t>(out.size(), 14 + 40 + masks));
            for (std::size_t m = 0; m < rgb.size(); ++m)
                storeU32(out, 14 + 40 + 4 * m, rgb[m]);
        }
        for (std::uint32_t i = 0; i < entries * entryBytes; ++i)
            out.push_back(static_cast<std::uint8_t>(i));
        // Only a pixelOffset past the end of the table adds bytes here; 200 with the default
        // header adds 146.
        while (out.size() < offset)
            out.push_back(0);
        if (pixels) {
            out.insert(out.end(), pixels->begin(), pixels->end());
        } else {
            // A negative width would turn into a huge unsigned number, so it counts as no columns
            // and gets no default pixel data.
            const std::uint64_t columns = width < 0 ? 0 : std::uint64_t(width);
            // Negating in unsigned 64-bit arithmetic gives the row count without overflow: -3
            // becomes 3, and INT32_MIN becomes 2147483648, which a 32-bit int cannot hold.
            const std::uint64_t rows =
                height < 0 ? 0 - std::uint64_t(height) : std::uint64_t(height);
            // Rows are rounded up to whole groups of 32 bits. Four pixels at 24 bits are 96 bits,
            // so 12 bytes; nine pixels at 1 bit still take 4 bytes.
            out.resize(out.size() + (columns * bits + 31) / 32 * 4 * rows);
        }
        return out;
    }
};

BmpCheck check(const Bytes& bytes) {
    return checkBmpHeader(bytes);
}

// Run-length data of a 4 x 2 picture: a run, end of line, a run, end of picture.
const Bytes Rle8Picture{4, 7, 0, 0, 4, 9, 0, 1};
// Four pixels given one by one (absolute mode), padded to a pair, then end of picture.
const Bytes Rle4Picture{0, 4, 0x12, 0x34, 0, 0, 4, 0x56, 0, 1};

TEST(BmpHeader, AcceptsEachSupportedKindAndReportsWhatItsHeaderSays) {
    struct Case {
        std::string_view name;
        Bmp bmp;
        // The height expected back is the number of rows, without the sign that bmp may carry,
        // because topDown holds the direction.
        std::int64_t width, height;
        bool topDown;
        std::uint32_t colourCount;
    };
    // clang-format off
    const std::array cases{
        Case{"24-bit bottom-up",     Bmp{},                                               4, 3, false, 0  },
        Case{"24-bit top-down",      Bmp{.height = -3},                                   4, 3, true,  0  },
        Case{"1-bit",                Bmp{.width = 9, .bits = 1},                          9, 3, false, 2  },
        Case{"4-bit",                Bmp{.bits = 4},                                      4, 3, false, 16 },
        Case{"8-bit, full table",    Bmp{.bits = 8},                                      4, 3, false, 256},
        Case{"8-bit, short table",   Bmp{.bits = 8, .coloursUsed = 5},                    4, 3, false, 5  },
        Case{"16-bit bit fields",    Bmp{.bits = 16, .compression = 3},                   4, 3, false, 0  },
        Case{"32-bit, 124 header",   Bmp{.infoBytes = 124, .bits = 32, .compression = 3}, 4, 3, false, 0  },
        Case{"32-bit, 108 header",   Bmp{.infoBytes = 108, .bits = 32},                   4, 3, false, 0  },
        Case{"12-byte header",       Bmp{.infoBytes = 12, .bits = 8},                     4, 3, false, 256},
        Case{"largest allowed",      Bmp{.width = 4096, .height = -2},                    4096, 2, true, 0},
        Case{"gap before pixels",    Bmp{.pixelOffset = 200},                             4, 3, false, 0  },
        Case{"RLE8",                 Bmp{.height = 2, .bits = 8, .compression = 1, .pixels = Rle8Picture},
                                                                                          4, 2, false, 256},
        Case{"RLE4",                 Bmp{.height = 2, .bits = 4, .compression = 2, .pixels = Rle4Picture},
                                                                                          4, 2, false, 16 },
        Case{"RLE8 rows end, no end mark",
                                     Bmp{.height = 2, .bits = 8, .compression = 1,
                                         .pixels = Bytes{4, 7, 0, 0, 4, 9, 0, 0}},        4, 2, false, 256},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BmpCheck result = check(c.bmp.bytes());
        // Ends the test at the first refusal, since the fields compared below matter only for an
        // accepted header.
        ASSERT_EQ(result.problem, BmpProblem::None) << describe(result);
        EXPECT_EQ(result.header.width, c.width);
        EXPECT_EQ(result.header.height, c.height);
        EXPECT_EQ(result.header.topDown, c.topDown);
        EXPECT_EQ(result.header.colourCount, c.colourCount);
        EXPECT_EQ(result.header.bitsPerPixel, c.bmp.bits);
        EXPECT_TRUE(describe(result).empty());
    }
}

// Where a file has more than one fault, the expected problem also fixes which check wins: 100000 x
// 100000 with no pixel bytes is TooLarge, not Truncated, and a lone 'B' is NotBmp while 'BM' is
// Truncated.
TEST(BmpHeader, RefusesEachKindOfDamage) {
    struct Case {
        std::string_view name;
        Bytes bytes;
        BmpProblem problem;
    };
    // Builds the whole file and keeps its first bytes, leaving the header's claims untouched. The
    // 90-byte default cut to 14 + 40 + 36 - 1 = 89 lacks one byte of the last row; the 8-bit file
    // cut at 154 holds 25 of its 256 colour entries.
    const auto cut = [](Bmp bmp, std::size_t keep) {
        Bytes bytes = bmp.bytes();
        bytes.resize(keep);
        return bytes;
    };
    const Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Overwrites the three masks at offsets 54, 58 and 62 of a good 16-bit file. Compression 3
    // with the 40-byte header is needed so that masks stand there. In the sharing case red 0xF800
    // and green 0x0FE0 both contain bit 0x0800.
    const auto masks = [](std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
        Bytes bytes = Bmp{.bits = 16, .compression = 3}.bytes();
        const std::array<std::uint32_t, 3> rgb{red, green, blue};
        for (std::size_t m = 0; m < rgb.size(); ++m)
            storeU32(bytes, 14 + 40 + 4 * m, rgb[m]);
        return bytes;
    };
    // clang-format off
    const std::array cases{
        Case{"empty",                      {},                                                        BmpProblem::Empty        },
        Case{"a PNG",                      png,                                                       BmpProblem::NotBmp       },
        Case{"lower-case signature",       Bmp{.signature = {'b', 'm'}}.bytes(),                      BmpProblem::NotBmp       },
        Case{"one byte",                   {'B'},                                                     BmpProblem::NotBmp       },
        Case{"signature only",             {'B', 'M'},                                                BmpProblem::Truncated    },
        Case{"cut in the info header",     cut(Bmp{}, 30),                                            BmpProblem::Truncated    },
        Case{"unknown header size",        Bmp{.infoBytes = 41}.bytes(),                              BmpProblem::HeaderVersion},
        Case{"header size 64",             Bmp{.infoBytes = 64}.bytes(),                              BmpProblem::HeaderVersion},
        Case{"zero width",                 Bmp{.width = 0}.bytes(),                                   BmpProblem::NoPixels     },
        Case{"negative width",             Bmp{.width = -4}.bytes(),                                  BmpProblem::NoPixels     },
        Case{"zero height",                Bmp{.height = 0}.bytes(),                                  BmpProblem::NoPixels     },
        Case{"one pixel too wide",         Bmp{.width = 4097, .height = 1}.bytes(),                   BmpProblem::TooLarge     },
        Case{"too tall, top-down",         Bmp{.width = 1, .height = -4097}.bytes(),                  BmpProblem::TooLarge     },
        Case{"100000 x 100000, no pixels", Bmp{.width = 100000, .height = 100000, .pixels = Bytes{}}.bytes(),
                                                                                                      BmpProblem::TooLarge     },
        Case{"most negative height",       Bmp{.height = INT32_MIN, .pixels = Bytes{}}.bytes(),       BmpProblem::TooLarge     },
        Case{"two planes",                 Bmp{.planes = 2}.bytes(),                                  BmpProblem::Planes       },
        Case{"7 bits per pixel",           Bmp{.bits = 7}.bytes(),                                    BmpProblem::BitDepth     },
        Case{"0 bits per pixel",           Bmp{.bits = 0, .pixels = Bytes{1}}.bytes(),                BmpProblem::BitDepth     },
        Case{"16 bits, 12-byte header",    Bmp{.infoBytes = 12, .bits = 16}.bytes(),                  BmpProblem::BitDepth     },
        Case{"empty blue mask",            masks(0xF800, 0x07E0, 0),                                  BmpProblem::ColourMasks  },
        Case{"masks sharing bits",         masks(0xF800, 0x0FE0, 0x001F),                             BmpProblem::ColourMasks  },
        Case{"JPEG inside",                Bmp{.compression = 4}.bytes(),                             BmpProblem::Compression  },
        Case{"huge compression code",      Bmp{.compression = 0x80000001}.bytes(),                    BmpProblem::Compression  },
        Case{"RLE8 at 24 bits",            Bmp{.compression = 1}.bytes(),                             BmpProblem::Compression  },
        Case{"RLE4 at 8 bits",             Bmp{.bits = 8, .compression = 2}.bytes(),                  BmpProblem::Compression  },
        Case{"bit fields at 24 bits",      Bmp{.compression = 3}.bytes(),                             BmpProblem::Compression  },
        Case{"RLE8 top-down",              Bmp{.height = -2, .bits = 8, .compression = 1, .pixels = Rle8Picture}.bytes(),
                                                                                                      BmpProblem::Compression  },
        Case{"257 colours at 8 bits",      Bmp{.bits = 8, .coloursUsed = 257}.bytes(),                BmpProblem::ColourCount  },
        Case{"3 colours at 1 bit",         Bmp{.bits = 1, .coloursUsed = 3}.bytes(),                  BmpProblem::ColourCount  },
        Case{"huge table at 24 bits",      Bmp{.coloursUsed = 0xFFFFFFFF, .tableEntries = 0}.bytes(), BmpProblem::ColourCount  },
        Case{"cut in the colour table",    cut(Bmp{.bits = 8}, 14 + 40 + 100),                        BmpProblem::Truncated    },
        Case{"pixels inside the header",   Bmp{.pixelOffset = 20}.bytes(),                            BmpProblem::PixelOffset  },
        Case{"pixels inside the table",    Bmp{.bits = 8, .pixelOffset = 14 + 40 + 1000}.bytes(),     BmpProblem::PixelOffset  },
        Case{"pixels past the end",        Bmp{.pixelOffset = 4000, .pixels = Bytes{}}.bytes(),       BmpProblem::Truncated    },
        Case{"last row one byte short",    cut(Bmp{}, 14 + 40 + 36 - 1),                              BmpProblem::Truncated    },
        Case{"header claims 1000 x 1000",  Bmp{.width = 1000, .height = 1000, .pixels = Bytes(36)}.bytes(),
                                                                                                      BmpProblem::Truncated    },
        Case{"RLE8 cut inside a pair",     Bmp{.height = 2, .bits = 8, .compression = 1, .pixels = Bytes{4, 7, 0}}.bytes(),
                                                                                                      BmpProblem::Truncated    },
        Case{"RLE8 stops after one row",   Bmp{.height = 2, .bits = 8, .compression = 1, .pixels = Bytes{4, 7, 0, 0}}.bytes(),
                                                                                                      BmpProblem::Truncated    },
        Case{"RLE8 cut in a literal run",  Bmp{.height = 2, .bits = 8, .compression = 1, .pixels = Bytes{0, 5, 1, 2, 3}}.bytes(),
                                                                                                      BmpProblem::Truncated    },
        Case{"RLE4 cut after a delta",     Bmp{.height = 2, .bits = 4, .compression = 2, .pixels = Bytes{0, 2, 1}}.bytes(),
                                                                                                      BmpProblem::Truncated    },
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BmpCheck result = check(c.bytes);
        // Not fatal, so one wrong verdict does not hide the cases after it.
        EXPECT_EQ(result.problem, c.problem) << describe(result);
        EXPECT_FALSE(describe(result).empty());
    }
}

TEST(BmpHeader, RefusesAFileOverTheSizeCapWhateverItHolds) {
    Bytes bytes = Bmp{}.bytes();
    // The added zeros leave the header and pixels as they were, so length alone causes the
    // refusal. A file of exactly the cap must still pass.
    bytes.resize(MaxBmpFileBytes + 1);
    EXPECT_EQ(check(bytes).problem, BmpProblem::FileTooLarge);
    bytes.resize(MaxBmpFileBytes);
    EXPECT_EQ(check(bytes).problem, BmpProblem::None) << "trailing bytes are allowed";
}

// Every file cut short anywhere is refused, whatever byte it ends on.
TEST(BmpHeader, EveryShortenedCopyOfAGoodFileIsRefused) {
    // Two plain and two run-length files, each ending on the last byte of its pixel data. None may
    // carry trailing bytes, since those are allowed and a copy that lost only them would pass.
    const std::array files{
        Bmp{.width = 5,             .height = 3}
        .bytes(),
        Bmp{           .width = 3, .bits = 8,                 .coloursUsed = 4}
        .bytes(),
        Bmp{ .height = 2, .bits = 8,            .compression = 1, .pixels = Rle8Picture}
        .bytes(),
        Bmp{            .height = 2, .bits = 4,            .compression = 2, .pixels = Rle4Picture}
        .bytes(),
    };
    for (const Bytes& file : files) {
        // If the whole file were refused, the refusals below would prove nothing.
        ASSERT_TRUE(check(file).ok());
        for (std::size_t keep = 0; keep < file.size(); ++keep) {
            SCOPED_TRACE(keep);
            const Bytes shorter(file.begin(), file.begin() + std::ptrdiff_t(keep));
            // The kind of problem depends on the cut, Empty at 0, NotBmp at 1 and Truncated at 2,
            // so only the refusal is asserted.
            EXPECT_FALSE(check(shorter).ok());
        }
    }
}

TEST(BmpHeader, TheReasonForAnOversizedPictureNamesItsSizeAndTheLimit) {
    // The pixels have to be empty here: the default would build 100000 rows of 300000 bytes, about
    // 30 GB.
    const BmpCheck result =
        check(Bmp{.width = 100000, .height = 100000, .pixels = Bytes{}}.bytes());
    EXPECT_EQ(describe(result), "the picture is 100000 × 100000 pixels, more than 4096 × 4096");
}

// The numbers in a reason come from the header, or are the limits; no name in braces is left.
TEST(BmpHeader, EveryReasonHasItsNumbersFilledIn) {
    const BmpHeader header{.infoHeaderBytes = 64, .width = 7, .height = -2, .bitsPerPixel = 2};
    struct Known {
        BmpProblem problem;
        std::string_view text;
    };
    // clang-format off
    const std::array known{
        Known{BmpProblem::FileTooLarge,  "the file is larger than 64 MiB"},
        Known{BmpProblem::HeaderVersion, "unknown BMP header (64 bytes)"},
        Known{BmpProblem::NoPixels,      "the picture has no pixels (7 × -2)"},
        Known{BmpProblem::BitDepth,      "unsupported colour depth (2 bits)"},
    };
    // clang-format on
    for (const Known& k : known) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(describe({k.problem, header}), k.text);
    }
    // Walks the table of problems itself, so a row added there is covered without a change here.
    for (const BmpProblemRow& row : BmpProblems) {
        SCOPED_TRACE(row.reason);
        const std::string text = describe({row.problem, header});
        EXPECT_EQ(text.find_first_of("{}"), std::string::npos);
        // Works both ways: None must have no text, and the other problems must have some.
        EXPECT_EQ(text.empty(), row.problem == BmpProblem::None);
    }
}

} // namespace
} // namespace plektaro
