/*
 * Paints a ScaleDiagram as a fretboard image in two stages: the constructor paints a board for
 * each hand once, and paint() copies one and adds the title, markers and footer. The constructor's
 * order matters, since the choice of signs decides the lettering, and the boards need the
 * lettering. Wood, fret numbers and markers take their places from stringY, fretWireX and
 * markerCentre, so they agree on where a fret lies. Finished markers collect in markers_, which
 * fills as paint() meets new names.
 */
#include <plektaro/tools/content/scale_picture.h>

#include <plektaro/ui/text/text.h>

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QRawFont>

#include <algorithm>
#include <array>

namespace plektaro::content {
namespace {

using namespace layout;

constexpr QRgb BackgroundColour = qRgb(0xFA, 0xF8, 0xF3);
constexpr QRgb TextColour = qRgb(0x22, 0x22, 0x22);
constexpr QRgb QuietTextColour = qRgb(0x77, 0x72, 0x6A);
constexpr QRgb BoardColour = qRgb(0x4B, 0x30, 0x22); // rosewood
constexpr QRgb InlayColour = qRgb(0xCF, 0xC4, 0xAE); // mother of pearl
constexpr QRgb FretColour = qRgb(0xC6, 0xC9, 0xCE);
constexpr QRgb NutColour = qRgb(0xEE, 0xE8, 0xD8);
constexpr QRgb PlainStringColour = qRgb(0xC8, 0xC8, 0xC8);
constexpr QRgb WoundStringColour = qRgb(0xC8, 0xB0, 0x80);
constexpr QRgb MarkerTextColour = qRgb(0xFF, 0xFF, 0xFF);

constexpr int MarkerOutline = 1;
constexpr int InlayRadius = 4;
constexpr int FretWireWidth = 2;
constexpr int BoardOverhang = StringSpacing / 2; // board beyond the outer strings
constexpr int KeyRadius = 5;                     // the colour key's discs
constexpr int NotesIndent = 40;                  // the note names after their label
constexpr int LabelGap = 8;                      // between a label and what it labels

// Names at the left, high E on top, written as tablature writes them.
constexpr std::array<std::string_view, StringCount> StringNames{"E", "A", "D", "G", "B", "e"};
// Thickness of each string in pixels, low E first; the three lowest are wound.
constexpr std::array<double, StringCount> StringWidths{2.6, 2.2, 1.8, 1.4, 1.1, 0.9};
constexpr int WoundStrings = 3;

// Frets with a position dot; the twelfth has two.
constexpr std::array<int, 6> InlayFrets{3, 5, 7, 9, 12, 15};
// This fret must also stand in InlayFrets, because the loop that draws the dots visits only those
// frets.
constexpr int DoubleInlayFret = 12;

// DejaVu Sans has the music flat and sharp; Liberation Sans, the fallback, does not.
constexpr std::array<const char*, 2> FontFamilies{"DejaVu Sans", "Liberation Sans"};
constexpr int TitlePixels = 15;
constexpr int TextPixels = 11;
constexpr int MarkerPixels = 10;
constexpr int NumberPixels = 9;
constexpr double SignScale = 1.3; // flats and sharps beside letters of the same font

QFont makeFont(int pixels, bool bold) {
    QFont font;
    font.setFamilies({FontFamilies[0], FontFamilies[1]});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A raw font is one physical face, so glyphs that Qt would borrow from another font when drawing
// do not count. If no valid face is found the answer is false, which leads to the ASCII signs.
bool hasMusicSigns(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    return raw.isValid() && raw.supportsCharacter(QChar(0x266D)) &&
           raw.supportsCharacter(QChar(0x266F));
}

bool isSign(QChar c) {
    return c == QChar(0x266D) || c == QChar(0x266F);
}

int stringY(StringIndex string) {
    return TopStringY + (LastString - string) * StringSpacing;
}

// Fret 0 gives the nut's right edge, 37 + 4 = 41, and fret 1 gives 69. The space where a fret is
// pressed lies left of its wire, so its middle is half a FretSpacing back.
int fretWireX(int fret) {
    return NutLeft + NutWidth + fret * FretSpacing;
}

void drawDisc(QPainter& p, QPointF centre, double radius, QRgb fill) {
    p.setPen(QPen(QColor(fill).darker(150), MarkerOutline));
    p.setBrush(QColor(fill));
    // The pen straddles the ellipse's edge by half a pixel on each side, so taking 0.5 off makes
    // the outline end exactly at `radius`.
    p.drawEllipse(centre, radius - 0.5, radius - 0.5);
}

// The fretboard's wood, inlays, fret wires, nut and strings, right-handed.
void paintWood(QPainter& p) {
    const int top = stringY(LastString) - BoardOverhang;
    const int bottom = stringY(FirstString) + BoardOverhang;
    const int right = fretWireX(LastFretShown) + FretWireWidth;
    p.fillRect(QRect(NutLeft, top, right - NutLeft, bottom - top), QColor(BoardColour));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(InlayColour));
    const double middle = (top + bottom) / 2.0;
    for (int fret : InlayFrets) {
        const double x = fretWireX(fret) - FretSpacing / 2.0;
        if (fret == DoubleInlayFret) {
            p.drawEllipse(QPointF(x, middle - StringSpacing), InlayRadius, InlayRadius);
            p.drawEllipse(QPointF(x, middle + StringSpacing), InlayRadius, InlayRadius);
        } else {
            p.drawEllipse(QPointF(x, middle), InlayRadius, InlayRadius);
        }
    }

    for (int fret = 1; fret <= LastFretShown; ++fret)
        p.fillRect(QRect(fretWireX(fret) - FretWireWidth / 2, top, FretWireWidth, bottom - top),
                   QColor(FretColour));
    p.fillRect(QRect(NutLeft, top, NutWidth, bottom - top), QColor(NutColour));

    // Strings run from the open markers' column to the end of the board.
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const auto i = slotOf(s);
        const bool wound = static_cast<int>(i) < WoundStrings;
        p.setPen(QPen(QColor(wound ? WoundStringColour : PlainStringColour), StringWidths[i],
                      Qt::SolidLine, Qt::FlatCap));
        // Drawn last so that the strings lie over the nut and wires. They start at 26 - 9 - 2 =
        // 15, two pixels beyond an open string's marker.
        p.drawLine(QPointF(OpenMarkerX - MarkerRadius - 2, stringY(s)), QPointF(right, stringY(s)));
    }
}

} // namespace

ScalePicturePainter::ScalePicturePainter() {
    // The regular and the bold face are tested apart, since a family may have the signs in only
    // one. All texts share one set of signs, so both faces must have them.
    if (hasMusicSigns(makeFont(TextPixels, false)) && hasMusicSigns(makeFont(MarkerPixels, true)))
        signs_ = MusicSigns;
    title_ = lettering(TitlePixels, true);
    text_ = lettering(TextPixels, false);
    markerText_ = lettering(MarkerPixels, true);
    numbers_ = makeFont(NumberPixels, false);
    board_ = paintBoard(Handedness::Right);
    leftHandedBoard_ = paintBoard(Handedness::Left);
}

ScalePicturePainter::Lettering ScalePicturePainter::lettering(int pixels, bool bold) const {
    const bool music = signs_.flat == MusicSigns.flat;
    // Rounded to the nearest pixel: 11 * 1.3 = 14.3 gives signs of 14 pixels. ASCII signs keep the
    // size of the text.
    const int signPixels = music ? static_cast<int>(pixels * SignScale + 0.5) : pixels;
    return {makeFont(pixels, bold), makeFont(signPixels, bold)};
}

double ScalePicturePainter::widthOf(const Lettering& style, const QString& text) const {
    const QFontMetricsF text_metrics(style.text);
    const QFontMetricsF sign_metrics(style.sign);
    double width = 0.0;
    for (QChar c : text)
        width += (isSign(c) ? sign_metrics : text_metrics).horizontalAdvance(c);
    return width;
}

double ScalePicturePainter::draw(QPainter& p, const QPointF& baseline, const Lettering& style,
                                 const QString& text) const {
    QPointF at = baseline;
    // Splits the text into runs of letters and runs of signs: "B♭ C" becomes "B", "♭" and " C".
    // The inner loop takes at least the character at `from`, so the outer one ends. The pen is the
    // caller's; the painter is left with the font of the last run.
    qsizetype from = 0;
    while (from < text.size()) {
        const bool sign = isSign(text[from]);
        qsizetype to = from;
        while (to < text.size() && isSign(text[to]) == sign)
            ++to;
        const QString run = text.mid(from, to - from);
        const QFont& font = sign ? style.sign : style.text;
        p.setFont(font);
        p.drawText(at, run);
        at.rx() += QFontMetricsF(font).horizontalAdvance(run);
        from = to;
    }
    return at.x();
}

QPoint ScalePicturePainter::markerCentre(StringIndex string, int fret, Handedness hand) {
    // An open string has no space between wires, so its marker gets a column of its own beside the
    // nut. Fret 1 gives 69 - 14 = 55, and 473 - 55 = 418 left-handed.
    const int x = fret == 0 ? OpenMarkerX : fretWireX(fret) - FretSpacing / 2;
    return {hand == Handedness::Left ? PictureWidth - x : x, stringY(string)};
}

// Everything that is the same in every picture facing `hand`. The wood, wires and strings are
// drawn right-handed and mirrored whole, pixel for pixel; the texts are drawn after that, at
// their places in the picture facing `hand`.
QImage ScalePicturePainter::paintBoard(Handedness hand) const {
    QImage wood(PictureWidth, PictureHeight, QImage::Format_RGB32);
    wood.fill(BackgroundColour);
    QPainter w(&wood);
    w.setRenderHint(QPainter::Antialiasing);
    paintWood(w);
    w.end();
    QImage board = hand == Handedness::Left ? wood.mirrored(true, false) : wood;
    QPainter p(&board);
    p.setRenderHint(QPainter::Antialiasing);
    // Where a text centred on `x` right-handed is centred in the picture facing `hand`.
    const auto facing = [hand](int x) { return hand == Handedness::Left ? PictureWidth - x : x; };

    p.setPen(QColor(TextColour));
    p.setFont(text_.text);
    for (StringIndex s = FirstString; s <= LastString; ++s) {
        const QRect cell(facing(StringNameX) - StringSpacing / 2, stringY(s) - StringSpacing / 2,
                         StringSpacing, StringSpacing);
        p.drawText(cell, Qt::AlignCenter, text::toQString(StringNames[slotOf(s)]));
    }

    // Fret numbers, the ones with a position dot darker.
    p.setFont(numbers_);
    for (int fret = 0; fret <= LastFretShown; ++fret) {
        const bool dotted =
            std::find(InlayFrets.begin(), InlayFrets.end(), fret) != InlayFrets.end();
        p.setPen(QColor(dotted ? TextColour : QuietTextColour));
        const int x = markerCentre(FirstString, fret, hand).x();
        p.drawText(QRect(x - FretSpacing / 2, FretNumberBaseline - NumberPixels - 2, FretSpacing,
                         NumberPixels + 2),
                   Qt::AlignHCenter | Qt::AlignBottom, QString::number(fret));
    }

    // The colour key at the top right, drawn leftwards from the margin.
    const auto keyEntry = [&](double right, QRgb colour, const QString& label) {
        // Works from right to left: label, a gap of 3 pixels, disc. The disc's left edge is
        // returned so that the next entry can be placed from it. The pen is set for each entry
        // because drawDisc leaves its own outline pen behind.
        const double textLeft = right - widthOf(text_, label);
        p.setPen(QColor(TextColour));
        draw(p, QPointF(textLeft, TitleBaseline - 1), text_, label);
        const double discX = textLeft - 3 - KeyRadius;
        drawDisc(p, QPointF(discX, TitleBaseline - 5), KeyRadius, colour);
        return discX - KeyRadius;
    };
    const double keyLeft =
        keyEntry(PictureWidth - Margin, NoteColour, QStringLiteral("scale note")) - 12;
    keyEntry(keyLeft, RootColour, QStringLiteral("root"));

    p.setPen(QColor(QuietTextColour));
    draw(p, QPointF(Margin, FooterBaseline), text_, QStringLiteral("Notes"));
    p.end();
    return board;
}

// A marker with its note name, drawn once per name and kind and kept.
const QImage& ScalePicturePainter::marker(const Mark& mark) {
    const QString name = QString::fromStdString(noteText(mark.name, signs_));
    // The prefix keeps a root apart from a scale note of the same name: "RA" and "NA" are two
    // images in different colours. The returned reference points into the hash, where a later
    // insert may move it, so use it before asking for another marker.
    const QString key = (mark.root ? QStringLiteral("R") : QStringLiteral("N")) + name;
    const auto found = markers_.constFind(key);
    if (found != markers_.constEnd())
        return *found;

    // The disc plus one clear pixel on each side, 20 in all, with its centre on the corner between
    // pixels 9 and 10. paint() subtracts Half = 10 to lay that corner on markerCentre.
    constexpr int Side = 2 * MarkerRadius + 2;
    QImage image(Side, Side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawDisc(p, QPointF(Side / 2.0, Side / 2.0), MarkerRadius, mark.root ? RootColour : NoteColour);
    p.setPen(QColor(MarkerTextColour));
    // Centres the capitals rather than the whole line of text: a cap height of 7 would put the
    // baseline at (20 + 7) / 2 = 13.5, so the letters would reach from 6.5 to 13.5 around the
    // middle at 10.
    const double capHeight = QFontMetricsF(markerText_.text).capHeight();
    draw(p, QPointF((Side - widthOf(markerText_, name)) / 2.0, (Side + capHeight) / 2.0),
         markerText_, name);
    p.end();
    return *markers_.insert(key, image);
}

QImage ScalePicturePainter::paint(const ScaleDiagram& diagram, Handedness hand) {
    // QImage shares its pixels until one copy is written to; painting gives `picture` its own and
    // leaves the stored board as it was.
    QImage picture = hand == Handedness::Left ? leftHandedBoard_ : board_;
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    p.setPen(QColor(TextColour));
    // The title and formula arrive already spelled, while the note names below are spelled here
    // with signs_. A diagram built with signs() therefore shows one kind of sign throughout.
    draw(p, QPointF(Margin, TitleBaseline), title_, QString::fromStdString(diagram.title));

    constexpr int Half = MarkerRadius + 1;
    for (const Mark& mark : diagram.marks)
        p.drawImage(markerCentre(mark.string, mark.fret, hand) - QPoint(Half, Half), marker(mark));

    QString notes;
    for (const NoteName& n : diagram.notes)
        notes += (notes.isEmpty() ? QString() : QStringLiteral("  ")) +
                 QString::fromStdString(noteText(n, signs_));
    draw(p, QPointF(Margin + NotesIndent, FooterBaseline), text_, notes);

    const QString formula = QString::fromStdString(diagram.formula);
    // The formula ends at the right margin, so its start depends on its width, and its label is
    // placed leftwards from there. That is why this label is not part of the stored board.
    const double formulaLeft = PictureWidth - Margin - widthOf(text_, formula);
    draw(p, QPointF(formulaLeft, FooterBaseline), text_, formula);
    const QString label = QStringLiteral("Formula");
    p.setPen(QColor(QuietTextColour));
    draw(p, QPointF(formulaLeft - LabelGap - widthOf(text_, label), FooterBaseline), text_, label);
    p.end();
    return picture.convertToFormat(QImage::Format_RGB888);
}

} // namespace plektaro::content
