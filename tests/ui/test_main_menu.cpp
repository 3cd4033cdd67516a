/*
 * Steps the main menu's slide-in by hand and moves the pointer over its labels, then checks
 * control positions, background colours and drawn pixels. The fixture's menu is loaded but not
 * shown, so a test that needs the pointer or a picture of the window calls show first. Two further
 * tests run the menu inside app::Shell, where another screen can hide it, and the last one looks
 * at a menu that was never loaded. Positions are compared in twips; pointer and pixel checks
 * convert them first.
 */
#include <plektaro/app/shell.h>
#include <plektaro/ui/main_menu/main_menu.h>
#include <plektaro/ui/toolkit/drawn.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace plektaro::screens {

using namespace toolkit;
namespace {

struct MainMenuFixture : ::testing::Test {
    MainMenu menu;
    // Loading takes Timer1 from 0 to 5; without it the steps would move nothing.
    void SetUp() override { menu.loadHandling(); }

    Twips titleLeft() const { return menu.control<Image>("Image1").left(); }
    Twips versionLeft() const { return menu.control<Label>("Label1").left(); }
    // Calls the step directly, so a test decides the exact number of ticks instead of waiting for
    // the timer.
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            menu.animationStep();
    }
    ColourValue background(std::string_view label) const {
        return menu.control<Label>(label).backColour();
    }
    void pointerOver(std::string_view label) {
        // The label's place is in twips while the mouse needs pixels, hence the conversion before
        // taking the centre.
        QTest::mouseMove(&menu.client(), toPixels(menu.control<Label>(label).place()).center());
    }
};

TEST_F(MainMenuFixture, TitleAndVersionSlideInOverTheirTicksAndThenStandStill) {
    struct Case {
        int afterTicks;
        Twips title;
        Twips version;
    };
    // Known answers: 250 twips a tick, the version line stops after tick 18 (4990 -> 4740),
    // the title after tick 28 (3390 -> 3640).
    constexpr std::array cases{
        Case{0,   -3360, 9240},
        Case{1,   -3110, 8990},
        Case{17,  890,   4990},
        Case{18,  1140,  4740},
        Case{19,  1390,  4740},
        Case{27,  3390,  4740},
        Case{28,  3640,  4740},
        Case{29,  3640,  4740},
        Case{500, 3640,  4740}
    };
    // Steps already made. The cases give totals, so going from 1 to 17 runs 16 more; they must
    // stay in ascending order, since a negative difference runs none.
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.afterTicks);
        ticks(c.afterTicks - done);
        done = c.afterTicks;
        EXPECT_EQ(titleLeft(), c.title);
        EXPECT_EQ(versionLeft(), c.version);
    }
    EXPECT_EQ(menu.control<Timer>("Timer1").interval(), 5) << "the timer is never stopped";
}

TEST_F(MainMenuFixture, NothingMovesUnlessTheTimerRunsAtItsFiveMillisecondInterval) {
    // The steps are called directly here, so the interval has to be looked at by animationStep
    // itself, not just by the timer.
    menu.control<Timer>("Timer1").setInterval(0);
    ticks(3);
    EXPECT_EQ(titleLeft(), -3360);
    EXPECT_EQ(versionLeft(), 9240);
}

TEST_F(MainMenuFixture, LabelsStartBlackAndLightUpOneAtATimeUnderThePointer) {
    menu.show();
    for (std::string_view label : {"Label2", "Label3", "Label4", "Label6"})
        EXPECT_EQ(background(label), Black) << label;

    struct Case {
        std::string_view over;
        std::array<ColourValue, 4> expected; // Label2, Label3, Label4, Label6
    };
    // All cases run on the same menu, so each one also checks that the label lit by the case
    // before has gone black again.
    constexpr std::array cases{
        Case{"Label4", {Black, Black, 0x00000FFF, Black}},
        Case{"Label3", {Black, 0x000000FF, Black, Black}},
        Case{"Label6", {Black, Black, Black, 0x00000FFF}},
        Case{"Label2", {0x000000FF, Black, Black, Black}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over);
        pointerOver(c.over);
        EXPECT_EQ(background("Label2"), c.expected[0]);
        EXPECT_EQ(background("Label3"), c.expected[1]);
        EXPECT_EQ(background("Label4"), c.expected[2]);
        EXPECT_EQ(background("Label6"), c.expected[3]);
    }
    QTest::mouseMove(&menu.client(), QPoint(30, 300)); // onto the black background
    // Label2 was the last case, so it is the one that stays lit.
    EXPECT_EQ(background("Label2"), 0x000000FF) << "nothing resets the highlight";
}

TEST_F(MainMenuFixture, ALitLabelIsDrawnInItsColourAndTheOthersStayBlack) {
    menu.show();
    pointerOver("Label4");
    const QImage shot = menu.client().grab().toImage();
    // Left edge of each label, clear of its centred text.
    const auto at = [&](std::string_view label) {
        const QRect r = toPixels(menu.control<Label>(label).place());
        return shot.pixelColor(r.left() + 3, r.center().y());
    };
    // The lowest byte of a ColourValue is red and the next is green: 0x00000FFF gives red 0xFF =
    // 255, green 0x0F = 15 and blue 0.
    EXPECT_EQ(at("Label4"), QColor(255, 15, 0));
    EXPECT_EQ(at("Label3"), QColor(0, 0, 0));
    EXPECT_EQ(at("Label2"), QColor(0, 0, 0));
}

TEST_F(MainMenuFixture, TitlePictureIsTheTwoColourArtwork) {
    const QImage title = menu.control<Image>("Image1").picture();
    ASSERT_EQ(title.size(), QSize(257, 89));
    bool green = false;
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x) {
            // The mask drops the alpha byte, so an opaque green 0xFF00FF00 compares as 0x00FF00.
            const QRgb c = title.pixel(x, y) & 0xFFFFFF;
            ASSERT_TRUE(c == 0x000000 || c == 0x00FF00) << x << "," << y;
            green = green || c == 0x00FF00;
        }
    // An entirely black picture would get through the loop, so some green is asked for as well.
    EXPECT_TRUE(green);
}

// Through the shell: the screen keeps its slide-in and highlight while hidden, and the timer
// keeps ticking then.
TEST(MainMenuInShell, StateSurvivesAnotherScreenAndAnimationFinishesWhileHidden) {
    app::Shell shell(app::makeScreen, [] {});
    shell.start();
    // The cast is unchecked and relies on makeScreen building a MainMenu for this id.
    auto& menu = static_cast<MainMenu&>(*shell.screen(ScreenId::MainMenu));
    menu.animationStep();
    QTest::mouseMove(&menu.client(), toPixels(menu.control<Label>("Label3").place()).center());
    emit menu.control<Label>("Label3").clicked();
    ASSERT_FALSE(menu.isVisible());

    // With the step before hiding this makes 41, past the 28 the title needs. Further ticks from
    // the real timer would change nothing, as both controls stand still by then.
    for (int i = 0; i < 40; ++i)
        menu.animationStep(); // what the still running timer does meanwhile
    shell.screen(ScreenId::ScaleViewer)->menuItem("mnuBAck")->trigger();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.control<Image>("Image1").left(), 3640);
    EXPECT_EQ(menu.control<Label>("Label1").left(), 4740);
    EXPECT_EQ(menu.control<Label>("Label3").backColour(), 0x000000FF);
    EXPECT_EQ(menu.control<Timer>("Timer1").interval(), 5);
}

TEST(MainMenuInShell, TheTimerReallyTicksWhileTheScreenIsHidden) {
    app::Shell shell(app::makeScreen, [] {});
    shell.start();
    auto& menu = static_cast<MainMenu&>(*shell.screen(ScreenId::MainMenu));
    emit menu.control<Label>("Label4").clicked();
    ASSERT_FALSE(menu.isVisible());
    // qWaitFor keeps the event loop running, so here the timer itself does the stepping. 28 ticks
    // of 5 ms are nominally 140 ms; the 5000 ms are only the limit for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.control<Image>("Image1").left() == 3640; }, 5000))
        << "the title stopped at " << menu.control<Image>("Image1").left();
}

TEST(MainMenuDesign, AFreshMainScreenStartsFromItsDesignValues) {
    // Built without the fixture, whose SetUp would already have loaded it.
    MainMenu menu;
    EXPECT_EQ(menu.control<Image>("Image1").left(), -3360);
    EXPECT_EQ(menu.control<Label>("Label1").left(), 9240);
    EXPECT_EQ(menu.control<Label>("Label2").backColour(), Black);
    EXPECT_EQ(menu.control<Timer>("Timer1").interval(), 0) << "not ticking before loading";
    EXPECT_EQ(menu.control<Label>("Label1").caption(), QStringLiteral("Version 1.0 For Windows"));
}

} // namespace
} // namespace plektaro::screens
