#pragma once

#include <plektaro/core/tuner_reading.h>
#include <plektaro/core/tunings.h>
#include <plektaro/ui/toolkit/windows.h>

#include <QString>
#include <QTimer>

#include <optional>

namespace plektaro::screens {

// What the tuner has heard, as the display shows it.
struct Heard {
    enum class Kind {
        Waiting, // listening, no string sounds
        Note,    // a string sounds: `reading`
        NoInput, // nothing to listen to
    };
    Kind kind = Kind::Waiting;
    TunerReading reading{}; // for Note
    TuningId tuning = TuningId::Standard;
    // The detector has lost the note and shows the last reading for a moment.
    bool fading = false;
    // One of the tuner's own string sounds plays: what is heard now is not the guitar, so the
    // display keeps what it showed before, marked.
    bool ownSound = false;

    bool operator==(const Heard&) const = default;
};

// The listening tuner's display, a frame beside the strings: the note with its octave, the
// string of the tuning on view it is nearest, the cents as a number and on a needle, and the
// state in words ("In tune", "Flat", "Sharp", "No input", …). A screen reader finds the reading
// in its name and its value (the cents), updated at most every SpeakEveryMs.
class PitchDisplay : public toolkit::Frame {
    Q_OBJECT
public:
    static constexpr int SpeakEveryMs = 250;
    // The needle's scale ends here; beyond, it rests against the end.
    static constexpr double ScaleCents = 50.0;

    explicit PitchDisplay(QWidget* parent);

    void present(const Heard& heard);
    const Heard& heard() const { return heard_; }

    // The texts on view: the note ("E2", or "–"), the string ("String 1 · E2"), the cents
    // ("+5.0 cents") and the state line.
    QString noteText() const;
    QString stringText() const;
    QString centsText() const;
    QString stateText() const;
    // What a screen reader hears now ("E2, 3.5 cents flat"), and the cents it reads as the
    // value (none without a note).
    const QString& spoken() const { return spoken_; }
    std::optional<double> spokenCents() const { return spokenCents_; }

protected:
    void paintContent(QPainter& painter) override;

private:
    QString spokenNow() const;
    void speak();
    void paintNeedle(QPainter& painter, const QRect& area) const;

    Heard heard_;
    QString spoken_;
    std::optional<double> spokenCents_;
    QTimer speakTimer_;
    bool speakPending_ = false;
};

} // namespace plektaro::screens
