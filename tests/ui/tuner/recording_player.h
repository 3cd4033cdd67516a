#pragma once

#include <plektaro/ui/sound/sound_player.h>

#include <functional>
#include <string>
#include <vector>

namespace plektaro::test {

// Players that sound nothing and write what they are told to one shared log, one entry per call:
// "make A.wav", "reset A.wav", "play A.wav", "drop A.wav" (destroyed).
class Recorder {
public:
    std::vector<std::string> log;
    // Runs inside every play(), while the screen's handler is still on the stack.
    std::function<void()> onPlay;
    // How long every player says its sound lasts.
    double seconds = 1.0;

    sound::SoundPlayerFactory factory() {
        return [this](const QString& fileName) -> std::unique_ptr<sound::SoundPlayer> {
            return std::make_unique<Player>(fileName, *this);
        };
    }

    // Whether the player of `fileName` was told to play and not reset since.
    bool sounding(const std::string& fileName) const {
        bool sounding = false;
        for (const std::string& entry : log) {
            if (entry == "play " + fileName)
                sounding = true;
            else if (entry == "reset " + fileName || entry == "drop " + fileName)
                sounding = false;
        }
        return sounding;
    }

private:
    class Player : public sound::SoundPlayer {
    public:
        Player(const QString& fileName, Recorder& recorder)
            : SoundPlayer(fileName)
            , recorder_(recorder) {
            record("make");
        }
        ~Player() override { record("drop"); }
        void reset() override { record("reset"); }
        void play() override {
            record("play");
            if (recorder_.onPlay)
                recorder_.onPlay();
        }
        double seconds() const override { return recorder_.seconds; }

    private:
        void record(const char* what) {
            recorder_.log.push_back(std::string(what) + " " + fileName().toStdString());
        }
        Recorder& recorder_;
    };
};

} // namespace plektaro::test
