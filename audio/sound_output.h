#pragma once

#include "audio/mixer.h"

#include <cstddef>
#include <memory>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace plektaro::audio {

// The program's one sound output: a stream to the sound server's default sink, opened once and
// kept open, fed from a mixer of the clips that sound.
//
// The stream is fed by the sound library's own thread, whenever the server asks for more, so a
// busy user interface cannot make a sound stutter; it is kept BufferMs ahead of the sink while
// anything sounds and left to run dry when everything has ended. A sound starts by being mixed
// and written into the open stream at once, on the caller's thread: from a click to the first
// sample at the sink takes what the server needs to pass one write on, with nothing opened or
// negotiated per sound. A new sound over one that is still queued follows it within BufferMs.
//
// Nothing here waits for the sound server. Without one, or without a sink, the first attempt
// says so on standard error, once, and sounds stay silent; every later sound tries to connect
// again, so a server that goes away and comes back is used again from the next sound on.
class SoundOutput {
public:
    static constexpr int BufferMs = 60;
    static constexpr int RequestMs = 5; // the server asks for more in pieces of about this

    // The program's output, made on first use.
    static SoundOutput& shared();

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
    // Silences a voice within a few milliseconds of what is already queued, without a click.
    void release(Mixer::VoiceId voice);

private:
    class Lock;
    static void contextChanged(pa_context* context, void* self);
    static void streamChanged(pa_stream* stream, void* self);
    static void moreWanted(pa_stream* stream, std::size_t bytes, void* self);

    void connect();    // with the loop locked
    void disconnect(); // with the loop locked
    void fill(std::size_t bytes);
    void startPlayback();
    void warnOnce(const char* what, int error);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    Mixer mixer_; // touched only with the loop locked
    bool warned_ = false;
};

} // namespace plektaro::audio
