/*
 * Reduces each report to the frame read less the frames elapsed since the first one, so that
 * reports of different ages compare directly, and predicts by adding the elapsed frames back to
 * the highest recent value.
 */
#include <plektaro/audio/read_clock.h>

#include <algorithm>
#include <limits>

namespace plektaro::audio {

ReadClock::ReadClock(int rate, Frame slip)
    : rate_(rate)
    , slip_(slip) {}

// The whole frames the server reads, at its pace, from the first report until `atUs`.
Frame ReadClock::framesSince(std::int64_t atUs) const {
    const std::int64_t us = atUs - originUs_; // never negative: see report()
    // Whole seconds and the rest are scaled apart to keep the products small: at 48000, 1'500'000
    // us give 48000 + 24000 frames.
    return us / 1'000'000 * rate_ + us % 1'000'000 * rate_ / 1'000'000;
}

std::pair<Frame, std::size_t> ReadClock::highest() const {
    const std::int64_t newestUs = reports_[newest_].atUs;
    Frame high = std::numeric_limits<Frame>::min();
    std::size_t within = 0;
    for (std::size_t i = 0; i < count_; ++i)
        if (newestUs - reports_[i].atUs <= WindowUs) {
            high = std::max(high, reports_[i].line);
            ++within;
        }
    return {high, within};
}

void ReadClock::report(Frame read, std::int64_t atUs) {
    // The time test comes first, so framesSince() never sees a time before the origin.
    const bool moved = count_ > 0 && (atUs < reports_[newest_].atUs ||
                                      read - framesSince(atUs) < highest().first - slip_);
    if (moved)
        forget();
    if (count_ == 0)
        originUs_ = atUs;
    newest_ = count_ == 0 ? 0 : (newest_ + 1) % Reports;
    reports_[newest_] = {read - framesSince(atUs), atUs};
    count_ = std::min(count_ + 1, Reports);
}

std::optional<Frame> ReadClock::nextRead(std::int64_t nowUs) const {
    if (!enough())
        return std::nullopt;
    // A `nowUs` before the newest report counts as that report's time.
    return highest().first + framesSince(std::max(nowUs, reports_[newest_].atUs));
}

void ReadClock::forget() {
    count_ = 0;
    newest_ = 0;
}

} // namespace plektaro::audio
