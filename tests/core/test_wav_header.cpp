/*
 * Builds WAV files in memory, valid and damaged, and checks what checkWavHeader reports for them.
 * A Fmt becomes the body of a format chunk, riff joins the chunks into a file with matching sizes,
 * and check passes the result on. Sizes and fields are right unless a test overrides them, so a
 * case can differ from a valid file in just the field it is about. The later tests go beyond
 * single faults: short prefixes, every possible truncation, and random damage.
 */
#include <plektaro/core/formats/wav_header.h>

#include <plektaro/core/formats/little_endian.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace plektaro {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The defaults describe valid 16-bit mono PCM, so a test names only the fields it changes. The two
// derived fields are signed and wider than in the file, to leave room for -1 as "work it out".
struct Fmt {
    std::uint16_t code = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    int blockAlign = -1; // -1: channels * bits / 8
    long byteRate = -1;  // -1: rate * block align
};

Bytes fmtBody(const Fmt& f) {
    // Two channels of 16 bits give 4. The division drops fractions: 12 bits mono gives 1, and 4
    // bits gives 0.
    const auto align = std::uint16_t(f.blockAlign >= 0 ? f.blockAlign : f.channels * f.bits / 8);
    Bytes b;
    appendU16(b, f.code);
    appendU16(b, f.channels);
    appendU32(b, f.rate);
    // Follows the block align actually written, even a wrong one: with .blockAlign = 4 the rate
    // becomes 44100 * 4 = 176400, so the two fields still agree with each other and only the align
    // contradicts the format.
    appendU32(b, std::uint32_t(f.byteRate >= 0 ? f.byteRate : long(f.rate) * align));
    appendU16(b, align);
    appendU16(b, f.bits);
    return b;
}

// The claimed size goes into the chunk header in place of the body's length, while the body is
// written as it is; this is how a test makes a header lie.
struct Chunk {
    std::string id;
    Bytes body;
    long claimedSize = -1; // -1: the body's real size
};

Chunk fmt(const Fmt& f = {}) {
    return {"fmt ", fmtBody(f)};
}
// The extensible form of a 16-bit mono format chunk, its subformat code, valid bits and
// extension size as given; `guidByte` replaces the GUID's fixed tail's last byte.
Chunk extensible(std::uint16_t subformat, std::uint16_t validBits = 16, std::uint16_t cbSize = 22,
                 std::uint8_t guidByte = 0x71) {
    Bytes b = fmtBody({.code = 0xFFFE});
    // The extension adds 24 bytes to the plain 16: this size field, the valid bits, the channel
    // mask, the subformat code and the 14 bytes of the GUID's tail. The size field does not count
    // itself, hence its default of 22.
    appendU16(b, cbSize);
    appendU16(b, validBits);
    appendU32(b, 4);
    appendU16(b, subformat);
    for (std::uint8_t byte :
         {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B})
        b.push_back(byte);
    // Kept apart from the fixed bytes so that a test can spoil the GUID while the subformat code
    // still says PCM.
    b.push_back(guidByte);
    return {"fmt ", b};
}

Chunk data(std::size_t bytes, long claimedSize = -1) {
    return {"data", Bytes(bytes, 0x80), claimedSize};
}
// A chunk the sound does not need, as editors add them.
Chunk infoChunk(std::size_t bytes) {
    return {"LIST", Bytes(bytes, 'i')};
}

// A RIFF file of the given chunks, each padded to an even size; the RIFF size is right unless
// given.
Bytes riff(const std::vector<Chunk>& chunks, long riffSize = -1, std::string_view form = "WAVE") {
    Bytes b;
    appendTag(b, "RIFF");
    // Holds the place of the RIFF size, which is known only after the chunks are written and is
    // stored at offset 4 below.
    appendU32(b, 0);
    appendTag(b, form);
    for (const Chunk& c : chunks) {
        appendTag(b, c.id);
        appendU32(b, std::uint32_t(c.claimedSize >= 0 ? c.claimedSize : long(c.body.size())));
        b.insert(b.end(), c.body.begin(), c.body.end());
        // Goes by the real body, not the claimed size. The pad byte counts towards the RIFF size
        // but not towards the chunk's own.
        if (c.body.size() % 2)
            b.push_back(0);
    }
    // The size leaves out the tag and the size field itself. With fmt() and data(882) the file has
    // 12 + 24 + 8 + 882 = 926 bytes, and the field says 918.
    const auto size = std::uint32_t(riffSize >= 0 ? riffSize : long(b.size()) - 8);
    storeU32(b, 4, size);
    return b;
}

// Gives the whole file as the prefix, so a header that breaks off is judged as a fault of the file
// and not as a prefix that was too small.
WavCheck check(const Bytes& file) {
    return checkWavHeader(file, file.size());
}

Bytes text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

TEST(WavHeader, AcceptsAPlainMonoFileAndFindsItsSamples) {
    const WavCheck c = check(riff({fmt(), data(882)}));
    ASSERT_TRUE(c.ok()) << reasonOf(c.problem);
    EXPECT_EQ(c.format.channels, 1);
    EXPECT_EQ(c.format.sampleRate, 44100u);
    EXPECT_EQ(c.format.bitsPerSample, 16);
    // 12 bytes of RIFF header, 8 + 16 of the format chunk and 8 of the data chunk's header.
    EXPECT_EQ(c.format.dataOffset, 44u);
    EXPECT_EQ(c.format.dataBytes, 882u);
}

TEST(WavHeader, SkipsOtherChunksIncludingThePadByteOfAnOddOne) {
    // clang-format off
    const WavCheck c = check(riff({
        infoChunk(8),
        fmt({.channels = 2, .rate = 22050, .bits = 8}),
        {"junk", Bytes(5, 0xFF)},
        data(100),
    }));
    // clang-format on
    ASSERT_TRUE(c.ok()) << reasonOf(c.problem);
    // Stereo and 8 bits differ from the defaults of Fmt, so these values must have been read from
    // the chunk behind the LIST.
    EXPECT_EQ(c.format.channels, 2);
    EXPECT_EQ(c.format.bitsPerSample, 8);
    // 12 (RIFF) + 8 + 8 (LIST) + 8 + 16 (fmt) + 8 + 5 + 1 pad (junk) + 8 (data header)
    EXPECT_EQ(c.format.dataOffset, 74u);
}

// The type depends on the format code as well as the width: 32 bits are Signed32 with code 1 and
// Float32 with code 3. In the extensible form the width of the container decides, so 12 valid bits
// in 16 are still Signed16.
TEST(WavHeader, NamesTheSampleTypeOfEveryFormItPlays) {
    struct Accepted {
        Chunk format;
        WavSampleType type;
    };
    // clang-format off
    const Accepted cases[] = {
        {fmt({.bits = 8}),                                     WavSampleType::Unsigned8},
        {fmt({.channels = 2, .bits = 16}),                     WavSampleType::Signed16},
        {fmt({.bits = 24}),                                    WavSampleType::Signed24},
        {fmt({.channels = 2, .rate = 96000, .bits = 32}),      WavSampleType::Signed32},
        {fmt({.code = 3, .rate = 8000, .bits = 32}),           WavSampleType::Float32},
        {extensible(1),                                        WavSampleType::Signed16},
        {extensible(1, 12),                                    WavSampleType::Signed16},
        // A 17-byte format chunk: the pad byte after it must be skipped to find the data.
        {{"fmt ", [] { Bytes b = fmtBody({}); b.push_back(0); return b; }()}, WavSampleType::Signed16},
    };
    // clang-format on
    for (const Accepted& a : cases) {
        // The index of the case in the array.
        SCOPED_TRACE(&a - cases);
        // 48 bytes are whole frames in every listed format, whose frames take 1, 2, 3, 4 or 8
        // bytes. The size is also even, so no pad byte follows and the samples end exactly where
        // the file does.
        const Bytes file = riff({a.format, data(48)});
        const WavCheck c = check(file);
        ASSERT_TRUE(c.ok()) << reasonOf(c.problem);
        EXPECT_EQ(c.format.sampleType, a.type);
        EXPECT_EQ(c.format.dataOffset + c.format.dataBytes, file.size());
    }
}

TEST(WavHeader, AcceptsBytesAfterTheRiffData) {
    // The RIFF size still covers only the original bytes. A file may be longer than it says; a
    // shorter one is refused as RiffSizeBeyondFile.
    Bytes file = riff({fmt(), data(40)});
    file.resize(file.size() + 33, 0xAA);
    EXPECT_TRUE(check(file).ok());
}

// The name also becomes the suffix of the test's name, so it must be unique and made of letters
// and digits.
struct BadCase {
    const char* name;
    Bytes file;
    WavProblem expected;
};

// GoogleTest finds this through the argument's namespace, so it has to stand beside BadCase;
// failures then show the name instead of a dump of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadHeader : public ::testing::TestWithParam<BadCase> {};

// Several cases also pin the order of the checks. In DataClaims4GB the RIFF size given is the true
// one, 12 + 24 + 8 + 100 - 8 = 136, so the check gets past it and reports the data size. In
// RiffEndsBeforeData the file is complete, but a RIFF size of 60 ends at byte 68 while the samples
// run to 144. LessThanOneFrame has 2 bytes where a stereo frame needs 4.
TEST_P(BadHeader, IsRejectedForItsReason) {
    const WavCheck c = check(GetParam().file);
    EXPECT_EQ(c.problem, GetParam().expected)
        << "got: " << reasonOf(c.problem) << "; expected: " << reasonOf(GetParam().expected);
}

// Cuts the end off and leaves the sizes in the header alone. A file of 144 bytes cut to 100 still
// claims 136 + 8, which gives RiffSizeBeyondFile.
Bytes truncated(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(WavHeader, BadHeader, ::testing::Values(
    BadCase{"Empty",               {},                                                          WavProblem::TooShort},
    BadCase{"ElevenBytes",         truncated(riff({fmt(), data(10)}), 11),                      WavProblem::TooShort},
    BadCase{"Text",                text("This is a text file, not a sound.\n"),                 WavProblem::NotRiff},
    BadCase{"RiffButNotWave",      riff({fmt(), data(10)}, -1, "AVI "),                         WavProblem::NotWave},
    BadCase{"TruncatedHeader",     truncated(riff({fmt(), data(100)}), 30),                     WavProblem::RiffSizeBeyondFile},
    BadCase{"TruncatedSamples",    truncated(riff({fmt(), data(100)}), 100),                    WavProblem::RiffSizeBeyondFile},
    BadCase{"RiffClaims4GB",       riff({fmt(), data(100)}, 0xFFFFFFFF),                        WavProblem::RiffSizeBeyondFile},
    BadCase{"DataClaims4GB",       riff({fmt(), data(100, 0xFFFFFFF0)}, 136),                   WavProblem::DataBeyondFile},
    BadCase{"ChunkClaims4GB",      riff({{"LIST", Bytes(8), 0xFFFFFFFF}, fmt(), data(10)}, 62), WavProblem::ChunkBeyondRiff},
    BadCase{"RiffEndsBeforeData",  riff({fmt(), data(100)}, 60),                                WavProblem::DataBeyondFile},
    BadCase{"FormatChunkTooShort", riff({{"fmt ", Bytes(14)}, data(10)}),                       WavProblem::FormatChunkTooShort},
    BadCase{"Float16Samples",      riff({fmt({.code = 3, .bits = 16}), data(10)}),              WavProblem::BitsPerSample},
    BadCase{"Float64Samples",      riff({fmt({.code = 3, .bits = 64}), data(16)}),              WavProblem::BitsPerSample},
    BadCase{"Adpcm",               riff({fmt({.code = 2, .bits = 4}), data(10)}),               WavProblem::NotPcm},
    BadCase{"ExtensibleTooShort",  riff({fmt({.code = 0xFFFE}), data(10)}),                     WavProblem::ExtensionTooShort},
    BadCase{"ExtensibleNoCbSize",  riff({extensible(1, 16, 0), data(10)}),                      WavProblem::ExtensionTooShort},
    BadCase{"ExtensibleAdpcm",     riff({extensible(2), data(10)}),                             WavProblem::NotPcm},
    BadCase{"ExtensibleOddGuid",   riff({extensible(1, 16, 22, 0x42), data(10)}),               WavProblem::NotPcm},
    BadCase{"ValidBitsOverWidth",  riff({extensible(1, 17), data(10)}),                         WavProblem::NotPcm},
    BadCase{"NoChannels",          riff({fmt({.channels = 0}), data(10)}),                      WavProblem::ChannelCount},
    BadCase{"ThreeChannels",       riff({fmt({.channels = 3}), data(12)}),                      WavProblem::ChannelCount},
    BadCase{"RateZero",            riff({fmt({.rate = 0}), data(10)}),                          WavProblem::SampleRate},
    BadCase{"RateAMegahertz",      riff({fmt({.rate = 1'000'000}), data(10)}),                  WavProblem::SampleRate},
    BadCase{"TwelveBits",          riff({fmt({.bits = 12}), data(12)}),                         WavProblem::BitsPerSample},
    BadCase{"WrongBlockAlign",     riff({fmt({.blockAlign = 4}), data(12)}),                    WavProblem::BlockAlign},
    BadCase{"WrongByteRate",       riff({fmt({.byteRate = 44100}), data(12)}),                  WavProblem::ByteRate},
    BadCase{"DataBeforeFormat",    riff({data(10), fmt()}),                                     WavProblem::DataBeforeFormat},
    BadCase{"NoFormatChunk",       riff({infoChunk(8)}),                                        WavProblem::NoFormatChunk},
    BadCase{"NoDataChunk",         riff({fmt()}),                                               WavProblem::NoDataChunk},
    BadCase{"EmptyData",           riff({fmt(), data(0)}),                                      WavProblem::EmptyData},
    BadCase{"LessThanOneFrame",    riff({fmt({.channels = 2}), data(2)}),                       WavProblem::EmptyData}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(WavHeader, AskingForMoreThanTheGivenPrefixIsHeaderTooLong) {
    // The LIST chunk fills bytes 12 to 4019, the format chunk starts at 4020 and the samples at
    // 4052. The prefixes thus end within the RIFF header, the LIST body and the format chunk.
    const Bytes file = riff({infoChunk(4000), fmt(), data(100)});
    const std::span<const std::uint8_t> all(file);
    EXPECT_TRUE(checkWavHeader(all, file.size()).ok());
    for (std::size_t prefix : {std::size_t(11), std::size_t(40), std::size_t(4030)}) {
        SCOPED_TRACE(prefix);
        // The full file size is passed along, so 11 bytes are HeaderTooLong here, while a file
        // that is itself 11 bytes long is TooShort.
        EXPECT_EQ(checkWavHeader(all.first(prefix), file.size()).problem,
                  WavProblem::HeaderTooLong);
    }
}

TEST(WavHeader, EveryTruncationOfAValidFileIsRejected) {
    // 78 bytes with a RIFF size of 70. The data has an even length, so there is no pad byte at the
    // end and even the shortest cut takes away a sample byte.
    const Bytes file = riff({infoChunk(6), fmt(), data(20)});
    ASSERT_TRUE(check(file).ok());
    for (std::size_t size = 0; size < file.size(); ++size) {
        SCOPED_TRACE(size);
        // Only the rejection is checked, since the reason changes with the size: below 12 bytes
        // not even the RIFF header is complete.
        EXPECT_FALSE(check(truncated(file, size)).ok());
    }
}

// Damaged headers never read outside the given bytes (the sanitizer build watches this), and
// whatever they are accepted as describes samples inside the file.
TEST(WavHeader, RandomDamageGivesAnAnswerWithinTheFile) {
    const Bytes original = riff({infoChunk(6), fmt({.channels = 2}), data(64)});
    // The fixed seed repeats the same damage on each run with the same standard library, so a
    // failing trial number can be looked into again.
    std::mt19937 random(20240607);
    std::uniform_int_distribution<std::size_t> position(0, original.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int trial = 0; trial < 20000; ++trial) {
        // Starts from the intact file each time, so damage does not add up over the trials.
        Bytes file = original;
        // Overwrites one to four bytes. Positions may coincide and a new value may equal the old
        // one, so some files stay valid.
        for (int hits = 1 + trial % 4; hits > 0; --hits)
            file[position(random)] = std::uint8_t(value(random));
        // Cuts off up to six bytes as well. The cycles of 4 and 7 share no factor, so every number
        // of hits meets every cut within 28 trials.
        file.resize(file.size() - std::size_t(trial % 7));
        const WavCheck c = check(file);
        // A rejection is a good answer too; only an accepted header has to describe samples, at
        // least one byte of them and none beyond the shortened file.
        if (c.ok()) {
            SCOPED_TRACE(trial);
            EXPECT_LE(c.format.dataOffset + c.format.dataBytes, file.size());
            EXPECT_GE(c.format.dataBytes, 1u);
        }
    }
}

} // namespace
} // namespace plektaro
