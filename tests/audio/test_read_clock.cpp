// Where a server that reads a cycle at a time reads next, told from its reports: a server made of
// numbers, 1024-frame cycles at 48 kHz read from a 44.1 kHz stream, reporting at random moments.

#include <plektaro/audio/read_clock.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>

namespace plektaro::audio {
namespace {

constexpr int Rate = 44100;
constexpr double CycleSeconds = 1024.0 / 48000.0;
constexpr double CycleFrames = CycleSeconds * Rate; // 940.8
constexpr Frame Slip = 2 * 941;

// The server: the stream began `startUs` in at frame `startFrame`, and each cycle takes the next
// cycle's frames when it begins.
struct CycledServer {
    std::int64_t startUs = 1'700'000'000'000'000;
    Frame startFrame = 0;
    // How far it has read at `atUs`: through the cycle that began last.
    Frame readAt(std::int64_t atUs) const {
        const auto cycle = static_cast<std::int64_t>(double(atUs - startUs) / 1e6 / CycleSeconds);
        return startFrame + static_cast<Frame>(double(cycle + 1) * CycleFrames);
    }
    // Where a cycle beginning at `atUs` would read to: the line through the steps' corners.
    double lineAt(std::int64_t atUs) const {
        return double(startFrame) + (double(atUs - startUs) / 1e6 + CycleSeconds) * Rate;
    }
};

std::int64_t us(double seconds) {
    return static_cast<std::int64_t>(seconds * 1e6);
}

// With a few reports the highest may lie most of a cycle below the line, and a sound placed by
// it would start where the server has read already.
TEST(ReadClock, TellsNothingBeforeEnoughReports) {
    const CycledServer server;
    ReadClock clock(Rate, Slip);
    for (std::size_t n = 0; n < ReadClock::EnoughReports; ++n) {
        EXPECT_FALSE(clock.nextRead(server.startUs + us(0.005 * double(n))).has_value()) << n;
        const std::int64_t at = server.startUs + us(0.005 * double(n));
        clock.report(server.readAt(at), at);
    }
    EXPECT_TRUE(clock.nextRead(server.startUs + us(0.1)).has_value());

    // Reports a second apart: a few seconds' worth are too few, and old ones drift.
    ReadClock sparse(Rate, Slip);
    for (int n = 0; n < 40; ++n) {
        const std::int64_t at = server.startUs + us(double(n));
        sparse.report(server.readAt(at), at);
        EXPECT_FALSE(sparse.nextRead(at).has_value()) << n;
    }
}

// However the reports fall in their cycles, the clock never runs ahead of the line (a sound
// placed by it would come late, and what it takes to be read already may not be), and with a
// few reports a second it comes within a few milliseconds of it, at the same pace: two sounds
// placed by it lie as far apart as the moments they were placed at.
TEST(ReadClock, FollowsTheLineThroughTheCyclesCornersFromBelow) {
    struct Case {
        const char* what;
        double reportEverySeconds;
        double withinMs; // of the line, after the first second
    };
    const Case cases[] = {
        {"while sounds play, a report every 50 ms",  0.05,  2.0},
        {"idle, a report every 100 ms",              0.1,   3.0},
        {"reports a little more than a cycle apart", 0.023, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> gap(0.5 * c.reportEverySeconds,
                                                   1.5 * c.reportEverySeconds);
        const CycledServer server;
        ReadClock clock(Rate, Slip);
        double worstBelowMs = 0;
        for (double t = 0; t < 20; t += gap(random)) {
            const std::int64_t at = server.startUs + us(t);
            clock.report(server.readAt(at), at);
            if (!clock.enough())
                continue;
            for (const double later : {0.0, 0.004, 0.013, 0.5}) {
                const std::int64_t now = at + us(later);
                const double line = server.lineAt(now);
                const double next = double(*clock.nextRead(now));
                ASSERT_LE(next, line + 1.0) << "at " << t << " s, " << later << " s on";
                if (t >= 1.0)
                    worstBelowMs = std::max(worstBelowMs, (line - next) * 1000 / Rate);
            }
        }
        EXPECT_LT(worstBelowMs, c.withinMs);
    }
}

// A stream made anew reads from another place: the first report from it makes the clock forget
// the old place, or move ahead to the new one, and with enough reports from there it follows it;
// the same when the realtime clock is set back.
TEST(ReadClock, FollowsAStreamThatMovedAtOnce) {
    struct Case {
        const char* what;
        Frame newStart;
        std::int64_t timeShiftUs;
    };
    const Case cases[] = {
        {"a stream made anew, from its start", 0,          0             },
        {"the stream's position moved ahead",  10'000'000, 0             },
        {"the clock set back an hour",         -1,         -3'600'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CycledServer server;
        server.startFrame = 5'000'000;
        ReadClock clock(Rate, Slip);
        for (double t = 0; t < 2; t += 0.05) {
            const std::int64_t at = server.startUs + us(t);
            clock.report(server.readAt(at), at);
        }
        const std::int64_t then = server.startUs + us(2.0);
        CycledServer moved = server;
        moved.startUs = then + c.timeShiftUs;
        moved.startFrame = c.newStart >= 0 ? c.newStart : server.readAt(then);
        std::int64_t at = moved.startUs + us(0.001);
        clock.report(moved.readAt(at), at);
        if (const std::optional<Frame> next = clock.nextRead(at)) {
            EXPECT_LE(double(*next), moved.lineAt(at) + 1.0) << "the old place, ahead";
            EXPECT_GE(double(*next), double(moved.readAt(at)) - 1.0) << "the old place, behind";
        }
        for (std::size_t n = 1; n < ReadClock::EnoughReports; ++n) {
            at += us(0.005);
            clock.report(moved.readAt(at), at);
        }
        const double next = double(*clock.nextRead(at));
        EXPECT_LE(next, moved.lineAt(at) + 1.0);
        EXPECT_GE(next, double(moved.readAt(at)) - 1.0);
    }
}

} // namespace
} // namespace plektaro::audio
