/*
 * Draws a tuner reading as rows of text and a needle, and gives a screen reader the same reading
 * at a limited rate. present() is the way in: it stores the new state, asks for a repaint and has
 * speak() announce it, at once or when the timer runs out. The paint code and the text methods
 * derive what they show from that stored state, while the spoken text and cents are separate
 * copies that may lag behind it. The accessible wrapper, made by a factory installed with the
 * first display, reads only those copies.
 */
#include <plektaro/ui/tuner/pitch_display.h>

#include <plektaro/ui/text/text.h>
#include <plektaro/ui/toolkit/appearance.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QMargins>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace plektaro::screens {

using namespace toolkit;

namespace {

constexpr FontSpec NoteFont{.points = 26.0, .bold = true};
constexpr FontSpec CentsFont{.points = 13.0, .bold = true};
constexpr FontSpec SmallFont{.points = 8.0};
constexpr FontSpec StateFont{.points = 10.0, .bold = true};

// The scale's marks, in cents; the needle lies at the square root of its share of the scale, so
// that the last few cents, where tuning is decided, take half of each side.
constexpr std::array<double, 5> MarkCents{1.0, 5.0, 10.0, 25.0, 50.0};

// Maps cents to a share of one side of the scale, -1 to 1, keeping the sign. 12.5 cents is 0.25 of
// the scale, and its root puts the needle halfway out; 50 cents gives 1, and so does 80, since the
// clamp comes first. The root is taken of the absolute value because a negative number has no real
// one.
double needleShare(double cents) {
    const double c = std::clamp(cents / PitchDisplay::ScaleCents, -1.0, 1.0);
    return std::copysign(std::sqrt(std::abs(c)), c);
}

QColor inTuneColour() {
    return toQColor(Green);
}
QColor offColour() {
    return toQColor(Yellow);
}
QColor textColour() {
    return toQColor(White);
}
QColor dimColour() {
    return QColor(0x80, 0x80, 0x80);
}
QColor unlitBandColour() {
    return QColor(0x00, 0x50, 0x00);
}

// The display's rows, top to bottom inside its frame (the top margin clears the frame's
// caption), in pixels: each row's height and the gap above it. The state line takes the rest.
constexpr QMargins Inside{6, 14, 6, 6};
constexpr int NoteHeight = 46;
constexpr int StringHeight = 16;
constexpr int GapAboveCents = 2;
constexpr int CentsHeight = 22;
constexpr int GapAboveNeedle = 3;
constexpr int NeedleHeight = 46;
constexpr int GapAboveState = 3;

// The row of `height` pixels `gap` pixels below `above`, across `inside`.
QRect rowBelow(const QRect& inside, const QRect& above, int gap, int height) {
    // QRect::bottom() is the last row of pixels inside the rectangle, one less than top plus
    // height, hence the + 1: below a row that starts at 14 and is 46 high (bottom 59), a gap of 0
    // starts the next at 60.
    return {inside.left(), above.bottom() + 1 + gap, inside.width(), height};
}

// The needle's scale within its row, in pixels: the axis lies AxisDepth below the row's top and
// ends ScaleInset inside its sides; the marks and the pointer stand on it, the labels below.
constexpr double ScaleInset = 8.0;
constexpr double AxisDepth = 26.0;
constexpr double BandAbove = 14.0; // the in-tune band
constexpr double BandBelow = 2.0;
constexpr double ZeroMarkAbove = 16.0;
constexpr double ZeroMarkBelow = 4.0;
constexpr double MarkLength = 5.0;
constexpr double EndMarkLength = 8.0; // at the scale's ends
constexpr double LabelGap = 5.0;      // "flat", "0" and "sharp" below the axis
constexpr double PointerTipGap = 1.0; // the pointer's tip above the axis
constexpr double PointerHeight = 20.0;
constexpr double PointerHalfWidth = 5.0;

// The display as a screen reader sees it: text that says the reading, and the cents as a value.
class PitchDisplayAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit PitchDisplayAccessible(PitchDisplay* display)
        : QAccessibleWidget(display, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Value)
            return display()->spoken();
        if (t == QAccessible::Description)
            return PitchDisplay::tr("The tuner's reading of the string heard");
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The value interface is a second base class at its own address within the object, so the
        // pointer has to be converted to that base before it becomes a void*; a bare `this` would
        // point at the wrong part.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return display()->spokenCents().value_or(0.0); }
    void setCurrentValue(const QVariant&) override {} // a reading, not a control
    QVariant maximumValue() const override { return PitchDisplay::ScaleCents; }
    QVariant minimumValue() const override { return -PitchDisplay::ScaleCents; }
    QVariant minimumStepSize() const override { return 0.1; }

private:
    PitchDisplay* display() const { return static_cast<PitchDisplay*>(widget()); }
};

QAccessibleInterface* accessibleDisplay(const QString& className, QObject* object) {
    // Qt offers a factory the object's class name and those of its base classes; the name match is
    // what makes the cast below valid. Null leaves the object to other factories or to Qt's own.
    if (className == QLatin1String(PitchDisplay::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new PitchDisplayAccessible(static_cast<PitchDisplay*>(object));
    return nullptr;
}

} // namespace

PitchDisplay::PitchDisplay(QWidget* parent)
    : Frame(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleDisplay);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("pitchDisplay"));
    setBackColour(Black);
    setForeColour(White);
    setCaption(tr("Listening"));
    speakTimer_.setSingleShot(true);
    speakTimer_.setInterval(SpeakEveryMs);
    // Runs SpeakEveryMs after the last announcement. With changes at 0, 100 and 200 ms, the first
    // is spoken at once, the second never, and the third at 250 ms, which starts the timer again.
    // With nothing pending the timer stays stopped, and the next change is spoken at once.
    connect(&speakTimer_, &QTimer::timeout, this, [this] {
        if (speakPending_)
            speak();
    });
    spoken_ = spokenNow();
}

void PitchDisplay::present(const Heard& heard) {
    if (heard == heard_)
        return;
    heard_ = heard;
    update();
    // At most one change every SpeakEveryMs reaches a screen reader: the latest.
    if (speakTimer_.isActive())
        speakPending_ = true;
    else
        speak();
}

// Announces heard_ if its text or cents differ from the last announcement. A change that touches
// neither, such as fading alone, is repainted but not spoken and does not start the timer, so it
// delays no later change.
void PitchDisplay::speak() {
    speakPending_ = false;
    const QString now = spokenNow();
    const std::optional<double> cents =
        heard_.kind == Heard::Kind::Note ? std::optional(heard_.reading.cents) : std::nullopt;
    if (now == spoken_ && cents == spokenCents_)
        return;
    const bool nameChanged = now != spoken_;
    spoken_ = now;
    spokenCents_ = cents;
    speakTimer_.start();
    if (!QAccessible::isActive())
        return;
    if (nameChanged) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    QAccessibleValueChangeEvent event(this, spokenCents_.value_or(0.0));
    QAccessible::updateAccessibility(&event);
}

QString PitchDisplay::spokenNow() const {
    switch (heard_.kind) {
    case Heard::Kind::NoInput:
        return tr("No input");
    case Heard::Kind::Waiting:
        return heard_.ownSound ? tr("Reference string playing") : tr("Listening, no string heard");
    case Heard::Kind::Note:
        break;
    }
    QString text = text::toQString(spokenReadingOf(heard_.reading));
    if (heard_.ownSound)
        text += tr(", held while the reference string plays");
    return text;
}

QString PitchDisplay::noteText() const {
    if (heard_.kind != Heard::Kind::Note)
        return QStringLiteral("–");
    return text::toQString(noteNameOf(heard_.reading.note));
}

QString PitchDisplay::stringText() const {
    if (heard_.kind != Heard::Kind::Note)
        return {};
    const StringIndex string = heard_.reading.string;
    return tr("String %1 · %2")
        .arg(string)
        .arg(text::toQString(noteNameOf(openStringNote(heard_.tuning, string))));
}

QString PitchDisplay::centsText() const {
    if (heard_.kind != Heard::Kind::Note)
        return {};
    return tr("%1 cents").arg(text::toQString(centsTextOf(heard_.reading.cents)));
}

QString PitchDisplay::stateText() const {
    // The order of the tests is the order of precedence: a missing input hides everything else,
    // and a reference string playing hides both the waiting text and the verdict on a held note. A
    // fading note keeps its verdict; only its colour changes.
    if (heard_.kind == Heard::Kind::NoInput)
        return tr("No input");
    if (heard_.ownSound)
        return tr("Reference playing");
    if (heard_.kind == Heard::Kind::Waiting)
        return tr("Pluck a string");
    if (heard_.reading.inTune())
        return tr("In tune");
    return heard_.reading.cents < 0 ? tr("Flat") : tr("Sharp");
}

void PitchDisplay::paintContent(QPainter& painter) {
    Frame::paintContent(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool note = heard_.kind == Heard::Kind::Note;
    // Live means the string is heard now. A reading that is fading, or held under the tuner's own
    // sound, is drawn grey whether in tune or not, because main tests live first.
    const bool live = note && !heard_.fading && !heard_.ownSound;
    const bool inTune = note && heard_.reading.inTune();
    const QColor main = !live ? dimColour() : inTune ? inTuneColour() : textColour();

    // In a frame 193 pixels high the inside runs from 14 to 186: the note takes 14 to 59, the
    // string 60 to 75, the cents 78 to 99, the needle 103 to 148, and the state line the 35 pixels
    // from 152 on. A lower frame shrinks only the state line.
    const QRect inside = rect().marginsRemoved(Inside);
    const QRect noteArea(inside.left(), inside.top(), inside.width(), NoteHeight);
    const QRect stringArea = rowBelow(inside, noteArea, 0, StringHeight);
    const QRect centsArea = rowBelow(inside, stringArea, GapAboveCents, CentsHeight);
    const QRect needleArea = rowBelow(inside, centsArea, GapAboveNeedle, NeedleHeight);
    const int stateTop = needleArea.bottom() + 1 + GapAboveState;
    const QRect stateArea(inside.left(), stateTop, inside.width(), inside.bottom() - stateTop + 1);

    painter.setPen(main);
    painter.setFont(toQFont(NoteFont));
    painter.drawText(noteArea, Qt::AlignCenter, noteText());
    painter.setFont(toQFont(SmallFont));
    painter.setPen(note ? textColour() : dimColour());
    painter.drawText(stringArea, Qt::AlignCenter, stringText());
    painter.setPen(main);
    painter.setFont(toQFont(CentsFont));
    painter.drawText(centsArea, Qt::AlignCenter, centsText());
    paintNeedle(painter, needleArea);

    // Red whenever there is no input. A live note out of tune turns this line and the pointer
    // yellow, while the note and cents above stay white.
    const QColor stateColour = heard_.kind == Heard::Kind::NoInput ? toQColor(Red)
                               : live && inTune                    ? inTuneColour()
                               : live                              ? offColour()
                                                                   : dimColour();
    painter.setPen(stateColour);
    painter.setFont(toQFont(StateFont));
    painter.drawText(stateArea, Qt::AlignCenter, stateText());
}

void PitchDisplay::paintNeedle(QPainter& painter, const QRect& area) const {
    const double half = area.width() / 2.0 - ScaleInset;
    const double centre = area.left() + area.width() / 2.0;
    const double axis = area.top() + AxisDepth;
    // The band, the marks and the pointer all take their horizontal position from here, so they
    // share one square-root scale. In a row 140 pixels wide, half is 62, and 12.5 cents flat lies
    // 31 pixels left of the centre.
    const auto xOf = [&](double cents) { return centre + half * needleShare(cents); };

    // The in-tune band, lit while the string is in tune.
    const bool note = heard_.kind == Heard::Kind::Note;
    const bool live = note && !heard_.fading && !heard_.ownSound;
    const bool inTune = live && heard_.reading.inTune();
    const QRectF band(QPointF(xOf(-InTuneCents), axis - BandAbove),
                      QPointF(xOf(InTuneCents), axis + BandBelow));
    // Painted first, so that the axis, the marks and the pointer lie over it.
    painter.fillRect(band, inTune ? inTuneColour() : unlitBandColour());

    painter.setPen(QPen(textColour(), 1.0));
    painter.drawLine(QPointF(centre - half, axis), QPointF(centre + half, axis));
    painter.drawLine(QPointF(centre, axis - ZeroMarkAbove), QPointF(centre, axis + ZeroMarkBelow));
    for (double cents : MarkCents) {
        const double length = cents == ScaleCents ? EndMarkLength : MarkLength;
        for (double side : {-1.0, 1.0})
            painter.drawLine(QPointF(xOf(side * cents), axis - length),
                             QPointF(xOf(side * cents), axis));
    }
    painter.setFont(toQFont(SmallFont));
    const QRectF labels(area.left(), axis + LabelGap, area.width(),
                        area.bottom() - axis - LabelGap);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignTop, tr("flat"));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignTop, tr("sharp"));
    painter.drawText(labels, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("0"));

    if (!note)
        return;
    const double x = xOf(heard_.reading.cents);
    const QColor colour = !live ? dimColour() : inTune ? inTuneColour() : offColour();
    QPainterPath pointer;
    // A triangle standing on its tip: 10 pixels wide at 20 above the axis, narrowing to a point 1
    // pixel above it.
    pointer.moveTo(x, axis - PointerTipGap);
    pointer.lineTo(x - PointerHalfWidth, axis - PointerHeight);
    pointer.lineTo(x + PointerHalfWidth, axis - PointerHeight);
    pointer.closeSubpath();
    painter.fillPath(pointer, colour);
}

} // namespace plektaro::screens
