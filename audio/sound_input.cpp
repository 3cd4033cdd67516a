#include <plektaro/audio/sound_input.h>

#include <plektaro/audio/pulse_loop.h>

#include <plektaro/audio/warning.h>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop-api.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

namespace plektaro::audio {

namespace {

constexpr std::size_t samplesFor(int milliseconds) {
    return std::size_t(SoundInput::Rate) * std::size_t(milliseconds) / 1000;
}

} // namespace

SoundInput::SoundInput(Listener listener)
    : listener_(std::move(listener))
    , loop_(pa_threaded_mainloop_new())
    , handOnEvery_(samplesFor(ReadingEveryMs)) {
    if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

SoundInput::~SoundInput() {
    if (!loop_)
        return;
    {
        const LoopLock lock(loop_);
        disconnect();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void SoundInput::start(std::string source) {
    if (!loop_) {
        // No loop, no thread of its own: the only way left to say so is from here.
        started_ = true;
        noInputSaid_ = false;
        noInput("the sound library could not start its thread", PA_ERR_INTERNAL);
        return;
    }
    // Made here, on the caller's thread: the sound library's allocates nothing.
    auto detector = std::make_unique<PitchDetector>(Rate);
    const LoopLock lock(loop_);
    disconnect();
    source_ = std::move(source);
    detector_ = std::move(detector);
    started_ = true;
    everRecorded_ = false;
    noInputSaid_ = false;
    anyHandedOn_ = false;
    lastHadNote_ = false;
    sinceHandedOn_ = 0;
    connect();
}

void SoundInput::stop() {
    if (!loop_) {
        started_ = false;
        return;
    }
    const LoopLock lock(loop_);
    disconnect();
    started_ = false;
}

bool SoundInput::listening() const {
    if (!loop_)
        return false;
    const LoopLock lock(loop_);
    return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void SoundInput::connect() {
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Plektaro tuner");
    if (context_) {
        pa_context_set_state_callback(context_, &SoundInput::contextChanged, this);
        // Never start a sound server of our own: without one the tuner has nothing to hear.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0)
            return;
        earlyError_ = pa_context_errno(context_);
    } else {
        earlyError_ = PA_ERR_INTERNAL;
    }
    disconnect();
    // Said from the sound library's thread, like every other reading, once start() has returned.
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), &SoundInput::failedEarly, this);
}

void SoundInput::failedEarly(pa_mainloop_api*, void* self) {
    auto& input = *static_cast<SoundInput*>(self);
    if (input.started_ && !input.context_) // not stopped or started again since
        input.noInput("no sound server", input.earlyError_);
}

// Closes the stream and the connection; nothing is recorded after this.
void SoundInput::disconnect() {
    closeStream();
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
}

void SoundInput::closeStream() {
    if (!stream_)
        return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

// Whether the server records `stream` from another source than the one asked for (by name, or
// through PULSE_SOURCE, which the sound library reads for the default): PipeWire records from its
// default source when the one asked for is not there, and the tuner would show the pitch of an
// input the guitarist did not choose.
bool SoundInput::recordsAnotherSource(pa_stream* stream) const {
    const char* asked = source_.empty() ? std::getenv("PULSE_SOURCE") : source_.c_str();
    const char* recording = pa_stream_get_device_name(stream);
    return asked && *asked && recording && std::strcmp(asked, recording) != 0;
}

void SoundInput::contextChanged(pa_context* context, void* self) {
    auto& input = *static_cast<SoundInput*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (failed(state))
        input.noInput("no sound server", pa_context_errno(context));
    else if (state == PA_CONTEXT_READY && !input.stream_)
        input.openStream();
}

void SoundInput::openStream() {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, std::uint32_t(Rate), 1};
    stream_ = pa_stream_new(context_, "Tuner", &format, nullptr);
    if (!stream_) {
        noInput("the sound server refused a recording stream", pa_context_errno(context_));
        return;
    }
    pa_stream_set_state_callback(stream_, &SoundInput::streamChanged, this);
    pa_stream_set_read_callback(stream_, &SoundInput::recorded, this);
    // Pieces of FragmentMs: the server's default is seconds, which a tuner would show late.
    const auto fragment = std::uint32_t(samplesFor(FragmentMs) * sizeof(float));
    const pa_buffer_attr buffer{std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1),
                                std::uint32_t(-1), fragment};
    const char* device = source_.empty() ? nullptr : source_.c_str();
    if (pa_stream_connect_record(stream_, device, &buffer, PA_STREAM_ADJUST_LATENCY) < 0) {
        const int error = pa_context_errno(context_);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_unref(stream_);
        stream_ = nullptr; // the next start() tries again
        noInput("the sound server refused a recording stream", error);
    }
}

void SoundInput::streamChanged(pa_stream* stream, void* self) {
    auto& input = *static_cast<SoundInput*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        if (input.recordsAnotherSource(stream)) {
            input.noInput("cannot record from the source asked for", PA_ERR_NOENTITY);
            input.closeStream(); // the sound library holds the stream while it calls back
            return;
        }
        input.everRecorded_ = true;
        input.warned_ = false; // a failure from now on is news
    } else if (failed(state)) {
        const int error = pa_context_errno(pa_stream_get_context(stream));
        if (input.everRecorded_)
            input.noInput("the source went away", error);
        else
            input.noInput(input.source_.empty() ? "cannot record from the default source"
                                                : "cannot record from the source asked for",
                          error);
    }
}

// Everything the server has recorded, into the detector. A hole (data lost by the server, or
// never recorded) is skipped: the detector hears the sound on either side of it as one.
void SoundInput::recorded(pa_stream* stream, std::size_t, void* self) {
    auto& input = *static_cast<SoundInput*>(self);
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        if (data)
            input.hear(static_cast<const float*>(data), bytes / sizeof(float));
        pa_stream_drop(stream);
    }
}

// Pushed a hop at a time, so that a note starting or ending is handed on with the hop that
// shows it.
void SoundInput::hear(const float* samples, std::size_t count) {
    if (!detector_)
        return;
    const std::size_t hop = detector_->hopFrames();
    for (std::size_t at = 0; at < count; at += hop) {
        const std::size_t n = std::min(hop, count - at);
        detector_->push(std::span(samples + at, n));
        sinceHandedOn_ += n;
        handOn();
    }
}

// Hands the detector's reading on: the first one after start(), one when a note starts or ends,
// and one every ReadingEveryMs while a note sounds.
void SoundInput::handOn() {
    const std::optional<PitchReading> reading = detector_->reading();
    const bool hasNote = reading.has_value();
    const bool changed = !anyHandedOn_ || hasNote != lastHadNote_;
    if (!changed && !(hasNote && sinceHandedOn_ >= handOnEvery_))
        return;
    // Counted on from the last one, not from this hop: ReadingEveryMs apart on average, though
    // readings come only with hops.
    sinceHandedOn_ = changed ? 0 : std::min(sinceHandedOn_ - handOnEvery_, handOnEvery_);
    anyHandedOn_ = true;
    lastHadNote_ = hasNote;
    if (listener_)
        listener_(Reading{reading, false});
}

// The listener hears that there is nothing to listen to, once a start(), and standard error
// hears why, once until a stream has recorded again. Allocates nothing: called on the sound
// library's thread.
void SoundInput::noInput(const char* what, int error) {
    if (!started_ || noInputSaid_)
        return;
    noInputSaid_ = true;
    lastHadNote_ = false;
    if (!warned_) {
        warned_ = true;
        std::array<char, 256> line;
        const int length = std::snprintf(line.data(), line.size(), "plektaro: no input: %s (%s)",
                                         what, pa_strerror(error));
        if (length > 0)
            warn(std::string_view(line.data(), std::min(std::size_t(length), line.size() - 1)));
    }
    if (listener_)
        listener_(Reading{std::nullopt, true});
}

namespace {

// What sources() gathers while its own loop runs.
struct SourceList {
    std::string defaultName;
    std::vector<SoundInput::Source> sources;
    int pending = 0; // answers still awaited
    bool failed = false;
};

void serverInfo(pa_context*, const pa_server_info* info, void* list) {
    auto& l = *static_cast<SourceList*>(list);
    if (info && info->default_source_name)
        l.defaultName = info->default_source_name;
    --l.pending;
}

void sourceInfo(pa_context*, const pa_source_info* info, int last, void* list) {
    auto& l = *static_cast<SourceList*>(list);
    if (last != 0) {
        if (last < 0)
            l.failed = true;
        --l.pending;
        return;
    }
    if (info)
        l.sources.push_back(
            {info->name ? info->name : "", info->description ? info->description : ""});
}

} // namespace

// On a loop of its own, run on the caller's thread: the listening stream's loop is not kept
// waiting, and sources() works the same whether listening or not.
std::vector<SoundInput::Source> SoundInput::sources() {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return {};
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Plektaro tuner");
    SourceList list;
    bool asked = false;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(SourcesWaitMs);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (failed(state) || list.failed)
                break;
            if (state == PA_CONTEXT_READY && !asked) {
                asked = true;
                for (pa_operation* o :
                     {pa_context_get_server_info(context, &serverInfo, &list),
                      pa_context_get_source_info_list(context, &sourceInfo, &list)}) {
                    if (o) {
                        ++list.pending;
                        pa_operation_unref(o);
                    }
                }
                if (list.pending < 2) {
                    list.failed = true;
                    break;
                }
            }
            if (asked && list.pending == 0)
                break;
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || pa_mainloop_prepare(loop, int(left.count())) < 0 ||
                pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                break;
        }
    }
    const bool complete = asked && list.pending == 0 && !list.failed;
    if (context) {
        // Callbacks still pending point at `list`: they die with the context, unheard.
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    if (!complete)
        return {};
    auto& found = list.sources;
    const auto isDefault = [&](const Source& s) { return s.name == list.defaultName; };
    if (const auto d = std::find_if(found.begin(), found.end(), isDefault); d != found.end())
        std::rotate(found.begin(), d, d + 1);
    return std::move(found);
}

} // namespace plektaro::audio
