#include "core/scale_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plektaro {
namespace {

struct PictureCase {
    std::string_view scale;
    std::string_view tonic;
    std::string_view file;
};

// Hand-written answers: each kind of prefix, natural and sharp tonics, and the short prefixes
// that must stay apart.
// clang-format off
constexpr PictureCase KnownPictures[] = {
    {"Aeolian/Minor",    "C",  "MinorC.bmp"       },
    {"Aeolian/Minor",    "C#", "MinorCSharp.bmp"  },
    {"Ionian/Major",     "G#", "MajorGSharp.bmp"  },
    {"Phrygian",         "F#", "FrigianFSharp.bmp"},
    {"Phrygian",         "C",  "FrigianC.bmp"     },
    {"Myxolydian",       "B",  "MyxoB.bmp"        },
    {"Myxolydian",       "D",  "MyxoD.bmp"        },
    {"Blues(Minor)",     "D#", "BlueDSharp.bmp"   },
    {"Blues(Minor)",     "E",  "BlueE.bmp"        },
    {"Arpeggio Minor",   "A",  "AMA.bmp"          },
    {"Arpeggio Minor",   "A#", "AMASharp.bmp"     },
    {"Arpeggio Major",   "A",  "AA.bmp"           },
    {"Arpeggio Major",   "A#", "AASharp.bmp"      },
    {"Major Pentatonic", "G",  "PG.bmp"           },
    {"Minor Pentatonic", "G#", "MPGSharp.bmp"     },
    {"Spanish",          "B",  "SB.bmp"           },
    {"Arpeggio Minor",   "C",  "AMC.bmp"          },
    {"Arpeggio Major",   "C",  "AC.bmp"           },
    {"Minor Pentatonic", "C",  "MPC.bmp"          },
    {"Major Pentatonic", "C",  "PC.bmp"           },
    {"Dorian",           "F",  "DorianF.bmp"      },
    {"Lydian",           "A#", "LydianASharp.bmp" },
};
// clang-format on

TEST(PictureFileFor, GivesTheKnownFileForEachKindOfPair) {
    for (const PictureCase& c : KnownPictures) {
        SCOPED_TRACE(std::string(c.scale) + " / " + std::string(c.tonic));
        const auto file = PictureFileFor(c.scale, c.tonic);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(*file, c.file);
    }
}

struct MissCase {
    const char* why;
    std::string_view scale;
    std::string_view tonic;
};

// A name followed by a NUL: a comparison that stops at NUL would call these hits.
constexpr std::string_view TonicWithNul{"C\0", 2};
constexpr std::string_view ScaleWithNul{"Dorian\0", 7};

// Each text is otherwise a hit, so a miss can only come from the text under test.
// clang-format off
const MissCase Misses[] = {
    {"scale prompt",                     ScalePrompt,      "C"         },
    {"tonic prompt",                     "Dorian",         TonicPrompt },
    {"both prompts",                     ScalePrompt,      TonicPrompt },
    {"lower-case tonic",                 "Dorian",         "c"         },
    {"lower-case sharp tonic",           "Dorian",         "c#"        },
    {"lower-case scale",                 "dorian",         "C"         },
    {"upper-case scale",                 "DORIAN",         "C"         },
    {"scale with lower-case word",       "Arpeggio minor", "C"         },
    {"leading space in tonic",           "Dorian",         " C"        },
    {"trailing space in tonic",          "Dorian",         "C "        },
    {"leading space in scale",           " Dorian",        "C"         },
    {"trailing space in scale",          "Dorian ",        "C"         },
    {"flat tonic",                       "Dorian",         "Bb"        },
    {"flat tonic Db",                    "Dorian",         "Db"        },
    {"double sharp",                     "Dorian",         "C##"       },
    {"sharp without letter",             "Dorian",         "#"         },
    {"sharp of a sharpless letter",      "Dorian",         "E#"        },
    {"letter outside the scale",         "Dorian",         "H"         },
    {"texts swapped between the tables", "C",              "Dorian"    },
    {"tonic in both places",             "C",              "C"         },
    {"scale in both places",             "Dorian",         "Dorian"    },
    {"file prefix instead of a name",    "Frigian",        "C"         },
    {"short prefix instead of a name",   "MP",             "C"         },
    {"start of a name",                  "Aeolian",        "C"         },
    {"one half of a double name",        "Minor",          "C"         },
    {"start of a name with a space",     "Arpeggio",       "C"         },
    {"name with text after it",          "Spanish Minor",  "C"         },
    {"empty scale",                      "",               "C"         },
    {"empty tonic",                      "Dorian",         ""          },
    {"both empty",                       "",               ""          },
    {"trailing NUL in tonic",            "Dorian",         TonicWithNul},
    {"trailing NUL in scale",            ScaleWithNul,     "C"         },
};
// clang-format on

TEST(PictureFileFor, GivesNoneUnlessEachTextIsExactlyANameOfItsOwnTable) {
    for (const MissCase& c : Misses) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PictureFileFor(c.scale, c.tonic), std::nullopt);
    }
}

TEST(PictureFileFor, AnswersEveryTablePairWithTheNameBuiltFromItsRows) {
    for (std::size_t s = 0; s < ScaleCount; ++s) {
        for (std::size_t t = 0; t < TonicCount; ++t) {
            SCOPED_TRACE(std::string(Scales[s].name) + " / " + std::string(Tonics[t]));
            EXPECT_EQ(scaleIndex(Scales[s].name), s);
            EXPECT_EQ(tonicIndex(Tonics[t]), t);
            EXPECT_EQ(PictureFileFor(Scales[s].name, Tonics[t]), pictureFileName(s, t));
        }
    }
}

// A bare ASCII name that any file system accepts: letters, then ".bmp".
bool isPlainLettersThenExtension(std::string_view name) {
    if (!name.ends_with(".bmp") || name.size() == 4)
        return false;
    name.remove_suffix(4);
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

TEST(PictureFileName, GivesOneDistinctPlainNamePerPair) {
    std::set<std::string> seen;
    for (std::size_t s = 0; s < ScaleCount; ++s) {
        for (std::size_t t = 0; t < TonicCount; ++t) {
            const std::string name = pictureFileName(s, t);
            SCOPED_TRACE(name);
            EXPECT_TRUE(isPlainLettersThenExtension(name)) << "no spaces, slashes or other marks";
            EXPECT_TRUE(name.starts_with(Scales[s].prefix));
            EXPECT_EQ(name.find("Sharp") != std::string::npos, Tonics[t].ends_with('#'));
            EXPECT_FALSE(name.starts_with("Phrygian"));
            seen.insert(name);
        }
    }
    EXPECT_EQ(seen.size(), ScaleCount * TonicCount);
    EXPECT_TRUE(seen.contains("MinorC.bmp")) << "first pair";
    EXPECT_TRUE(seen.contains("SB.bmp")) << "last pair";
}

TEST(PictureFileName, RejectsIndicesOutsideTheTables) {
    EXPECT_THROW(pictureFileName(ScaleCount, 0), std::out_of_range);
    EXPECT_THROW(pictureFileName(0, TonicCount), std::out_of_range);
}

} // namespace
} // namespace plektaro
