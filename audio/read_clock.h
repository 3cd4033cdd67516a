#pragma once

#include <plektaro/audio/mixer.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace plektaro::audio {

// Where a sound server that reads its streams a cycle at a time reads next, told from what it
// reports of how far it has read. Such a server (PipeWire) takes a whole cycle from each stream
// when the cycle begins, so the read position it reports steps on once a cycle and stands still
// between, and a report may come from any moment of a cycle. The steps' corners lie on one line,
// the server's pace: where a cycle beginning at that moment would read from. Every report lies on
// or below that line (a report made late in its cycle lies lower), so the highest of the recent
// reports, each moved on to now at the pace, comes close to it; the more reports, the closer.
// Until EnoughReports have come it tells nothing: with a few, the highest may still lie most of
// a cycle below the line.
//
// A write that reaches the server now can change what is read from there on, and a frame that
// far ahead plus some margin is read by a cycle that begins at least the margin later, whatever
// the moment of the cycle: so a sound placed there starts a fixed time after it was asked for,
// to the frame, where placing it at the reported read position starts it on the next cycle's
// boundary, up to a cycle early or late against the one before.
//
// Reports are frames read and the realtime clock's microseconds when they were made. Reports
// that fall a whole slip below the line, or come from before the last, mean the stream's
// position moved (it was made anew, or the clock was set): what came before is forgotten.
// Fixed storage: it may run on the sound library's thread.
class ReadClock {
public:
    static constexpr std::size_t Reports = 64;
    // Reports older than the newest by this are left out: the server's pace is not quite the
    // rate where its clock and the realtime clock differ, and an old report moved on to now at
    // the rate lies off the line by that share of its age (3 ms at 0.1 %).
    static constexpr std::int64_t WindowUs = 3'000'000;
    // Of the reports within it, this many are needed: at moments all over a cycle (asked for
    // every 100 ms, a whole number of cycles and a part apart), the highest of them lies on
    // average within a ninth of a cycle of the line.
    static constexpr std::size_t EnoughReports = 8;

    // `rate`: frames a second; `slip`: how far below the line a report may lie and still be on
    // it, at least a cycle.
    ReadClock(int rate, Frame slip);

    void report(Frame read, std::int64_t atUs);
    // The first frame a write reaching the server at `nowUs` can still change; none before
    // EnoughReports.
    std::optional<Frame> nextRead(std::int64_t nowUs) const;
    bool enough() const { return highest().second >= EnoughReports; }
    void forget();

private:
    struct Report {
        Frame line = 0; // the frame read, less the frames of the time since the first report
        std::int64_t atUs = 0;
    };
    Frame framesSince(std::int64_t atUs) const;
    std::pair<Frame, std::size_t> highest() const; // and how many reports it is the highest of

    int rate_;
    Frame slip_;
    std::int64_t originUs_ = 0;
    std::array<Report, Reports> reports_{};
    std::size_t count_ = 0;
    std::size_t newest_ = 0;
};

} // namespace plektaro::audio
