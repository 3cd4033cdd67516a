#pragma once

#include <plektaro/audio/pitch_detector.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_mainloop_api;

namespace plektaro::audio {

// The tuner's ear on the sound server: a recording stream from a source (the microphone, the
// instrument input), mono, fed to a pitch detector, whose readings are handed on as they come.
//
// Nothing is recorded while stopped: the stream, and the connection to the server, exist only
// between start() and stop(). Nothing here but sources() waits for the server. Without one, or
// without the source asked for, or when the stream fails or its source goes away, the listener
// hears a reading with noInput set, the reason is said once on standard error, and the program
// goes on; the next start() connects afresh.
class SoundInput {
public:
    // What the listener hears: the detector's reading (none while no note sounds), or noInput
    // when there is nothing to listen to.
    struct Reading {
        std::optional<PitchReading> pitch;
        bool noInput = false;
    };
    // A source to record from: its name, as start() takes it, and what the server calls it.
    struct Source {
        std::string name;
        std::string description;
    };
    // Called on the sound library's thread, with its lock held: hand the reading on (to the
    // screen's thread) and return; never call start(), stop() or the destructor from it.
    using Listener = std::function<void(const Reading&)>;

    // The stream's format: mono float at this rate, converted by the server from the source's.
    static constexpr double Rate = 48000.0;
    // The server hands over what it recorded in pieces of about this, so a pluck shows at once.
    static constexpr int FragmentMs = 10;
    // Readings are handed on at most this often, and at once when a note starts or ends.
    static constexpr int ReadingEveryMs = 33;
    // The longest sources() waits for the server.
    static constexpr int SourcesWaitMs = 500;

    explicit SoundInput(Listener listener);
    ~SoundInput();
    SoundInput(const SoundInput&) = delete;
    SoundInput& operator=(const SoundInput&) = delete;

    // Starts listening to `source` (empty: the server's default source), anew if listening
    // already: a fresh detector, a fresh connection. Never waits for the server.
    void start(std::string source = {});
    // Stops listening and closes the stream and the connection.
    void stop();
    // Whether the stream is open and recording.
    bool listening() const;

    // The server's sources, its default one first, the others in the server's order; none
    // without a server. Waits for the server, at most SourcesWaitMs: for a menu being opened,
    // not for the sound library's thread. Independent of start() and stop().
    static std::vector<Source> sources();

private:
    static void contextChanged(pa_context* context, void* self);
    static void streamChanged(pa_stream* stream, void* self);
    static void recorded(pa_stream* stream, std::size_t bytes, void* self);
    static void failedEarly(pa_mainloop_api* api, void* self);

    void connect();     // with the loop locked
    void disconnect();  // with the loop locked
    void closeStream(); // with the loop locked
    bool recordsAnotherSource(pa_stream* stream) const;
    void openStream(); // with the loop locked, the context ready
    void hear(const float* samples, std::size_t count);
    void handOn();
    void noInput(const char* what, int error);

    Listener listener_;
    pa_threaded_mainloop* loop_ = nullptr;
    // Touched only with the loop locked:
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::string source_; // empty: the default one
    std::unique_ptr<PitchDetector> detector_;
    bool started_ = false;
    bool everRecorded_ = false;     // the stream has been ready since the last start()
    bool noInputSaid_ = false;      // since the last start()
    bool warned_ = false;           // since the stream was last ready
    bool anyHandedOn_ = false;      // since the last start()
    bool lastHadNote_ = false;      // the last reading handed on had a note
    std::size_t sinceHandedOn_ = 0; // samples heard since the last reading was handed on
    std::size_t handOnEvery_ = 0;   // samples
    int earlyError_ = 0;            // what failedEarly() reports
};

} // namespace plektaro::audio
