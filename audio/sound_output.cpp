#include "audio/sound_output.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>

namespace plektaro::audio {

namespace {

constexpr std::size_t BytesPerFrame = OutputChannels * sizeof(std::int16_t);

constexpr std::uint32_t bytesFor(int milliseconds) {
    return std::uint32_t(OutputRate) * std::uint32_t(milliseconds) / 1000 * BytesPerFrame;
}

bool failed(pa_context_state_t state) {
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

bool failed(pa_stream_state_t state) {
    return state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
}

} // namespace

// Holds the sound library's loop lock: the loop's thread runs the callbacks with it held, so
// whatever they touch is touched by others only under it.
class SoundOutput::Lock {
public:
    explicit Lock(pa_threaded_mainloop* loop)
        : loop_(loop) {
        pa_threaded_mainloop_lock(loop_);
    }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

SoundOutput& SoundOutput::shared() {
    static SoundOutput output;
    return output;
}

SoundOutput::SoundOutput()
    : loop_(pa_threaded_mainloop_new()) {
    if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

SoundOutput::~SoundOutput() {
    if (!loop_)
        return;
    {
        const Lock lock(loop_);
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
    const Lock lock(loop_);
    connect();
}

bool SoundOutput::isOpen() const {
    if (!loop_)
        return false;
    const Lock lock(loop_);
    return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

Mixer::VoiceId SoundOutput::play(std::shared_ptr<const Clip> clip) {
    if (!loop_)
        return 0;
    const Lock lock(loop_);
    connect();
    const Mixer::VoiceId voice = mixer_.start(std::move(clip));
    fill(SIZE_MAX); // at once, as far as the stream takes it
    startPlayback();
    return voice;
}

void SoundOutput::release(Mixer::VoiceId voice) {
    if (!loop_)
        return;
    const Lock lock(loop_);
    mixer_.release(voice);
}

void SoundOutput::connect() {
    if (context_ && !failed(pa_context_get_state(context_)) &&
        (!stream_ || !failed(pa_stream_get_state(stream_))))
        return; // connected, or on the way
    disconnect();
    mixer_.clear(); // what sounded on a stream that was lost is not to come back later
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

void SoundOutput::disconnect() {
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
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
}

void SoundOutput::contextChanged(pa_context* context, void* self) {
    auto& output = *static_cast<SoundOutput*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (failed(state)) {
        output.warnOnce("no sound server", pa_context_errno(context));
        return;
    }
    if (state != PA_CONTEXT_READY || output.stream_)
        return;
    const pa_sample_spec format{PA_SAMPLE_S16LE, std::uint32_t(OutputRate),
                                std::uint8_t(OutputChannels)};
    output.stream_ = pa_stream_new(context, "Plektaro", &format, nullptr);
    if (!output.stream_) {
        output.warnOnce("the sound server refused a stream", pa_context_errno(context));
        return;
    }
    pa_stream_set_state_callback(output.stream_, &SoundOutput::streamChanged, self);
    pa_stream_set_write_callback(output.stream_, &SoundOutput::moreWanted, self);
    // Kept short: the sink runs only BufferMs behind what is written, and asks for more every
    // RequestMs. After running dry, the stream starts again as soon as one piece has come.
    const pa_buffer_attr buffer{std::uint32_t(-1), bytesFor(BufferMs), bytesFor(RequestMs),
                                bytesFor(RequestMs), std::uint32_t(-1)};
    if (pa_stream_connect_playback(output.stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY,
                                   nullptr, nullptr) < 0)
        output.warnOnce("the sound server refused a stream", pa_context_errno(context));
}

void SoundOutput::streamChanged(pa_stream* stream, void* self) {
    auto& output = *static_cast<SoundOutput*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (failed(state))
        output.warnOnce("the sound stream failed", pa_context_errno(pa_stream_get_context(stream)));
    else if (state == PA_STREAM_READY) {
        output.fill(SIZE_MAX); // sounds started while the stream was being opened
        output.startPlayback();
    }
}

void SoundOutput::moreWanted(pa_stream*, std::size_t bytes, void* self) {
    static_cast<SoundOutput*>(self)->fill(bytes);
}

// Mixes up to `bytes` (as much as the stream takes, at most) into the stream; nothing once
// every voice has ended, so the stream runs dry.
void SoundOutput::fill(std::size_t bytes) {
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY || !mixer_.sounding())
        return;
    const std::size_t writable = pa_stream_writable_size(stream_);
    if (writable == std::size_t(-1))
        return;
    std::size_t size = std::min(bytes, writable) / BytesPerFrame * BytesPerFrame;
    if (size == 0)
        return;
    void* buffer = nullptr;
    if (pa_stream_begin_write(stream_, &buffer, &size) < 0 || !buffer)
        return;
    size = size / BytesPerFrame * BytesPerFrame;
    mixer_.mix(std::span(static_cast<std::int16_t*>(buffer), size / sizeof(std::int16_t)));
    pa_stream_write(stream_, buffer, size, nullptr, 0, PA_SEEK_RELATIVE);
    if (!mixer_.sounding())
        startPlayback(); // the last of it, however little, plays out now
}

// The server holds a stream back until it has a buffer's worth queued; a sound that is written
// at once, or a last piece shorter than that, is to play now instead.
void SoundOutput::startPlayback() {
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY)
        return;
    if (pa_operation* started = pa_stream_trigger(stream_, nullptr, nullptr))
        pa_operation_unref(started);
}

void SoundOutput::warnOnce(const char* what, int error) {
    if (warned_)
        return;
    warned_ = true;
    // One write to standard error: the program keeps no log of its own.
    char line[256];
    const int length =
        std::snprintf(line, sizeof line, "plektaro: no sound: %s (%s); the strings stay silent\n",
                      what, pa_strerror(error));
    if (length > 0)
        std::fwrite(line, 1, std::min(std::size_t(length), sizeof line - 1), stderr);
}

} // namespace plektaro::audio
