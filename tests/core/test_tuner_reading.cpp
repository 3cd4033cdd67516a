// What the tuner makes of a heard pitch: the note, the cents, the nearest string, and the words.
#include <plektaro/core/tuner_reading.h>

#include <gtest/gtest.h>

#include <cmath>

namespace plektaro {
namespace {

double hzOf(MidiNote note, double cents) {
    return ConcertAHz * std::exp2((note - ConcertAMidiNote + cents / 100.0) / 12.0);
}

TEST(TunerReading, NamesTheNearestNoteItsCentsAndTheNearestStringOfTheTuning) {
    struct Case {
        MidiNote note;
        double cents;
        TuningId tuning;
        const char* name;
        StringIndex string;
    };
    const Case cases[] = {
        {40, 3.5,   TuningId::Standard, "E2",    1}, // the low E
        {40, -49.9, TuningId::Standard, "E2",    1}, // just above the half-way point from D♯2
        {39, 49.0,  TuningId::Standard, "D♯2", 1}, // a low E far flat reads as D♯
        {38, 0.0,   TuningId::DropD,    "D2",    1}, // dropped
        {38, 0.0,   TuningId::Standard, "D2",    1}, // dropped but still string 1 in Standard
        {45, -0.3,  TuningId::Standard, "A2",    2},
        {57, 1.0,   TuningId::DADGAD,   "A3",    5}, // DADGAD's fifth string is A3
        {59, 0.0,   TuningId::DADGAD,   "B3",    5}, // nearer A3 (2) than D4 (3)
        {64, 45.0,  TuningId::Standard, "E4",    6},
        {76, 0.0,   TuningId::Standard, "E5",    6}, // a fretted note above every string
        {43, -20.0, TuningId::Standard, "G2",    2}, // 2.8 semitones above E2, 2.2 below A2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TunerReading r = tunerReadingOf(hzOf(c.note, c.cents), c.tuning);
        EXPECT_EQ(r.note, c.note);
        EXPECT_EQ(noteNameOf(r.note), c.name);
        EXPECT_NEAR(r.cents, c.cents, 1e-9);
        EXPECT_EQ(r.string, c.string);
    }
}

TEST(TunerReading, IsInTuneWithinOneCentEitherWay) {
    EXPECT_TRUE((TunerReading{40, 1.0, 1}.inTune()));
    EXPECT_TRUE((TunerReading{40, -1.0, 1}.inTune()));
    EXPECT_FALSE((TunerReading{40, 1.01, 1}.inTune()));
    EXPECT_FALSE((TunerReading{40, -1.01, 1}.inTune()));
}

TEST(TunerReading, SaysTheCentsToOneDecimalWithTheWordsAgreeingWithTheNumber) {
    struct Case {
        double cents;
        const char* shown;
        const char* spoken;
    };
    const Case cases[] = {
        {-3.5,  "−3.5", "E2, 3.5 cents flat"          },
        {5.0,   "+5.0",   "E2, 5.0 cents sharp"         },
        {0.04,  "0.0",    "E2, in tune"                 }, // rounds to zero: no sign, no "sharp"
        {-0.04, "0.0",    "E2, in tune"                 },
        {0.46,  "+0.5",   "E2, in tune, 0.5 cents sharp"},
        {-1.0,  "−1.0", "E2, in tune, 1.0 cents flat" },
        {-1.04, "−1.0", "E2, 1.0 cents flat"          }, // out of tune though it shows as 1.0
        {49.96, "+50.0",  "E2, 50.0 cents sharp"        },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cents);
        EXPECT_EQ(centsTextOf(c.cents), c.shown);
        EXPECT_EQ(spokenReadingOf({40, c.cents, 1}), c.spoken);
    }
}

} // namespace
} // namespace plektaro
