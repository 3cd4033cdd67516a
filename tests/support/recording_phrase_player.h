#pragma once

// A phrase player that sounds nothing and keeps every phrase it is told to play, in order.
#include <plektaro/audio/phrase.h>
#include <plektaro/ui/sound/sound_player.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <vector>

namespace plektaro::audio {

// How a failed expectation shows a phrase: "Strum {48 52 55}".
inline void PrintTo(const Phrase& phrase, std::ostream* os) {
    *os << (phrase.kind == Phrase::Kind::Strum ? "Strum {" : "Run {");
    for (std::size_t i = 0; i < phrase.notes.size(); ++i)
        *os << (i ? " " : "") << phrase.notes[i];
    *os << '}';
}

} // namespace plektaro::audio

namespace plektaro::test {

class PhraseLog {
public:
    std::vector<audio::Phrase> played;

    // Makes players that write to this log; the log must outlive them.
    sound::PhrasePlayerFactory factory() {
        return [this] { return std::make_unique<Player>(*this); };
    }

private:
    class Player : public sound::PhrasePlayer {
    public:
        explicit Player(PhraseLog& log)
            : log_(log) {}
        void play(const audio::Phrase& phrase) override { log_.played.push_back(phrase); }

    private:
        PhraseLog& log_;
    };
};

} // namespace plektaro::test
