#pragma once

#include <plektaro/audio/mixer.h>
#include <plektaro/audio/read_clock.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

struct pa_context;
struct pa_server_info;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;
struct pa_mainloop_api;
struct timeval;

namespace plektaro::audio {

// The program's sound output: a stream to the sound server's default sink, opened once and
// kept open, fed from a mixer of the clips that sound. The program makes one and hands it to
// whatever plays sound.
//
// Everything known of the sounds playing is queued in the server, up to AheadMs ahead of what
// the sink reads: the rest of a tone, a strum, a scale. So a machine too busy to run the sound
// library's thread for a while cannot starve the sink. A sound starts by being mixed into what
// is queued from the server's read position on (as last reported, moved on to now) and written
// over it, placed by the server at its read position when the write arrives, the server
// rewinding its sink as needed: a click is heard within a few milliseconds, and on a busy machine
// nothing of its start is lost, however late the write comes. The sounds that were queued go on
// under it from about where the sink had come to. A release does the same, the voice fading out.
// PipeWire takes a write only at the start of its next cycle, so there a sound placed at the read
// position would start up to a cycle early or late against the one before; there it is placed
// instead a fixed time after the click, to the frame, by where the server's cycles fall (learned
// from its reports: see ReadClock and PipeWireLeadMs), and only a write sent too late for that
// place falls back to the read position.
//
// Nothing is held back: the stream has no prebuffer, so its first sample plays as soon as it
// comes and its last one is not kept waiting for more (some servers hold a last piece shorter
// than their cycle until the next write otherwise).
//
// Nothing here waits for the sound server. Without one, or without a sink, the first attempt
// says so on standard error, once, and sounds stay silent; every later sound tries to connect
// again, so a server that goes away and comes back is used again from the next sound on.
class SoundOutput {
public:
    static constexpr int AheadMs = 2000;
    // The server asks for more in pieces of about this, and its sink reads about this far ahead.
    // On PipeWire, about its usual cycle (1024 frames at 44.1 kHz): asking for less makes it run
    // its whole graph in shorter cycles, and on a busy machine a short cycle is missed more often
    // than a long one, which every stream hears as a hole.
    static constexpr int RequestMs = 10;
    static constexpr int PipeWireRequestMs = 24;
    // On PipeWire a sound placed at the read position starts this much after it, the sounds
    // before it going on meanwhile. Its PulseAudio service takes a write placed at the read
    // position on its main thread while its graph reads the stream on another, at the start of
    // every cycle: on a busy machine a cycle can begin while the write is still being taken,
    // and the cycle's first frames are then read from before the write (those that sounded
    // already), so a sound that began there would lose them. PipeWire never runs a cycle longer
    // than the pieces the stream asks for (unless told to), so this margin is one of those.
    static constexpr int PipeWireStartMarginMs = PipeWireRequestMs;
    // On PipeWire, with its cycles known, a sound starts this long after the first frame a write
    // reaching the server at its click could still change, so one cycle and this after the click,
    // to the frame however its cycles fall. Its first write is mixed and sent then, and must
    // reach the server before the cycle that reads the sound begins: it is sent only while
    // PipeWireSendMs of the lead are left, time enough for a busy machine to carry it there
    // (measured beside the sound tests' load: 1.2 ms in the median, 9 ms at the most). A write
    // mixed later than that, as when the machine held the program back meanwhile, is placed at
    // the read position instead, the sound PipeWireStartMarginMs after it as above: a little late,
    // but whole. So is every sound until the cycles are known.
    static constexpr int PipeWireLeadMs = 16;
    static constexpr int PipeWireSendMs = 12;
    // On PipeWire the output asks where the server reads at least this often, sounding or not,
    // so that its cycles are known to the frame when a sound comes; this often until it has
    // enough reports to tell (see ReadClock::EnoughReports), as when the stream has just opened.
    static constexpr int ReportEveryMs = 100;
    static constexpr int QuickReportMs = 3;
    static constexpr int RefillMs = 50; // and is fed at least this often while sounds last
    // A piece placed anew: long enough to play on while the sound library's thread waits its turn
    // on a busy machine to send the next, short enough to mix at once (about 190 ms).
    static constexpr Frame FirstPieceFrames = 8192;
    static constexpr Frame MostPieceFrames = 8192; // of any one write
    static constexpr int StaleMarginMs = 100;      // silence written past what a new sound replaces
    static constexpr int ReleaseWriteUs = 2000;    // how long a release waits for a sound to follow
    static constexpr int MappingWaitMs = 50;       // the longest a sound waits to learn its place
    // Silence a new stream begins with, before any sound (see leadIn()).
    static constexpr int LeadInMs = 50;
    static constexpr int LeadInMarginMs = 10; // before its end, a sound follows it

    SoundOutput();
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Starts connecting to the sound server unless connected or connecting; never waits.
    void open();
    // Whether the stream is open and ready to take sound.
    bool isOpen() const;

    // Starts `clip` from its first sample and returns its voice. Should the stream not be open
    // yet, the sound starts as soon as it is.
    Mixer::VoiceId play(std::shared_ptr<const Clip> clip);
    // Silences a voice within a few milliseconds, without a click.
    void release(Mixer::VoiceId voice);

private:
    static void contextChanged(pa_context* context, void* self);
    static void streamChanged(pa_stream* stream, void* self);
    static void serverKnown(pa_context* context, const pa_server_info* server, void* self);
    static void moreWanted(pa_stream* stream, std::size_t bytes, void* self);
    static void timingKnown(pa_stream* stream, void* self);
    static void refillDue(pa_mainloop_api* api, pa_time_event* event, const timeval* at,
                          void* self);

    void connect();    // with the loop locked
    void disconnect(); // with the loop locked
    void openStream(); // with the loop locked, the context ready
    // Where a sound takes effect on the mixer's timeline, and how its first write is placed in
    // the stream: where the mixer's frame `at` lies in what was written (after the last write, or
    // over it back to `at`), or at the server's read position.
    // `sounds`: where a sound started (or released) then takes effect, at `at` or a margin after.
    // `floor`: the server has read past it, so nothing before it need be written.
    // ByCycles: placed like After, where the server's cycles let a write sent at once reach it
    // in time (see PipeWireLeadMs), and placed OnRead instead when it is not sent in time.
    struct Place {
        enum How { After, OnRead, ByCycles };
        Frame at = 0;
        How how = After;
        Frame sounds = at;
        Frame floor = std::numeric_limits<Frame>::min();
    };

    void leadIn();
    void askTiming();
    bool ready() const;
    bool mapped() const;
    void awaitMapping();
    Frame offset() const;
    Frame readPosition() const;
    Place placeNow();
    std::optional<Place> placeByCycles();
    void moveTo(const Place& place);
    bool sentInTime() const;
    void placeOnReadInstead();
    void replaceFrom(Place place);
    void fill();
    void scheduleRefill(std::uint64_t delay); // in microseconds
    void warnOnce(const char* what, int error);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* refill_ = nullptr;
    // Touched only with the loop locked:
    Mixer mixer_;
    Frame written_ = 0;      // the frame after the last one written
    Frame lastWriteEnd_ = 0; // where the server's write index lies, in the mixer's frames
    Frame queuedEnd_ = 0;    // the end of what the server holds, or may still hold
    Frame placedAt_ = 0;     // where the last piece placed at the read position begins
    Frame replaced_ = 0;     // the latest frame a sound was started or released at
    Place next_;             // where the next write goes
    bool warned_ = false;
    bool askingServer_ = false; // connected, and asking which server it is
    int requestMs_ = RequestMs;
    Frame startMargin_ = 0; // see PipeWireStartMarginMs
    bool pipeWire_ = false;
    std::uint64_t askedAt_ = 0; // when the server was last asked where it reads (pa_rtclock_now())
    ReadClock cycles_;          // PipeWire's, while pipeWire_
};

} // namespace plektaro::audio
