// The tuner as the program runs it: created, hidden, shown again and closed by the shell.
#include <plektaro/app/shell.h>
#include <plektaro/tests/ui/tuner/recording_player.h>
#include <plektaro/ui/toolkit/drawn.h>
#include <plektaro/ui/toolkit/windows.h>
#include <plektaro/ui/tuner/tuner.h>
#include <plektaro/ui/tuner/tuner_layout.h>

#include <QAction>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace plektaro::app {
namespace {

using test::Recorder;

// Runs a real Shell whose factory replaces only the tuner, giving it recording players, while
// other screens come from makeScreen. The tests click labels and pictures and trigger menu items,
// then judge the result by the players' log and by what shell.screen() returns.
struct TunerInShell : ::testing::Test {
    // Declared before the shell so that it is destroyed after it: the factory lambda reads it
    // through `this`, and players dropped with a tuner still write to its log.
    Recorder players;
    Shell shell{
        [this](
            ScreenId id, std::shared_ptr<audio::SoundOutput> sound,
            std::shared_ptr<preferences::Preferences> choices) -> std::unique_ptr<toolkit::Form> {
            if (id == ScreenId::Tuner)
                return std::make_unique<screens::Tuner>(players.factory(), std::move(choices));
            return makeScreen(id, std::move(sound), std::move(choices));
        },
        [] {}};

    void SetUp() override { shell.start(); }
    void TearDown() override {
        // Deferred deletes wait for an event loop, which no test here runs, so they are delivered
        // by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Looked up afresh on each call, because closing the tuner makes an earlier pointer stale. The
    // unchecked cast holds because the factory above makes a Tuner for this id; with no tuner open
    // the result is null.
    screens::Tuner* tuner() { return static_cast<screens::Tuner*>(shell.screen(ScreenId::Tuner)); }
    void openTuner() {
        emit shell.screen(ScreenId::MainMenu)->control<toolkit::Label>("Label4").clicked();
        ASSERT_NE(tuner(), nullptr);
        ASSERT_TRUE(tuner()->isVisible());
    }
    void choose(ScreenId id, std::string_view item) {
        QAction* action = shell.screen(id)->menuItem(item);
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }
    void expectTuning(std::string_view item) {
        for (const screens::tuner::TuningPanel& p : screens::tuner::TuningPanels) {
            SCOPED_TRACE(p.frame);
            // isHidden() reports the frame's own hidden flag, so the check does not depend on the
            // window being on view.
            EXPECT_EQ(!tuner()->control<toolkit::Frame>(p.frame).isHidden(), p.menuItem == item);
            EXPECT_EQ(tuner()->menuItem(p.menuItem)->isChecked(), p.menuItem == item);
        }
    }
    long count(std::string_view prefix) const {
        return std::ranges::count_if(
            players.log, [prefix](const std::string& e) { return e.starts_with(prefix); });
    }
};

TEST_F(TunerInShell, HidingAndShowingAgainKeepsTheTuningAndTheSound) {
    openTuner();
    screens::Tuner* first = tuner();
    choose(ScreenId::Tuner, "dd");
    emit tuner()->control<toolkit::Image>("Image8").clicked();
    ASSERT_TRUE(players.sounding("dropd.wav"));
    // The log only grows, so an equal size at the end proves that no player was called in between.
    const std::size_t calls = players.log.size();

    choose(ScreenId::Tuner, "btm");
    EXPECT_FALSE(first->isVisible());
    emit shell.screen(ScreenId::MainMenu)->control<toolkit::Label>("Label4").clicked();
    choose(ScreenId::Tuner, "mnuChords");
    choose(ScreenId::ChordChart, "bf");

    EXPECT_EQ(tuner(), first) << "the same window, shown again";
    EXPECT_TRUE(tuner()->isVisible());
    expectTuning("dd");
    EXPECT_EQ(players.log.size(), calls) << "moving between screens touches no player";
    EXPECT_TRUE(players.sounding("dropd.wav"));
}

TEST_F(TunerInShell, ClosingDiscardsThePlayersAndTheNextTunerStartsAfresh) {
    openTuner();
    choose(ScreenId::Tuner, "dadgad");
    // This reference dies with the window when the deferred delete is delivered below, so it must
    // not be used after that.
    toolkit::Image& picture = tuner()->control<toolkit::Image>("Image13");
    emit picture.clicked();
    EXPECT_EQ(count("make "), 9);

    tuner()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shell.screen(ScreenId::Tuner), nullptr);
    EXPECT_EQ(count("drop "), 9) << "the players go with their screen";
    EXPECT_TRUE(shell.screen(ScreenId::MainMenu)->isVisible());

    openTuner();
    // Counts run over the whole test: the first tuner's 9 plus 9 more.
    EXPECT_EQ(count("make "), 18) << "nine new players";
    for (const screens::tuner::TuningPanel& p : screens::tuner::TuningPanels) {
        SCOPED_TRACE(p.frame);
        // expectTuning("std") would fail here: a fresh tuner hides no panel, though only "std" is
        // checked.
        EXPECT_FALSE(tuner()->control<toolkit::Frame>(p.frame).isHidden());
        EXPECT_EQ(tuner()->menuItem(p.menuItem)->isChecked(), p.menuItem == "std");
    }
    for (const screens::tuner::StringPicture& s : screens::tuner::StringPictures)
        EXPECT_EQ(tuner()->control<toolkit::Image>(s.image).top(),
                  screens::tuner::stripOf(s.string).restTop)
            << s.image;
}

} // namespace
} // namespace plektaro::app
