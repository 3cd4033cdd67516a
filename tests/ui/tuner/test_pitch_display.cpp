// The listening tuner's display on its own, and the tuner listening where there is nothing to
// listen to (its record stream pointed at a sound server that is not there).
#include <plektaro/tests/support/event_loop_wait.h>
#include <plektaro/tests/support/stderr_capture.h>
#include <plektaro/tests/ui/tuner/recording_player.h>
#include <plektaro/ui/tuner/pitch_display.h>
#include <plektaro/ui/tuner/tuner.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace plektaro::screens {
namespace {

// A reading as the tuner would deliver it, with the other fields at their defaults for the tests
// to change. Strings count from 1 at the lowest: MIDI note 40 on string 1 is E2, and 64 on string
// 6 is E4.
Heard note(MidiNote midi, double cents, StringIndex string) {
    Heard heard;
    heard.kind = Heard::Kind::Note;
    heard.reading = {midi, cents, string};
    return heard;
}

// Cents are rounded to one decimal and carry a sign, with a true minus sign rather than a hyphen:
// 5.04 reads "+5.0 cents" and -3.5 reads "−3.5 cents". A deviation as small as -0.4 counts as in
// tune.
TEST(PitchDisplay, ShowsTheNoteTheStringTheCentsAndTheStateInWords) {
    struct Case {
        const char* what;
        Heard heard;
        const char* note;
        const char* string;
        const char* cents;
        const char* state;
    };
    // Note 38 is D2, the lowest string's own note once that string is tuned down, so the tuning
    // has to travel with the reading.
    Heard dropped = note(38, -0.4, 1);
    dropped.tuning = TuningId::DropD;
    // A fading note keeps its reading and its verdict: +12.0 cents still says "Sharp".
    Heard fading = note(45, 12.0, 2);
    fading.fading = true;
    // The reading stays on display while the program's own sound plays, but the state gives way to
    // "Reference playing", although +2.0 cents are there to judge.
    Heard ownSound = note(40, 2.0, 1);
    ownSound.ownSound = true;
    Heard ownSoundFirst;
    ownSoundFirst.ownSound = true;
    Heard noInput;
    noInput.kind = Heard::Kind::NoInput;
    const Case cases[] = {
        {"nothing heard",   Heard{},        "–",             "",              "",                                                                "Pluck a string"                                                              },
        {"no input",        noInput,        "–",             "",              "",                                                                "No input"                                                                    },
        {"flat",            note(40,        -3.5,              1),              "E2",                                                              "String 1 · E2",                                                               "−3.5 cents", "Flat"},
        {"sharp",           note(64,                         5.04,                                    6),                                  "E4",                                                                       "String 6 · E4",                                                                                                                "+5.0 cents", "Sharp"},
        {"in tune, Drop D", dropped,   "D2",             "String 1 · D2",                            "−0.4 cents",       "In tune"},
        {"fading", fading, "A2","String 2 · A2","+12.0 cents",                                     "Sharp"                                                                                                                                              },
        {"own sound", ownSound,  "E2",                "String 1 · E2",                                               "+2.0 cents",                                                                  "Reference playing"},
        {"own sound at first", ownSoundFirst,   "–","","","Reference playing"       },
    };
    // One display takes all the cases in turn, so each must also clear what the one before left.
    // The last case, with no note, follows one that showed E2.
    PitchDisplay display(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display.present(c.heard);
        EXPECT_EQ(display.noteText(), c.note);
        EXPECT_EQ(display.stringText(), c.string);
        EXPECT_EQ(display.centsText(), c.cents);
        EXPECT_EQ(display.stateText(), c.state);
    }
}

// A screen reader reads the reading as the display's name and the cents as its value; a reading
// that changes at once waits its turn, and the latest one is said.
TEST(PitchDisplay, TellsAScreenReaderTheReadingAtMostEveryQuarterSecond) {
    PitchDisplay display(nullptr);
    // Qt creates the interface on demand and keeps it in its own cache, so it is not deleted here.
    // The fatal checks guard the pointers that the rest of the test uses.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&display);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->valueInterface(), nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Listening, no string heard");

    display.present(note(40, -3.5, 1));
    // The first reading is announced at once, with no event loop run in between. The name gives
    // the direction in words, "flat", while the value keeps the sign.
    EXPECT_EQ(accessible->text(QAccessible::Name), "E2, 3.5 cents flat");
    EXPECT_DOUBLE_EQ(accessible->valueInterface()->currentValue().toDouble(), -3.5);

    // Both readings come right after the announced one, so neither may change the name yet. The
    // later one, -0.5, replaces -2.0 as the one waiting to be said.
    display.present(note(40, -2.0, 1));
    display.present(note(40, -0.5, 1));
    EXPECT_EQ(accessible->text(QAccessible::Name), "E2, 3.5 cents flat") << "too soon";
    // The delayed announcement needs the event loop to run; two intervals leave room for a slow
    // machine.
    EXPECT_TRUE(test::runEventsUntil(
        [&] { return accessible->text(QAccessible::Name) == "E2, in tune, 0.5 cents flat"; },
        2 * PitchDisplay::SpeakEveryMs));
    EXPECT_DOUBLE_EQ(accessible->valueInterface()->currentValue().toDouble(), -0.5);

    Heard held = note(40, -0.5, 1);
    held.ownSound = true;
    // Lets a full interval pass with a little to spare, so that the next reading is announced
    // immediately and can be checked without waiting.
    QTest::qWait(PitchDisplay::SpeakEveryMs + 50);
    display.present(held);
    EXPECT_EQ(accessible->text(QAccessible::Name),
              "E2, in tune, 0.5 cents flat, held while the reference string plays");
}

// Listening with no sound server: the display says "No input", standard error says why, and
// the strings and tunings go on working.
TEST(TunerListening, WithoutAServerSaysNoInputAndTheRestOfTheTunerWorks) {
    // Saved so that it can be put back at the end. The variable has to point at the missing socket
    // before the tuner starts to listen, and later tests in this process must not inherit it. For
    // that reason the checks up to the restoring code are EXPECTs: a failing ASSERT would return
    // early and skip it.
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/plektaro-test/native");
    // Declared outside the block so that it outlives the tuner: its players keep a reference to it
    // and write a "drop" entry to its log when they are destroyed.
    test::Recorder players;
    {
        Tuner tuner{players.factory(), std::make_shared<preferences::Preferences>()};
        tuner.show();
        PitchDisplay& display = tuner.pitchDisplay();
        EXPECT_FALSE(display.isVisible()) << "the screen is as designed until Listen";

        // Capturing starts before Listen is triggered, so that a message written while the stream
        // is being opened is caught as well.
        test::StderrCapture stderrText;
        tuner.menuItem("listen")->trigger();
        EXPECT_TRUE(display.isVisible());
        // The failure may be reported later, through the event loop, so the state is polled for up
        // to five seconds.
        EXPECT_TRUE(test::runEventsUntil([&] { return display.stateText() == "No input"; }, 5000));
        EXPECT_EQ(display.spoken(), "No input");
        const std::string said = stderrText.finish();
        EXPECT_NE(said.find("plektaro"), std::string::npos) << said;

        // Emptied so that sounding() judges by the entries that follow, not by those from building
        // the screen.
        players.log.clear();
        QTest::keyClick(&tuner, Qt::Key_1);
        EXPECT_TRUE(players.sounding("ook.wav"));
        // Changing the tuning also changes what the same key plays: 1 gave "ook.wav" before and
        // gives "dropd.wav" now.
        tuner.menuItem("dd")->trigger();
        EXPECT_FALSE(tuner.control<toolkit::Frame>("Frame2").isHidden());
        QTest::keyClick(&tuner, Qt::Key_1);
        EXPECT_TRUE(players.sounding("dropd.wav"));
        // Two strings have been played by now, yet the state has not turned into "Reference
        // playing": missing input takes precedence.
        EXPECT_EQ(display.stateText(), "No input") << "a click does not hide the reason";

        // The same menu item switches listening off again, which hides the display and ends the
        // tuner's listening state.
        tuner.menuItem("listen")->trigger();
        EXPECT_FALSE(display.isVisible());
        EXPECT_FALSE(tuner.listening());
    }
    // qgetenv returns a null array for a variable that was not set and an empty one for a variable
    // set to nothing, so isNull() restores both cases correctly where isEmpty() would confuse
    // them.
    if (previous.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previous);
}

} // namespace
} // namespace plektaro::screens
