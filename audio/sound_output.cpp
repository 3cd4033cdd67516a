#include <plektaro/audio/sound_output.h>

#include <plektaro/audio/pulse_loop.h>

#include <plektaro/audio/warning.h>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop-api.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <thread>
#include <utility>

namespace plektaro::audio {

namespace {

constexpr std::size_t BytesPerFrame = OutputChannels * sizeof(std::int16_t);

constexpr Frame framesFor(int milliseconds) {
    return Frame(OutputRate) * milliseconds / 1000;
}

constexpr std::uint32_t bytesFor(int milliseconds) {
    return std::uint32_t(framesFor(milliseconds) * Frame(BytesPerFrame));
}

// The realtime clock, as the server's timing reports are stamped.
std::int64_t microsecondsNow() {
    timeval now{};
    pa_gettimeofday(&now);
    return std::int64_t(pa_timeval_load(&now));
}

} // namespace

SoundOutput::SoundOutput()
    : loop_(pa_threaded_mainloop_new())
    , cycles_(OutputRate, framesFor(2 * PipeWireRequestMs)) {
    if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

SoundOutput::~SoundOutput() {
    if (!loop_)
        return;
    {
        const LoopLock lock(loop_);
        disconnect();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void SoundOutput::open() {
    if (!loop_) {
        warnOnce("the sound library could not start its thread", PA_ERR_INTERNAL);
        return;
    }
    const LoopLock lock(loop_);
    connect();
}

bool SoundOutput::isOpen() const {
    if (!loop_)
        return false;
    const LoopLock lock(loop_);
    return ready();
}

Mixer::VoiceId SoundOutput::play(std::shared_ptr<const Clip> clip) {
    if (!loop_)
        return 0;
    const LoopLock lock(loop_);
    connect();
    const Place place = placeNow();
    mixer_.forget(place.at); // on this thread: the sound library's never lets go of a clip
    const Mixer::VoiceId voice = mixer_.start(std::move(clip), place.sounds);
    replaceFrom(place);
    return voice;
}

void SoundOutput::release(Mixer::VoiceId voice) {
    if (!loop_)
        return;
    const LoopLock lock(loop_);
    const Place place = placeNow();
    mixer_.release(voice, place.sounds);
    mixer_.forget(place.at);
    // Written a moment later, from the sound library's thread: a sound started right after, as a
    // click on another string does, then starts where this one fades and goes out with it in one
    // write, with no gap between the two however busy the machine is.
    moveTo(place);
    if (ready())
        scheduleRefill(ReleaseWriteUs);
}

void SoundOutput::connect() {
    if (context_ && !failed(pa_context_get_state(context_))) {
        // A connection whose stream failed, or could not be made, is made afresh.
        const bool streamLost = pa_context_get_state(context_) == PA_CONTEXT_READY &&
                                !askingServer_ &&
                                (!stream_ || failed(pa_stream_get_state(stream_)));
        if (!streamLost)
            return; // connected, or on the way
    }
    disconnect();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Plektaro");
    if (!context_) {
        warnOnce("cannot talk to a sound server", PA_ERR_INTERNAL);
        return;
    }
    pa_context_set_state_callback(context_, &SoundOutput::contextChanged, this);
    // Never start a sound server of our own: without one the strings stay silent.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        warnOnce("no sound server", pa_context_errno(context_));
}

// Closes the stream and the connection; what sounded on them is not to come back later.
void SoundOutput::disconnect() {
    if (refill_) {
        pa_threaded_mainloop_get_api(loop_)->time_free(refill_);
        refill_ = nullptr;
    }
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_latency_update_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    mixer_.clear();
    written_ = 0;
    askingServer_ = false;
    lastWriteEnd_ = 0;
    queuedEnd_ = 0;
    placedAt_ = 0;
    replaced_ = 0;
    next_ = {};
    cycles_.forget();
}

void SoundOutput::contextChanged(pa_context* context, void* self) {
    auto& output = *static_cast<SoundOutput*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (failed(state))
        output.warnOnce("no sound server", pa_context_errno(context));
    else if (state == PA_CONTEXT_READY && !output.stream_) {
        // Which server it is decides how short a piece to ask for; the stream opens once known.
        output.askingServer_ = true;
        if (pa_operation* asked =
                pa_context_get_server_info(context, &SoundOutput::serverKnown, self))
            pa_operation_unref(asked);
        else
            output.serverKnown(context, nullptr, self);
    }
}

void SoundOutput::serverKnown(pa_context* context, const pa_server_info* server, void* self) {
    auto& output = *static_cast<SoundOutput*>(self);
    if (context != output.context_)
        return;
    output.askingServer_ = false;
    const bool pipeWire =
        server && server->server_name && std::strstr(server->server_name, "PipeWire");
    output.requestMs_ = pipeWire ? PipeWireRequestMs : RequestMs;
    output.startMargin_ = pipeWire ? framesFor(PipeWireStartMarginMs) : 0;
    output.pipeWire_ = pipeWire;
    if (!output.stream_)
        output.openStream();
}

void SoundOutput::openStream() {
    const pa_sample_spec format{PA_SAMPLE_S16LE, std::uint32_t(OutputRate),
                                std::uint8_t(OutputChannels)};
    stream_ = pa_stream_new(context_, "Plektaro", &format, nullptr);
    if (!stream_) {
        warnOnce("the sound server refused a stream", pa_context_errno(context_));
        return;
    }
    pa_stream_set_state_callback(stream_, &SoundOutput::streamChanged, this);
    pa_stream_set_write_callback(stream_, &SoundOutput::moreWanted, this);
    pa_stream_set_latency_update_callback(stream_, &SoundOutput::timingKnown, this);
    // Up to AheadMs queued, asked for in pieces of RequestMs, with the sink itself reading only
    // about that far ahead (early requests), so what is queued can still be replaced. No
    // prebuffer: a first or last piece, however short, plays at once.
    const pa_buffer_attr buffer{std::uint32_t(-1), bytesFor(AheadMs), 0, bytesFor(requestMs_),
                                std::uint32_t(-1)};
    const auto flags = pa_stream_flags_t(PA_STREAM_EARLY_REQUESTS | PA_STREAM_INTERPOLATE_TIMING |
                                         PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        warnOnce("the sound server refused a stream", pa_context_errno(context_));
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_latency_update_callback(stream_, nullptr, nullptr);
        pa_stream_unref(stream_);
        stream_ = nullptr; // the next sound connects again
    }
}

void SoundOutput::streamChanged(pa_stream* stream, void* self) {
    auto& output = *static_cast<SoundOutput*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (failed(state))
        output.warnOnce("the sound stream failed", pa_context_errno(pa_stream_get_context(stream)));
    else if (state == PA_STREAM_READY) {
        output.leadIn();
        output.fill(); // sounds started while the stream was being opened, after the lead-in
    }
}

void SoundOutput::moreWanted(pa_stream*, std::size_t, void* self) {
    static_cast<SoundOutput*>(self)->fill();
}

// Every report of where the server reads tells where PipeWire's cycles fall.
void SoundOutput::timingKnown(pa_stream* stream, void* self) {
    auto& output = *static_cast<SoundOutput*>(self);
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (output.pipeWire_ && timing && !timing->read_index_corrupt)
        output.cycles_.report(timing->read_index / Frame(BytesPerFrame),
                              std::int64_t(pa_timeval_load(&timing->timestamp)));
}

void SoundOutput::refillDue(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto& output = *static_cast<SoundOutput*>(self);
    // Where the sink reads, known afresh for the next sound that replaces what is queued.
    if (output.ready())
        output.askTiming();
    output.fill();
}

// Writes LeadInMs of silence at the read position of a stream just opened. PulseAudio loses about
// its sink's latency of what a new stream plays first (20 ms at the null sink's monitor: a
// sound's first 20 ms, where a later sound on the same stream comes whole), so that is silence.
// The sounds started while the stream was opened follow it, and so does a sound started while it
// plays (placeNow()): placed at the read position within it, the sound would lose its start.
void SoundOutput::leadIn() {
    std::size_t size = bytesFor(LeadInMs);
    void* buffer = nullptr;
    if (pa_stream_begin_write(stream_, &buffer, &size) < 0 || !buffer)
        return;
    size -= size % BytesPerFrame;
    if (size == 0) {
        pa_stream_cancel_write(stream_);
        return;
    }
    std::memset(buffer, 0, size);
    if (pa_stream_write(stream_, buffer, size, nullptr, 0, PA_SEEK_RELATIVE_ON_READ) < 0) {
        pa_stream_cancel_write(stream_);
        return;
    }
    askTiming();
}

// Asks the server where it reads and writes the stream now; the answer comes on the loop.
void SoundOutput::askTiming() {
    askedAt_ = pa_rtclock_now();
    if (pa_operation* update = pa_stream_update_timing_info(stream_, nullptr, nullptr))
        pa_operation_unref(update);
}

bool SoundOutput::ready() const {
    return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

// Whether the stream's places are known in the mixer's frames: the server's write index, as the
// sound library keeps it, is known after every write but one placed at the read position, until
// the server has said where that went.
bool SoundOutput::mapped() const {
    const pa_timing_info* timing = ready() ? pa_stream_get_timing_info(stream_) : nullptr;
    return timing && !timing->write_index_corrupt && !timing->read_index_corrupt;
}

// Waits, briefly, for the server to say where the last write placed at its read position went.
void SoundOutput::awaitMapping() {
    if (!ready() || mapped())
        return;
    askTiming();
    for (int waited = 0; waited < MappingWaitMs && ready() && !mapped(); ++waited) {
        pa_threaded_mainloop_unlock(loop_);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pa_threaded_mainloop_lock(loop_);
    }
}

// How far the server's frame index lies ahead of the mixer's frames (with the stream mapped).
Frame SoundOutput::offset() const {
    return pa_stream_get_timing_info(stream_)->write_index / Frame(BytesPerFrame) - lastWriteEnd_;
}

// Where the sink reads the stream now, in the mixer's frames (with the stream mapped): the read
// index the server last reported, moved on by the time since. The server's read index moves on
// while nothing is queued too, so it may lie past what was written.
Frame SoundOutput::readPosition() const {
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    Frame read = timing->read_index / Frame(BytesPerFrame);
    if (timing->playing)
        read += Frame(pa_timeval_age(&timing->timestamp)) * OutputRate / 1'000'000;
    return read - offset();
}

// Where a sound started (or released) now takes effect, and how its first write is placed.
SoundOutput::Place SoundOutput::placeNow() {
    const Frame after = std::max(written_, replaced_);
    if (!ready())
        return {after, Place::After}; // from the stream's start, once it is open
    awaitMapping();
    if (!mapped())
        return {after, Place::OnRead, after + startMargin_};
    // Placed by the server at its read position when the write comes, however late that is on a
    // busy machine: nothing of the sound is lost before it. What sounded goes on from about where
    // the sink had come to.
    const Frame read = readPosition();
    // Still in the stream's lead-in: from where the sounds begin, over whatever began there.
    if (read < -framesFor(LeadInMarginMs))
        return {replaced_, Place::After};
    if (const std::optional<Place> place = placeByCycles())
        return *place;
    const Frame at = std::clamp(read, replaced_, written_);
    return {at, Place::OnRead, at + startMargin_};
}

// On PipeWire, once its cycles are known (with the stream mapped): PipeWireLeadMs after the first
// frame a write reaching the server now could still change, written over what is queued there
// like any other write, so placed to the frame. Should nothing be queued that far, the write
// starts a little behind where the server reads, and what it skips is never read.
std::optional<SoundOutput::Place> SoundOutput::placeByCycles() {
    const std::optional<Frame> next = cycles_.nextRead(microsecondsNow()); // none but on PipeWire
    if (!next)
        return std::nullopt;
    const Frame earliest = *next - offset();
    const Frame at = std::max(earliest + framesFor(PipeWireLeadMs), replaced_);
    Place place{at, Place::ByCycles, at};
    place.floor = earliest - framesFor(2 * requestMs_);
    return place;
}

// Where the next write begins: at `place.at`, or after the last write if that comes first, but
// not before `place.floor`. Of sounds placed ByCycles and not written yet (a release and the
// sound that follows it), the first counts.
void SoundOutput::moveTo(const Place& place) {
    const bool waiting = next_.how == Place::ByCycles && place.how == Place::ByCycles;
    const Frame first = waiting ? std::min(next_.sounds, place.sounds) : place.sounds;
    replaced_ = place.at;
    written_ = std::max(std::min(written_, place.at), place.floor);
    next_ = place;
    next_.sounds = first;
}

// Whether a write of sounds placed ByCycles, sent now, still reaches the server in time.
bool SoundOutput::sentInTime() const {
    const std::optional<Frame> next = cycles_.nextRead(microsecondsNow());
    return next && next_.sounds - (*next - offset()) >= framesFor(PipeWireSendMs);
}

// Sounds placed ByCycles whose first write was not sent in time: placed at the read position
// instead, startMargin_ after it (later, if they were placed later), what sounded going on from
// about where the sink had come to, and mixed again.
void SoundOutput::placeOnReadInstead() {
    const Frame sounds = next_.sounds;
    const Frame at = std::max(written_, std::min(readPosition(), sounds));
    const Frame later = std::max(Frame(0), at + startMargin_ - sounds);
    mixer_.postpone(sounds, later);
    replaced_ = at;
    written_ = at;
    next_ = {at, Place::OnRead, sounds + later};
    fill();
}

void SoundOutput::replaceFrom(Place place) {
    moveTo(place);
    fill();
}

// Writes the next piece of what the voices sound, from the last frame written on, towards
// AheadMs past the read position (or where they end), and over all that is queued from before.
// A piece is at most as long as what is queued ahead of it (a first one, placed at the read
// position, is short) and never longer than MostPieceFrames, and the next one is written once
// this one is sent, from the sound library's thread: whoever mixes holds the loop, and with it
// every send and every other caller. So each piece is mixed and on its way before the sink has
// played what went before, and a click never waits long for the loop.
void SoundOutput::fill() {
    if (!ready())
        return;
    const bool placed = next_.how == Place::OnRead;
    if (placed) {
        placedAt_ = written_;
        // What was queued, and a little past it, so that none of it plays on where the voices
        // now end, wherever the server places the first piece.
        if (queuedEnd_ > written_)
            queuedEnd_ += framesFor(StaleMarginMs);
    }
    // Until the server says where the last piece placed at its read position went, the read
    // position is taken to be where that piece begins.
    const Frame read =
        std::max(placed || !mapped() ? placedAt_ : readPosition(), written_ - framesFor(AheadMs));
    const Frame target = std::max(std::min(mixer_.end(), read + framesFor(AheadMs)), queuedEnd_);
    if (written_ >= target) {
        if (next_.how == Place::ByCycles)
            next_ = {written_, Place::After}; // nothing of them is left to write
        return scheduleRefill(RefillMs * 1000);
    }
    const Frame most = std::min({target - written_, MostPieceFrames,
                                 std::max(FirstPieceFrames, placed ? 0 : written_ - read)});
    std::size_t size = std::size_t(most) * BytesPerFrame;
    void* buffer = nullptr;
    if (pa_stream_begin_write(stream_, &buffer, &size) < 0 || !buffer)
        return;
    const std::size_t frames = size / BytesPerFrame;
    if (frames == 0) {
        pa_stream_cancel_write(stream_);
        return;
    }
    mixer_.mix(written_, std::span(static_cast<std::int16_t*>(buffer), frames * OutputChannels));
    if (next_.how == Place::ByCycles && !sentInTime()) {
        pa_stream_cancel_write(stream_);
        return placeOnReadInstead();
    }
    // After the last write, or over what it wrote from where a sound in the lead-in replaces it.
    const std::int64_t back = (written_ - lastWriteEnd_) * std::int64_t(BytesPerFrame);
    if (pa_stream_write(stream_, buffer, frames * BytesPerFrame, nullptr, placed ? 0 : back,
                        placed ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE) < 0) {
        pa_stream_cancel_write(stream_);
        return;
    }
    written_ += Frame(frames);
    lastWriteEnd_ = written_;
    queuedEnd_ = std::max(queuedEnd_, written_);
    // However the first piece was placed, what follows it goes after it.
    next_ = {written_, Place::After};
    if (placed)
        askTiming(); // where it went is known once the server says: ask at once
    scheduleRefill(written_ < target ? 0 : RefillMs * 1000);
}

// While the voices sound on past what is written, the stream is fed again within RefillMs even
// if the server does not ask; on PipeWire the timer runs on while nothing sounds too, to ask
// where the server reads (refillDue()) every ReportEveryMs, or QuickReportMs.
void SoundOutput::scheduleRefill(std::uint64_t delay) {
    const bool due = mixer_.end() > written_ || queuedEnd_ > written_ || next_.how == Place::OnRead;
    const pa_usec_t now = pa_rtclock_now();
    pa_usec_t at = due ? now + delay : PA_USEC_INVALID;
    // (From when it was asked last: the server asks for more every cycle while nothing is queued,
    // and each time the timer would be put off again.)
    if (pipeWire_) {
        const pa_usec_t every = (cycles_.enough() ? ReportEveryMs : QuickReportMs) * 1000ULL;
        at = std::min(at, std::max(now, askedAt_ + every));
    }
    if (refill_)
        pa_context_rttime_restart(context_, refill_, at);
    else if (at != PA_USEC_INVALID)
        refill_ = pa_context_rttime_new(context_, at, &SoundOutput::refillDue, this);
}

void SoundOutput::warnOnce(const char* what, int error) {
    if (warned_)
        return;
    warned_ = true;
    std::array<char, 256> line;
    const int length = std::snprintf(line.data(), line.size(),
                                     "plektaro: no sound: %s (%s); the strings stay silent", what,
                                     pa_strerror(error));
    if (length > 0)
        warn(std::string_view(line.data(), std::min(std::size_t(length), line.size() - 1)));
}

} // namespace plektaro::audio
